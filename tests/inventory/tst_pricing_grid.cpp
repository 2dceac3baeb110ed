/*
 * Drives a PricingGrid on a shown widget: it loads a product's stored prices, types a percentage
 * into one price box, and checks the recomputed price. It also checks the entry mode after focus
 * moves to another box and the values posted back.
 */
#include "inventory/forms/pricing_grid.h"

#include <QLineEdit>
#include <QTest>

using inventory::forms::PricingGrid;

class TestPricingGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The C locale renders numbers with a '.' decimal point, which the compared strings expect.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void typedBoxDrivesTheOthersAndPostsStoredForms();
};

void TestPricingGrid::typedBoxDrivesTheOthersAndPostsStoredForms() {
    QWidget screen;
    auto* other = new QLineEdit(&screen); // an ordinary box of the record
    auto* grid = new PricingGrid(&screen);
    grid->setIva(16);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    grid->showProduct({{QStringLiteral("costo1"), 116.0},
                       {QStringLiteral("precio3"), qint64(1200000)},
                       {QStringLiteral("precio3porcentaje"), 20.0},
                       {QStringLiteral("iva"), 0}});
    // With IVA 16, a cost of 116 shows 100.0000 without tax (116 / 1.16). Precio3 at 20 percent
    // over that cost is 120, shown with tax as 139.2000 (120 × 1.16).
    QCOMPARE(grid->TxtCostoSIva->text(), QStringLiteral("100.0000"));
    QCOMPARE(grid->TxtPrecioCIva[2]->text(), QStringLiteral("139.2000"));

    grid->TxtPrecioP[2]->setFocus();
    grid->TxtPrecioP[2]->clear();
    QTest::keyClicks(grid->TxtPrecioP[2], QStringLiteral("12.5"));
    // 12.5 percent over the 100 cost without tax gives 112.5.
    QCOMPARE(grid->txtprecio[2]->text(), QStringLiteral("112.5"));

    other->setFocus(); // any other box of the record is an ordinary box
    QCOMPARE(grid->model().envia(), int(inventory::PricingModel::Ordinario));

    QVariantMap values;
    grid->writeTo(values);
    // Posted in the same stored form as the loaded 1200000: 112.5 becomes 1125000, and the cost
    // goes back out as the 116 that was loaded.
    QCOMPARE(values.value(QStringLiteral("Precio3")).toLongLong(), qint64(1125000));
    QCOMPARE(values.value(QStringLiteral("Costo1")).toDouble(), 116.0);
    QCOMPARE(values.value(QStringLiteral("Precio3Porcentaje")).toDouble(), 12.5);
    QCOMPARE(values.value(QStringLiteral("Precio1")).toDouble(), 0.0); // an empty price shows and posts "0"
    QVERIFY(values.value(QStringLiteral("Precio1Porcentaje")).isNull());
}

QTEST_MAIN(TestPricingGrid)
#include "tst_pricing_grid.moc"
