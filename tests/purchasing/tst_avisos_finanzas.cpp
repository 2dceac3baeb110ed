// What the finance screens tell the clerk when something cannot be stored: a grid
// row the database refuses says why and the window can still be closed, a
// database failure reads as the program's own sentence, and a refused expense
// names the boxes the clerk typed in.
#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/ui/grid_editor.h"
#include "purchasing/egresos.h"
#include "purchasing/forms/commands.h"
#include "purchasing/forms/frm_bancos.h"
#include "purchasing/forms/frm_egresos.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace purchasing::forms;
using vt::Money;
using vt::db::Query;

namespace {

qint64 contar(const QSqlDatabase& db, const QString& sql) {
    return Query(db, sql).scalar().toLongLong();
}

qint64 nuevaCuenta(const QSqlDatabase& db, qint64 pesos) {
    return Query(db,
                 u"INSERT INTO tbl_app_cuentasbancos (Cuenta, Banco, Saldo) VALUES ('0012', 'Banorte', :s) "
                 "RETURNING Id"_s)
        .bind(u"s"_s, Money::fromPesos(pesos))
        .insertReturningId();
}

// A screen with an editable grid, its "add" button, and the cells a clerk types.
struct PantallaRejilla {
    std::function<QWidget*(const Contexto&)> crear;
    QString tabla;
    QString columna;    // the column the long text goes to
    QStringList celdas; // typed from the first cell on, Tab between them
};

vt::ui::GridEditor* rejillaDe(QWidget* w) {
    return w->findChild<vt::ui::GridEditor*>(u"DBGrid1"_s);
}

QPushButton* agregarDe(QWidget* w) {
    for (const char* n : {"BtnAnadir", "BtnAgregar"})
        if (auto* b = w->findChild<QPushButton*>(QString::fromLatin1(n)))
            return b;
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(PantallaRejilla)

class TestAvisosFinanzas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filaQueNoSeGuardaDiceporQue_data();
    void filaQueNoSeGuardaDiceporQue();
    void fallaDeLaBaseEnPalabrasDelPrograma();
    void egresoLargoNombraSusCajas();
};

void TestAvisosFinanzas::filaQueNoSeGuardaDiceporQue_data() {
    QTest::addColumn<PantallaRejilla>("p");
    const QString banco60 = QString(60, u'B');
    QTest::newRow("Cuentas") << PantallaRejilla{
        [](const Contexto& c) -> QWidget* { return new TFrmCuentasBancos(c); },
        u"tbl_app_cuentasbancos"_s,
        u"Banco"_s,
        {u"99887766"_s, banco60}};
    QTest::newRow("Categorías") << PantallaRejilla{
        [](const Contexto& c) -> QWidget* { return new TFrmCategoriasFinanzas(c); },
        u"tbl_app_categoriasfinanzas"_s,
        u"Categoria"_s,
        {banco60}};
}

// "Añadir", a text longer than the column takes, Enter: the clerk reads why.
// Closing the window then asks whether to drop the row: "No" stays on it, "Sí"
// closes without storing anything.
void TestAvisosFinanzas::filaQueNoSeGuardaDiceporQue() {
    QFETCH(PantallaRejilla, p);
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    Contexto ctx{t.db(), [](int) { return true; }};
    QPointer<QWidget> w(p.crear(ctx));
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    vt::ui::GridEditor* g = rejillaDe(w);
    QVERIFY(g);
    const qint64 antes = contar(t.db(), u"SELECT COUNT(*) FROM %1"_s.arg(p.tabla));
    agregarDe(w)->click();
    for (int i = 0; i < p.celdas.size(); ++i) {
        auto* celda = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(celda);
        QTest::keyClicks(celda, p.celdas.at(i));
        QTest::keyClick(celda, i + 1 < p.celdas.size() ? Qt::Key_Tab : Qt::Key_Return);
    }
    QTRY_VERIFY2(dialogs.lastMessage().contains(u"\"%1\" es demasiado largo"_s.arg(p.columna)),
             qPrintable(dialogs.lastMessage()));

    dialogs.clear();
    dialogs.answerNo();
    QVERIFY(!w->close());
    QVERIFY(w);
    QCOMPARE(dialogs.pendingAnswers(), 0);
    QVERIFY2(dialogs.messages().size() == 1 && dialogs.lastMessage().contains(u"demasiado largo"_s),
             qPrintable(dialogs.messages().join(u'\n')));
    QVERIFY(g->hasPending());

    dialogs.answerYes();
    QVERIFY(w->close());
    QTRY_VERIFY(!w);
    QCOMPARE(dialogs.pendingAnswers(), 0);
    QCOMPARE(contar(t.db(), u"SELECT COUNT(*) FROM %1"_s.arg(p.tabla)), antes);
}

// Another workstation holds the account while a movement is added: the clerk
// reads the program's sentence for a busy database, and nothing moves.
void TestAvisosFinanzas::fallaDeLaBaseEnPalabrasDelPrograma() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    vt::clock::ScopedFixed reloj{QDateTime(QDate(2024, 3, 10), QTime(9, 0))};
    Contexto ctx{t.db(), [](int) { return true; }};
    crearDialogosFinanzas(ctx);
    std::unique_ptr<QWidget> dialogoGuard(FrmAddBancos);
    const qint64 a = nuevaCuenta(t.db(), 2000);

