/*
 * Tests the sales screen's photo gallery and its detail dialog with six products, where ZZ-1 has
 * no stock and only ZZ-2 has an image. The local helper queues a callback for each modal dialog
 * before the click that opens it, so the checks run inside that dialog's event loop. The gallery
 * callback queues the detail callback before pressing a panel's "MasInfo" button. A flag captured
 * by reference drives the context's module check, so setting it between the two passes changes
 * whether the data-sheet grid is shown.
 */
#include "core/permissions.h"
#include "inventory/forms/frm_fotos.h"
#include "platform/paths.h"
#include "sales/forms/frm_ventas.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace salefixture;

namespace {
// Runs `f` once the modal dialog shows; closes it afterwards if `f` left it open.
void cuandoAbra(QDialog* d, std::function<void()> f) {
    // The timer uses the dialog as its context, so it is dropped if the dialog is destroyed. While
    // exec has not yet shown the dialog, the timer re-arms itself every 10 ms.
    QTimer::singleShot(10, d, [d, f] {
        if (!d->isVisible())
            return cuandoAbra(d, f);
        f();
        // After a failed QCOMPARE the lambda returns early, and the dialog is still rejected here
        // so the test cannot hang. A callback that already closed the dialog is left alone.
        if (d->isVisible())
            d->reject();
    });
}
} // namespace

class TestFotografias : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void galeriaInfoYSeleccionar();
};

void TestFotografias::galeriaInfoYSeleccionar() {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    core::ConfigCache conf;
    sales::forms::ContextoVentas ctx;
    ctx.db = t.db();
    ctx.conf = &conf;
    bool ficha = false;
    // Every module except the data sheet is enabled. The data sheet follows the captured `ficha`.
    ctx.activado = [&ficha](int m) { return m != core::modulo::FichaTecnica || ficha; };
    for (int i = 0; i < 6; ++i) {
        Producto p;
        p.id = u"ZZ-%1"_s.arg(i);
        // Only ZZ-1 has zero stock; the rest have 5.
        p.existencia = i == 1 ? 0 : 5;
        addProducto(t.db(), p);
    }
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    // The file name matches product ZZ-2, the only product given a picture.
    QVERIFY(img.save(vt::paths::path(u"Imagenes/ZZ-2.jpg"_s), "JPG"));

    inventory::forms::crearFrmFotProductos();
    inventory::forms::crearFrmMasInfo();
    TFrmVentas v(ctx);
    FrmVentas = &v;
    v.show();
    v.txtcodigo->setText(u"ZZ-"_s);
    v.BuscarCodigo();
    QCOMPARE(v.lookupRows(), 6);

    bool vistaGaleria = false, vistaInfo = false;
    // This must be queued before the click on BtnFotografias, because that click blocks in the
    // gallery's exec.
    cuandoAbra(FrmFotProductos, [&] {
        vistaGaleria = FrmFotProductos->isVisible();
        QCOMPARE(FrmFotProductos->paneles(), 6);
        const auto paneles = FrmFotProductos->Contenido->findChildren<QFrame*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(paneles.size(), 6);
        QCOMPARE(paneles[5]->pos(), QPoint(0, 180));
        // Panel 1 is ZZ-1, the product with zero stock.
        QVERIFY(paneles[1]->autoFillBackground()); // no stock: orange
        QVERIFY(!paneles[0]->autoFillBackground());
        // This is queued before the MasInfo click below, which blocks in the info dialog's own
        // exec.
        cuandoAbra(FrmMasInfo, [&] {
            vistaInfo = FrmMasInfo->isVisible();
            QVERIFY(!FrmMasInfo->ImgPRod->pixmap().isNull());
            QVERIFY(FrmMasInfo->DBGrid1->isHidden()); // no right to the data sheet
            // Seleccionar must close both dialogs and move the sale grid to ZZ-2, as checked after
            // the click.
            FrmMasInfo->BtnSeleccionar->click();
        });
        paneles[2]->findChild<QPushButton*>(u"MasInfo"_s)->click();
    });
    v.BtnFotografias->click();
    QVERIFY(vistaGaleria && vistaInfo);
    QVERIFY(!FrmFotProductos->isVisible() && !FrmMasInfo->isVisible());
    // Row 2 is ZZ-2, the panel whose info was opened.
    QCOMPARE(v.DBGrid1->currentIndex().row(), 2);

    // The right is looked at when "Info" is pressed.
    ficha = true;
    // With `ficha` now true, the grid shows the product's data sheet, whose first row carries the
    // code.
    cuandoAbra(FrmMasInfo, [&] {
        QVERIFY(!FrmMasInfo->DBGrid1->isHidden());
        QCOMPARE(FrmMasInfo->DBGrid1->item(0, 1)->text(), u"ZZ-2"_s);
        FrmMasInfo->reject();
    });
    v.BtnInfo->click();
    // No message box came up in either pass.
    QVERIFY(dialogs.messages().isEmpty());
    delete FrmFotProductos;
    delete FrmMasInfo;
}

VT_DB_TEST_MAIN_WIDGETS(TestFotografias)
#include "tst_fotografias.moc"
