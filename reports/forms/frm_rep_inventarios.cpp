/*
 * Builds four inventory report screens: reorder suggestion, parts catalogue, stock limits and
 * stock on hand. Each constructor stacks its choices into parametros(), using opciones for
 * exclusive radio groups and agregarFamilias for the family list. antesDeVer checks the selection
 * before a view. agregarDatos reads the widgets, runs the matching reports query and adds the
 * company data. Buttons are taken by index from the list opciones fills, so the order of the pairs
 * fixes which member gets which button.
 */
#include "reports/forms/frm_rep_inventarios.h"

#include "core/config.h"
#include "core/forms/frm_main.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"
#include "reports/catalogos.h"
#include "reports/sugerencia_pedido.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;
using reports::forms::Contexto;
using reports::forms::TFrmReporte;

namespace {

// A group of exclusive choices, the first one checked.
QGroupBox* opciones(QWidget* parent, const QString& titulo, const QList<QPair<QString, QString>>& botones,
                    QList<QRadioButton*>& creados) {
    // Buttons are appended to creados in the order of botones. Every caller passes an empty list,
    // so first() is this group's first button.
    auto* box = new QGroupBox(titulo, parent);
    auto* lay = new QHBoxLayout(box);
    auto* grupo = new QButtonGroup(box);
    for (const auto& [nombre, texto] : botones) {
        auto* rb = new QRadioButton(texto, box);
        rb->setObjectName(nombre);
        grupo->addButton(rb);
        lay->addWidget(rb);
        creados << rb;
    }
    creados.first()->setChecked(true);
    return box;
}

const QString kNotaProductos = u"Nota: si la base de datos tiene más de 40,000 productos, genera el reporte "
                               u"por familia en lugar de seleccionar todas las familias."_s;

QLabel* nota(QWidget* parent) {
    auto* label = new QLabel(kNotaProductos, parent);
    label->setObjectName(u"LblNota"_s);
    label->setWordWrap(true);
    return label;
}

} // namespace

TFrmRepSugerenciaPedido::TFrmRepSugerenciaPedido(Contexto contexto, QWidget* parent)
    : TFrmReporte(std::move(contexto), u"Reporte de Sugerencia de Pedido"_s, parent) {
    setObjectName(u"FrmRepSugerenciaPedido"_s);
    QList<QRadioButton*> grupo;
    parametros()->addRow(
        opciones(this, u"Agrupar"_s,
                 {{u"RbFamilia"_s, u"Por Familia"_s}, {u"RbProveedor"_s, u"Por Proveedor"_s}}, grupo));
    // The indices follow the pair order above: 0 is Por Familia, the checked default.
    RbFamilia = grupo[0];
    RbProveedor = grupo[1];
    QList<QRadioButton*> metodo;
    parametros()->addRow(opciones(
        this, u"Método"_s,
        {{u"RbMinMax"_s, u"En base a mínimos y máximos"_s}, {u"RbVentas"_s, u"En base a ventas"_s}}, metodo));
    RbMinMax = metodo[0];
    RbVentas = metodo[1];
    const auto dias = [this](const QString& nombre, int valor) {
        auto* spin = new QSpinBox(this);
        spin->setObjectName(nombre);
        spin->setRange(1, 3650); // at least one day: the rate divides by it
        spin->setValue(valor);
        // Both spins start disabled because RbMinMax starts checked.
        spin->setEnabled(false);
        return spin;
    };
    SpnDiasVentas = dias(u"SpnDiasVentas"_s, 90);
    SpnDiasStock = dias(u"SpnDiasStock"_s, 30);
    parametros()->addRow(u"Días de ventas"_s, SpnDiasVentas);
    parametros()->addRow(u"Días de Stock"_s, SpnDiasStock);
    // toggled fires on both check and uncheck, so going back to mínimos y máximos disables the
    // spins again.
    connect(RbVentas, &QRadioButton::toggled, this, [this](bool on) {
        SpnDiasVentas->setEnabled(on);
        SpnDiasStock->setEnabled(on);
    });
    Familias = agregarFamilias(u"Familias"_s);
}

