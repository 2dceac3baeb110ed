// Every printed report and report parameter list that sorts by a name (family,
// customer, user, liability) prints the names in Spanish alphabetical order on
// both engines: case and accents ignored, ñ after n.
#include "reports/balance_general.h"
#include "reports/catalogos.h"
#include "reports/listados.h"
#include "reports/parametros.h"
#include "reports/ventas.h"
#include "tests/reports/semilla.h"
#include "tests/support/test_db.h"

#include <QTest>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using semilla::columna;
using semilla::fila;
using semilla::M;

namespace {

// In the order every list must show them; stored in another.
const QStringList kNombres{u"amortiguadores"_s, u"ana"_s,   u"Árboles de Levas"_s, u"Beto"_s,   u"Érika"_s,
                           u"Nube"_s,           u"Ñandú"_s, u"Ópticos"_s,          u"Zapatas"_s};

// The seeded names as a list shows them, each run of one name once.
QStringList nombresVistos(const QStringList& textos) {
    QStringList out;
    // Text that is not a seeded name (headers, totals, other values) is dropped, and a name is
    // skipped only when it equals the last one kept, so the same name appearing again later is
    // kept twice and fails the comparison.
    for (const QString& t : textos)
        if (kNombres.contains(t) && (out.isEmpty() || out.last() != t))
            out << t;
    return out;
}

// Reduces parameter options to their display texts so they compare the same way as report columns.
QStringList textos(const QList<reports::Opcion>& opciones) {
    QStringList out;
    for (const reports::Opcion& o : opciones)
        out << o.texto;
    return out;
}

} // namespace

// Each data row gets a fresh database, because QtTest runs init and cleanup around every row of
// listasEnOrden.
class TestOrdenNombres : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { m_db.reset(); }
    void listasEnOrden_data();
    void listasEnOrden();

private:
    QSqlDatabase db() const { return m_db->db(); }
    std::unique_ptr<vt::test::TempDatabase> m_db;
    // Ids 701 to 709 in seeding order, which is not name order; passed as the family filter of two
    // reports.
    QList<qint64> m_familias;
};

// One family, customer, user and liability of each name; a product of each
// family sold once to each customer in March 2024.
void TestOrdenNombres::init() {
    m_db.reset(new vt::test::TempDatabase);
    m_familias.clear();
    // Reversing and then rotating by 4 stores the names as Érika, Beto, Árboles de Levas, ana,
    // amortiguadores, Zapatas, Ópticos, Ñandú, Nube, so a list in insertion or id order fails. So
    // does a plain code-point sort, which puts the accented names and Ñandú after Zapatas.
    QStringList revueltos = kNombres;
    std::reverse(revueltos.begin(), revueltos.end());
    std::rotate(revueltos.begin(), revueltos.begin() + 4, revueltos.end());
    for (int i = 0; i < revueltos.size(); ++i) {
        // Ids follow insertion, 701 for Érika up to 709 for Nube, so sorting by id gives the
        // shuffled order too.
        const int id = 701 + i;
        const QString n = revueltos[i];
        m_familias << id;
        fila(db(), u"tblcat_familias"_s, {{u"Id"_s, id}, {u"Familia"_s, n}});
        fila(db(), u"tblcat_clientes"_s, {{u"Id"_s, id}, {u"Nombre"_s, n}});
        // The login must differ per row, so it is built from the id (u701 and so on) while Nombre
        // carries the name under test.
        fila(db(), u"tblcat_usuarios"_s,
             {{u"Nombre"_s, n}, {u"Usuario"_s, QString(u"u"_s + QString::number(id))}});
        fila(db(), u"tbl_app_pasivos"_s, {{u"Nombre"_s, n}});
        const QString producto = u"P"_s + QString::number(id);
        // One product per family, named like it, with stock 3.
        fila(db(), u"tblcat_productos"_s,
             {{u"Id"_s, producto}, {u"Parte"_s, n}, {u"Familia"_s, id}, {u"Existencia"_s, 3.0}});
        // One sale per customer dated 5 March 2024, inside the marzo period, with one line of one
        // unit at price 10 and cost 6.
        fila(db(), u"tblctrl_saldosventas"_s,
             {{u"Id"_s, id},
              {u"Cliente"_s, id},
              {u"Total"_s, M("10")},
              {u"Fecha"_s, u"2024-03-05 10:00:00"_s}});
        fila(db(), u"tblctrl_kardexventas"_s,
             {{u"Saldo"_s, id},
              {u"Producto"_s, producto},
              {u"Cantidad"_s, 1.0},
              {u"Precio"_s, M("10")},
              {u"Costo"_s, M("6")},
              {u"Fecha"_s, u"2024-03-05 10:00:00"_s}});
    }
}

// Row i runs the i-th lambda of listasEnOrden, so both lists must keep the same order.
void TestOrdenNombres::listasEnOrden_data() {
    QTest::addColumn<int>("caso");
    const char* casos[] = {"familias",   "usuarios",         "máximos y mínimos", "existencias",
                           "mercancías", "pasivos",          "popularidad",       "ganancias",
                           "mensual",    "cliente y familia"};
    for (int i = 0; i < int(std::size(casos)); ++i)
        QTest::newRow(casos[i]) << i;
}

void TestOrdenNombres::listasEnOrden() {
    QFETCH(int, caso);
    const reports::Periodo marzo{QDate(2024, 3, 1), QDate(2024, 3, 31)};
    reports::FiltroExistencias filtro;
    filtro.familias = m_familias;
    // Only the lambda picked by caso is called, so each row runs a single report.
    const QList<std::function<QStringList()>> listas{
        [&] { return textos(reports::familias(db())); },
        [&] { return textos(reports::usuarios(db())); },
        [&] { return columna(reports::maximosMinimos(db(), m_familias), u"DSMAxYMin"_s, u"familia"_s); },
        [&] { return columna(reports::existencias(db(), filtro), u"DSExistencias"_s, u"familia"_s); },
        [&] {
            return columna(reports::balanceGeneral(db(), QDate(2024, 3, 31)), u"FDMercancias"_s, u"Nombre"_s);
        },
        [&] {
            return columna(reports::balanceGeneral(db(), QDate(2024, 3, 31)), u"FDPasivos"_s, u"Nombre"_s);
        },
        [&] { return columna(reports::popularidadFamilias(db(), marzo), u"DSPopFamilias"_s, u"familia"_s); },
        [&] { return columna(reports::ganancias(db(), marzo), u"DSGanancias"_s, u"familianom"_s); },
        [&] {
            return columna(reports::ventasPorCliente(db(), marzo, reports::FormaVentasCliente::Mensual),
                           u"DSVentasxMes"_s, u"ClienteNom"_s);
        },
        [&] {
            return columna(reports::ventasPorCliente(db(), marzo, reports::FormaVentasCliente::PorFamilia),
                           u"DSPorFamilia"_s, u"NomFamilia"_s);
        },
    };
    // The seeded names must appear exactly once each, as runs, in kNombres order.
    QCOMPARE(nombresVistos(listas.at(caso)()), kNombres);
}

VT_DB_TEST_MAIN(TestOrdenNombres)
#include "tst_orden_nombres.moc"
