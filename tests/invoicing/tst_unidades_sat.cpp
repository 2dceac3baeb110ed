// Every unit of the SAT's catalogue, as the database holds it, gives a CFDI 3.3
// concept the authority's schema accepts.

#include "invoicing/comprobantes.h"
#include "platform/db/query.h"
#include "tests/support/esquema_sat.h"
#include "tests/support/test_db.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vt::invoicing;
using vt::Money;

namespace {

// The source directory comes from the environment; when the variable is unset it is empty and the
// path begins at /tests/data/sat/.
QString satDir() {
    return qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/tests/data/sat/"_s;
}

} // namespace

class TestUnidadesSat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void nombresRecortados_data();
    void nombresRecortados();
    void cadaUnidadDaUnCfdiValido();

private:
    QString validar(const QByteArray& xml) const { return m_esquema.validar(xml); }
    TOpenSSL m_sellador;
    CertificadoEmisor m_certificado;
    vt::test::EsquemaSat m_esquema;
};

// Runs once before the test functions: every document signed later uses this key and certificate,
// and a schema that fails to load stops the run here.
void TestUnidadesSat::initTestCase() {
    m_sellador.AsignarLlavePrivada(satDir() + u"csd/EKU9003173C9.key"_s, u"12345678a"_s);
    m_certificado = CertificadoEmisor::leer(satDir() + u"csd/EKU9003173C9.cer"_s);
    QVERIFY(m_esquema.cargar(satDir(), u"cfdi33-bundle.xsd"_s));
}

void TestUnidadesSat::nombresRecortados_data() {
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("simbolo");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("unidad");
    QTest::newRow("symbol") << u"KGM"_s << u"kg"_s << u"Kilogramo"_s << u"kg"_s;
    QTest::newRow("name without symbol") << u"H87"_s << QString() << u"Pieza"_s << u"Pieza"_s;
    // The parenthesised part is dropped even though "Kit (Conjunto de", sixteen characters, would
    // fit the limit of twenty.
    QTest::newRow("kit") << u"XKI"_s << QString() << u"Kit (Conjunto de piezas)"_s << u"Kit"_s;
    QTest::newRow("name of 20") << u"XBO"_s << QString() << u"Botella no-protegida y cilíndrica"_s
                                << u"Botella no-protegida"_s;
    // Cutting at twenty would split "combustible", so the text ends at the last whole word,
    // seventeen characters.
    QTest::newRow("cut at a word") << u"1G"_s << QString() << u"Galón del uso del combustible (los EUA)"_s
                                   << u"Galón del uso del"_s;
    QTest::newRow("no separator left")
        << u"15"_s << QString() << u"Palo, medida militar."_s << u"Palo, medida"_s;
    // The symbol counts 21 characters with its spaces, over twenty, so the name is used instead.
    QTest::newRow("long symbol gives way to the name")
        << u"D10"_s << u"S $ ^ {1} $ / m $ ³ $"_s << u"Siemens por metro"_s << u"Siemens por metro"_s;
    QTest::newRow("one long word") << u"X"_s << QString() << u"Abcdefghijklmnopqrstuvwxyz"_s
                                   << u"Abcdefghijklmnopqrst"_s;
    // The double space collapses before counting: "Caja de madera natural" is 22 characters, so
    // "natural" is dropped.
    QTest::newRow("spaces collapse first")
        << u"X4C"_s << QString() << u"Caja de  madera natural"_s << u"Caja de madera"_s;
    // A code with neither symbol nor name yields an empty unit.
    QTest::newRow("not in the catalogue") << u"ZZZ"_s << QString() << QString() << QString();
}

void TestUnidadesSat::nombresRecortados() {
    QFETCH(QString, clave);
    QFETCH(QString, simbolo);
    QFETCH(QString, nombre);
    QFETCH(QString, unidad);
    QCOMPARE(nombreUnidadSat(clave, simbolo, nombre), unidad);
}

// Puts every unit of the test database's catalogue into signed CFDI 3.3 documents and validates
// each one against the schema. A rejected unit is reported through the schema's message.
void TestUnidadesSat::cadaUnidadDaUnCfdiValido() {
    vt::test::TempDatabase t;
    vt::db::Query q(t.db(),
                    u"SELECT ClaveUnidad, Nombre, Simbolo FROM Tbl_SAT_Unidades ORDER BY ClaveUnidad"_s);
    q.exec();
    Factura33 f;
    f.emisor = {u"EKU9003173C9"_s, u"ESCUELA KEMPER URGATE"_s, u"601 General de Ley Personas Morales"_s,
                u"42501"_s};
    f.rfcReceptor = u"XAXX010101000"_s;
    f.nombreReceptor = u"Refaccionaria Peñón"_s;
    f.usoCfdi = u"G03 Gastos en general"_s;
    f.folio = 27;
    f.fecha = QDateTime(QDate(2018, 3, 5), QTime(16, 7, 42));
    f.formasDePago = {u"Efectivo"_s};
    // Fifty units a document: the schema's message names the value it refuses.
    int unidades = 0;
    QStringList invalidas;
    QList<LineaNota> lineas;
    const auto validarLineas = [&] {
        // An empty batch is skipped, so the final call does nothing when the count of units is a
        // multiple of fifty.
        if (lineas.isEmpty())
            return;
        // The whole batch goes into one note, so each document carries up to fifty concepts that
        // differ only in their unit fields.
        f.notas = {NotaFactura{1, false, lineas}};
        const QString errores = validar(construirCfdi33(f, m_certificado, m_sellador).xml);
        if (!errores.isEmpty())
            invalidas << errores;
        // After the loop, the remainder is sent by the last call: for example, 2,030 units give
        // forty full batches and one of thirty.
        lineas.clear();
    };
    while (q.next()) {
        LineaNota l;
        l.precio = Money::fromPesos(116);
        l.precioSinIva = Money::fromPesos(100);
        l.cantidad = 1;
        l.nombre = u"Balata delantera"_s;
        l.idLinea = 1;
        l.unidadSat = q.text(u"ClaveUnidad"_s);
        l.unidadSimbolo = q.text(u"Simbolo"_s);
        l.unidadNombre = q.text(u"Nombre"_s);
        lineas << l;
        if (lineas.size() == 50)
            validarLineas();
        ++unidades;
    }
    validarLineas();
    // Guards against an empty or truncated table, which would otherwise pass the validity check
    // with nothing checked.
    QVERIFY(unidades > 2000);
    // The joined messages are cut to 4,000 characters to keep the failure output bounded.
    QVERIFY2(invalidas.isEmpty(), qPrintable(invalidas.join(u"\n"_s).left(4000)));
}

VT_DB_TEST_MAIN(TestUnidadesSat)
#include "tst_unidades_sat.moc"
