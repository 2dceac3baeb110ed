/*
 * Tests product photos and the windows that show them: photo paths under Imagenes in a temporary
 * install, rejection of keys that would reach outside that folder, the fields of the product data
 * sheet, panel placement and zoom, and the layout of one gallery panel.
 */
#include "inventory/forms/frm_fotos.h"
#include "inventory/fotos.h"
#include "platform/db/query.h"
#include "platform/paths.h"
#include "tests/support/test_db.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using vt::db::Query;

namespace {

// A 40×20 red JPEG; a failed save only leaves this helper, and the test then goes on.
void foto(const QString& ruta) {
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(ruta, "JPG"));
}

} // namespace

class TestFotos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void soloLaSegundaFoto();
    void claveQueSaleDeLaCarpeta_data();
    void claveQueSaleDeLaCarpeta();
    void fichaTecnica();
    void galeriaYZoom();
    void panelSinEncimarse();
};

void TestFotos::soloLaSegundaFoto() {
    vt::test::TempInstall inst;
    // Only slot 2 has a file; fotosProducto still returns five entries, with empty ones for
    // missing photos.
    foto(vt::paths::path(u"Imagenes/FRE00001_2.jpg"_s));
    const QStringList fotos = inventory::fotosProducto(u"FRE00001"_s);
    QCOMPARE(fotos.size(), 5);
    for (int i : {0, 1, 3, 4})
        QVERIFY(fotos[i].isEmpty());
    QCOMPARE(QFileInfo(fotos[2]).fileName(), u"FRE00001_2.jpg"_s);

    // The information window: empty big picture, thumbnail 3 filled, no data sheet without the right.
    TFrmMasInfo info;
    // The last argument decides whether the data sheet grid is shown; the same key is loaded twice
    // with false and then true.
    info.cargar(u"FRE00001"_s, {{u"Código Interno"_s, u"FRE00001"_s}}, false);
    QVERIFY(info.ImgPRod->pixmap().isNull());
    for (int i = 0; i < 5; ++i)
        QCOMPARE(info.Miniatura[i]->pixmap().isNull(), i != 2);
    QVERIFY(info.DBGrid1->isHidden());
    info.cargar(u"FRE00001"_s, {{u"Código Interno"_s, u"FRE00001"_s}}, true);
    QVERIFY(!info.DBGrid1->isHidden());
}

void TestFotos::claveQueSaleDeLaCarpeta_data() {
    QTest::addColumn<QString>("id");
    QTest::newRow("parent") << u"../Db/x"_s;
    QTest::newRow("absolute") << u"/tmp/x"_s;
    QTest::newRow("backslash") << u"..\\x"_s;
    QTest::newRow("empty") << u""_s;
    QTest::newRow("nul") << (u"x"_s + QChar(0) + u"y"_s);
}

void TestFotos::claveQueSaleDeLaCarpeta() {
    QFETCH(QString, id);
    vt::test::TempInstall inst;
    // A real file exists where a key escaping to Db would point, so a non-empty path here would
    // mean the key left the photo folder.
    foto(vt::paths::path(u"Db/x.jpg"_s));
    for (int n = 0; n < 5; ++n)
        QVERIFY(inventory::rutaFoto(id, n).isEmpty());
    // QStringList(5) is five empty strings, one per slot.
    QCOMPARE(inventory::fotosProducto(id), QStringList(5));
    // A key with dots but no separator stays inside.
    QCOMPARE(QFileInfo(inventory::rutaFoto(u"..x"_s)).absolutePath(),
             QDir::cleanPath(vt::paths::path(u"Imagenes"_s)));
}