// The template depends on both the grouping and whether the sales method is on.
QString TFrmRepSugerenciaPedido::plantilla() const {
    return reports::plantillaResurtido(RbProveedor->isChecked() ? reports::Agrupacion::Proveedor
                                                                : reports::Agrupacion::Familia,
                                       RbVentas->isChecked());
}

// The sales method skips the family check, since resurtidoVentas takes no families. Only the
// min-max method needs an accepted selection.
bool TFrmRepSugerenciaPedido::antesDeVer() {
    return RbVentas->isChecked() || familiasAceptadas(Familias->seleccionadas());
}

void TFrmRepSugerenciaPedido::agregarDatos(vt::report::Report& report) {
    const auto agrupacion =
        RbProveedor->isChecked() ? reports::Agrupacion::Proveedor : reports::Agrupacion::Familia;
    // Example: RbVentas with the default spins sends 90 days of sales and 30 days of stock with
    // the current time. Otherwise the grouping and the selected families are sent.
    if (RbVentas->isChecked())
        agregar(reports::resurtidoVentas(db(), agrupacion, SpnDiasVentas->value(), SpnDiasStock->value(),
                                         vt::clock::now()),
                report);
    else
        agregar(reports::resurtidoMinMax(db(), agrupacion, Familias->seleccionadas()), report);
    report.addDataset(reports::datosEmpresa(db()));
}

TFrmRepCatPartes::TFrmRepCatPartes(Contexto contexto, QWidget* parent)
    : TFrmReporte(std::move(contexto), u"Reporte de Catálogo de Partes"_s, parent) {
    setObjectName(u"FrmRepCatPartes"_s);
    Familias = agregarFamilias(u"Familias"_s);
    QList<QRadioButton*> orden;
    parametros()->addRow(opciones(
        this, u"Ordenado Por:"_s,
        {{u"RbMarcaModelo"_s, u"Marca, Modelo y Año"_s}, {u"RbCodigoParte"_s, u"Código de Parte"_s}}, orden));
    RbMarcaModelo = orden[0];
    RbCodigoParte = orden[1];
    // Builds the pairs RbPrecio1 "Precio 1" up to RbPrecio5 "Precio 5". opciones fills RbPrecios
    // in that order, so index i is price level i + 1.
    QList<QPair<QString, QString>> precios;
    for (int i = 1; i <= 5; ++i)
        precios.append({u"RbPrecio"_s + QString::number(i), u"Precio "_s + QString::number(i)});
    parametros()->addRow(opciones(this, u"Mostrar:"_s, precios, RbPrecios));
}

QString TFrmRepCatPartes::plantilla() const {
    return reports::plantillaCatalogo(RbCodigoParte->isChecked() ? reports::OrdenCatalogo::CodigoParte
                                                                 : reports::OrdenCatalogo::MarcaModeloAno);
}

// An empty selection warns and blocks the view; only the wording depends on the chosen order.
bool TFrmRepCatPartes::antesDeVer() {
    if (!Familias->seleccionadas().isEmpty())
        return true;
    vt::ui::dialogs().warning(
        this,
        RbCodigoParte->isChecked()
            ? u"Por favor selecciona las familias que deseas desplegar"_s
            : u"No se seleccionó ninguna familia, por favor selecciona las familias deseadas, gracias!"_s);
    return false;
}