    // The other workstation's open transaction holds the account's row; this
    // one gives up after a short wait instead of the installation's seconds.
    QSqlDatabase otra = t.connect(u"otra_estacion"_s);
    QVERIFY(otra.transaction());
    Query(otra, u"UPDATE tbl_app_cuentasbancos SET Saldo = Saldo WHERE Id = :a"_s).bind(u"a"_s, a).exec();
    if (t.engine() == vt::db::Engine::SQLite)
        Query(t.db(), u"PRAGMA busy_timeout = 300"_s).exec();
    else
        Query(t.db(), u"SELECT set_config('lock_timeout', '300', false)"_s).exec();

    TFrmMovCuentas w(ctx);
    QTimer::singleShot(0, FrmAddBancos, [] {
        TFrmAddBancos* d = FrmAddBancos;
        d->CmbCuenta->setCurrentIndex(0);
        d->RbRetiro->setChecked(true);
        d->TxtCantidad->setText(u"500"_s);
        d->TxtConcepto->setText(u"Pago de luz"_s);
        d->BtnAceptar->click();
        if (d->isVisible())
            d->reject();
    });
    w.BtnAnadir->click();
    otra.rollback();

    const QString mensaje = dialogs.lastMessage();
    QVERIFY2(mensaje.startsWith(vt::dbErrorSentence(vt::DbError::Kind::Busy)), qPrintable(mensaje));
    QCOMPARE(contar(t.db(), u"SELECT COUNT(*) FROM tbl_app_bancos"_s), 0);
    QCOMPARE(Query(t.db(), u"SELECT Saldo FROM tbl_app_cuentasbancos WHERE Id = :a"_s)
                 .bind(u"a"_s, a)
                 .scalar()
                 .toLongLong(),
             Money::fromPesos(2000).units());
}

// An expense posted to a bank joins its title and description into the bank
// movement's concept: too long together, the message names the two boxes the
// clerk typed in, and nothing is written.
void TestAvisosFinanzas::egresoLargoNombraSusCajas() {
    vt::test::TempDatabase t;
    const qint64 a = nuevaCuenta(t.db(), 2000);
    purchasing::MovimientoFinanzas m;
    m.titulo = QString(200, u'T');
    m.descripcion = QString(100, u'D');
    m.cantidad = Money::fromPesos(10);
    m.fecha = QDateTime(QDate(2024, 3, 10), QTime(9, 0));
    try {
        purchasing::agregarMovimientoFinanzas(t.db(), m, a);
        QFAIL("a concept longer than the bank's column was accepted");
    } catch (const vt::BusinessError& e) {
        QVERIFY2(e.message().contains(u"\"Título\""_s) && e.message().contains(u"\"Descripción\""_s),
                 qPrintable(e.message()));
    }
    QCOMPARE(contar(t.db(), u"SELECT COUNT(*) FROM tbl_app_movimientosfinanzas"_s), 0);
    QCOMPARE(contar(t.db(), u"SELECT COUNT(*) FROM tbl_app_bancos"_s), 0);
    // What fits is stored as before.
    m.titulo = QString(100, u'T');
    purchasing::agregarMovimientoFinanzas(t.db(), m, a);
    QCOMPARE(contar(t.db(), u"SELECT COUNT(*) FROM tbl_app_bancos"_s), 1);
}

VT_DB_TEST_MAIN_WIDGETS(TestAvisosFinanzas)
#include "tst_avisos_finanzas.moc"