void TestFotos::fichaTecnica() {
    vt::test::TempDatabase t;
    const qint64 marca = Query(t.db(), u"INSERT INTO tblcat_marcas (Marca) VALUES ('Nissan') RETURNING Id"_s)
                             .insertReturningId();
    const qint64 prov = Query(t.db(), u"INSERT INTO tblcat_proveedores (Nombre) VALUES ('Refaccionaria Sur') "
                                      u"RETURNING Id"_s)
                            .insertReturningId();
    Query(t.db(), u"INSERT INTO tblcat_productos (Id, Parte, Marca, Proveedor, Existencia, Precio1, Precio3, "
                  u"FechaUltCompra) VALUES ('P1', 'Bomba de agua', :m, :p, 3, 150.5, 995000, "
                  u"'2024-01-02 10:00:00')"_s)
        .bind(u"m"_s, marca)
        .bind(u"p"_s, prov)
        .exec();
    const auto datos = inventory::datosProducto(t.db(), u"P1"_s);
    // Twenty fields in a fixed order; the Marca and Proveedor Ids come back as names, at positions
    // 3 and 19.
    QCOMPARE(datos.size(), 20);
    QStringList campos;
    for (const auto& d : datos)
        campos << d.campo;
    QCOMPARE(campos, (QStringList{u"Código Interno"_s,
                                  u"Código de Parte"_s,
                                  u"Descripción"_s,
                                  u"Marca Auto"_s,
                                  u"Modelo"_s,
                                  u"Año"_s,
                                  u"Mínimo"_s,
                                  u"Máximo"_s,
                                  u"Código de Barras"_s,
                                  u"Existencia"_s,
                                  u"Medidas"_s,
                                  u"Marca Producto"_s,
                                  u"Costo con Impuestos"_s,
                                  u"Precio1"_s,
                                  u"Precio2"_s,
                                  u"Precio3"_s,
                                  u"Precio4"_s,
                                  u"Precio5"_s,
                                  u"FechaUltCompra"_s,
                                  u"Proveedor"_s}));
    QCOMPARE(datos[3].valor, u"Nissan"_s);
    QCOMPARE(datos[9].valor, u"3"_s);
    QCOMPARE(datos[13].valor, u"150.5"_s);
    // Precio3 was inserted as the raw value 995000 and is shown as 99.5.
    QCOMPARE(datos[15].valor, u"99.5"_s);
    QCOMPARE(datos[19].valor, u"Refaccionaria Sur"_s);
    // An unknown key gives an empty list, not empty fields.
    QVERIFY(inventory::datosProducto(t.db(), u"NADA"_s).isEmpty());
}

void TestFotos::galeriaYZoom() {
    QCOMPARE(inventory::posicionPanel(4), QPoint(600, 0));
    // Panel 4 is the last of the first row; panel 5 starts the second row, 180 pixels down.
    QCOMPARE(inventory::posicionPanel(5), QPoint(0, 180));
    TFrmMasInfo info;
    info.show();
    info.ImgPRod->resize(490, 300);
    info.ampliar();
    info.ampliar();
    // Each ampliar doubles the width: 490, then 980, then 1960.
    QCOMPARE(info.ImgPRod->width(), 1960);
    info.ImgPRod->resize(245, 100);
    info.reducir();
    // reducir halves the width with integer division, so 245 becomes 122, and moves the image back
    // to the corner.
    QCOMPARE(info.ImgPRod->width(), 122);
    QCOMPARE(info.ImgPRod->pos(), QPoint(0, 0));
}

// A gallery panel shows its buttons' texts whole, none over another or over a
// label, all inside the panel.
void TestFotos::panelSinEncimarse() {
    vt::test::TempInstall inst;
    TFrmFotProductos galeria;
    QWidget* panel = galeria.agregarPanel(
        0, {u"FRE00001"_s, u"Balata delantera"_s, u"BD-4471"_s, 3}, [](int) {}, [](int) {});
    galeria.show();
    QVERIFY(QTest::qWaitForWindowExposed(&galeria));
    // Only direct children of the panel, so each button and label is checked as the panel places
    // it.
    const QList<QWidget*> partes = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* w : partes) {
        QVERIFY2(panel->rect().contains(w->geometry()), qPrintable(w->objectName()));
        if (auto* b = qobject_cast<const QPushButton*>(w))
            QVERIFY2(b->width() >= b->sizeHint().width() && b->height() >= b->sizeHint().height(),
                     qPrintable(b->text()));
    }
    // Every pair is checked once, so a panel with n children needs n(n-1)/2 comparisons.
    for (qsizetype i = 0; i < partes.size(); ++i)
        for (qsizetype j = i + 1; j < partes.size(); ++j)
            QVERIFY2(!partes[i]->geometry().intersects(partes[j]->geometry()),
                     qPrintable(partes[i]->objectName() + u" / "_s + partes[j]->objectName()));
}

VT_DB_TEST_MAIN_WIDGETS(TestFotos)
#include "tst_fotos.moc"