void TFrmRepCatPartes::agregarDatos(vt::report::Report& report) {
    // Level 1 is the fallback and also the checked default. Example: with Precio 3 checked, index
    // 2 gives nivel 3.
    int nivel = 1;
    for (int i = 0; i < RbPrecios.size(); ++i)
        if (RbPrecios[i]->isChecked())
            nivel = i + 1;
    try {
        const double iva =
            FrmMain ? FrmMain->ConfIva : core::readSetting(db(), 70, vt::paths::installDir()).toDouble();
        agregar(reports::catalogoPartes(db(), Familias->seleccionadas(), nivel,
                                        RbCodigoParte->isChecked() ? reports::OrdenCatalogo::CodigoParte
                                                                   : reports::OrdenCatalogo::MarcaModeloAno,
                                        iva),
                report);
    } catch (const vt::DbError& e) {
        // The database error is logged and rethrown as a business error with the family-selection
        // message, so the company data is not added.
        qCWarning(lcReports) << "parts catalogue:" << e.text();
        throw vt::BusinessError(u"Por favor selecciona las familias que deseas desplegar"_s);
    }
    report.addDataset(reports::datosEmpresa(db()));
}

TFrmRepMaxyMin::TFrmRepMaxyMin(Contexto contexto, QWidget* parent)
    : TFrmReporte(std::move(contexto), u"Reporte de Máximos y Mínimos"_s, parent) {
    setObjectName(u"FrmRepMaxyMin"_s);
    Familias = agregarFamilias(u"Familias"_s);
    parametros()->addRow(nota(this));
}

// This is the same family check as the stock report's.
bool TFrmRepMaxyMin::antesDeVer() {
    return familiasAceptadas(Familias->seleccionadas());
}

void TFrmRepMaxyMin::agregarDatos(vt::report::Report& report) {
    agregar(reports::maximosMinimos(db(), Familias->seleccionadas()), report);
    report.addDataset(reports::datosEmpresa(db()));
}

TFrmRepExistencias::TFrmRepExistencias(Contexto contexto, QWidget* parent)
    : TFrmReporte(std::move(contexto), u"Reporte de Existencias"_s, parent) {
    setObjectName(u"FrmRepExistencias"_s);
    Familias = agregarFamilias(u"Familias"_s);
    // Each box is added to the form as it is made, so the rows appear in call order: Bodega,
    // Pasillo, Nivel.
    const auto caja = [this](const QString& nombre, const QString& etiqueta) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(nombre);
        parametros()->addRow(etiqueta, edit);
        return edit;
    };
    TxtBodega = caja(u"TxtBodega"_s, u"Bodega:"_s);
    TxtPasillo = caja(u"TxtPasillo"_s, u"Pasillo:"_s);
    TxtNivel = caja(u"TxtNivel"_s, u"Nivel:"_s);
    ChkIgnorarCeros = new QCheckBox(u"Ignorar productos en '0'"_s, this);
    ChkIgnorarCeros->setObjectName(u"ChkIgnorarCeros"_s);
    ChkSoloCeros = new QCheckBox(u"Sólo productos en '0'"_s, this);
    ChkSoloCeros->setObjectName(u"ChkSoloCeros"_s);
    parametros()->addRow(ChkIgnorarCeros);
    parametros()->addRow(ChkSoloCeros);
    QList<QRadioButton*> orden;
    parametros()->addRow(opciones(this, u"Ordenado por:"_s,
                                  {{u"RbCodigoParte"_s, u"Codigo Parte"_s}, {u"RbId"_s, u"Id"_s}}, orden));
    // Codigo Parte is index 0 and the checked default, so porId is set only when Id is chosen.
    RbCodigoParte = orden[0];
    RbId = orden[1];
    parametros()->addRow(nota(this));
}

bool TFrmRepExistencias::antesDeVer() {
    return familiasAceptadas(Familias->seleccionadas());
}

void TFrmRepExistencias::agregarDatos(vt::report::Report& report) {
    // Every widget value goes into the filter as it stands. No check happens here beyond the
    // family check in antesDeVer.
    reports::FiltroExistencias f;
    f.familias = Familias->seleccionadas();
    f.bodega = TxtBodega->text();
    f.pasillo = TxtPasillo->text();
    f.nivel = TxtNivel->text();
    f.ignorarCeros = ChkIgnorarCeros->isChecked();
    f.soloCeros = ChkSoloCeros->isChecked();
    f.porId = RbId->isChecked();
    agregar(reports::existencias(db(), f), report);
    report.addDataset(reports::datosEmpresa(db()));
}
