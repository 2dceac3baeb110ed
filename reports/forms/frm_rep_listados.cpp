/*
 * Builds the list-style report screens. Screens based on TFrmReportePeriodo pass periodo() to
 * their query, and the others take no parameters. Each agregarDatos runs one reports query and
 * adds it with agregar, and some also add the company data or date variables. The Excel catalogue
 * screen reads its template in antesDeVer and keeps the printed columns in m_usadas until the next
 * agregarDatos uses them.
 */
#include "reports/forms/frm_rep_listados.h"

#include "platform/report/report.h"
#include "reports/listados.h"

#include <QFile>

using namespace Qt::StringLiterals;
using reports::forms::Contexto;
using reports::forms::TFrmReporte;
using reports::forms::TFrmReportePeriodo;

TFrmRepPagosVencimiento::TFrmRepPagosVencimiento(Contexto contexto, QWidget* parent)
    : TFrmReporte(std::move(contexto), u"Reportes de Pagos por Vencimiento"_s, parent) {
    setObjectName(u"FrmRepPagosVencimiento"_s);
}

void TFrmRepPagosVencimiento::agregarDatos(vt::report::Report& report) {
    agregar(reports::pagosPorVencimiento(db()), report);
    report.addDataset(reports::datosEmpresa(db()));
}

TFrmHistPagos::TFrmHistPagos(Contexto contexto, QWidget* parent)
    : TFrmReportePeriodo(std::move(contexto), u"Historial de Pagos"_s, parent) {
    setObjectName(u"FrmHistPagos"_s);
}

void TFrmHistPagos::agregarDatos(vt::report::Report& report) {
    agregar(reports::historialPagos(db(), periodo()), report);
}

TFrmRepCatExpExcel::TFrmRepCatExpExcel(Contexto contexto, QWidget* parent)
    : TFrmReporte(std::move(contexto), u"Catálogo para Exportación a Excel"_s, parent, Vista::Modal) {
    setObjectName(u"FrmRepCatExpExcel"_s);
}

bool TFrmRepCatExpExcel::antesDeVer() {
    // Cleared first so that a template that fails to open leaves no columns from an earlier view.
    m_usadas.reset();
    // The whole catalogue is read only in the columns the template prints.
    QFile archivo(rutaPlantilla());
    // If the template cannot be opened, m_usadas stays empty and the method still returns true.
    if (archivo.open(QIODevice::ReadOnly))
        m_usadas = reports::columnasUsadas(QString::fromUtf8(archivo.readAll()), {u"DSCatalogoExcel"_s});
    return true;
}

void TFrmRepCatExpExcel::agregarDatos(vt::report::Report& report) {
    // When no columns were stored, a default-constructed ColumnasUsadas is passed. The reset right
    // after makes the stored columns serve a single agregarDatos only.
    const reports::ColumnasUsadas usadas = m_usadas.value_or(reports::ColumnasUsadas());
    m_usadas.reset();
    agregar(reports::catalogoExcel(db(), usadas), report);
}

// The row count for DSCatalogoExcel comes from a separate product-count query, not from the data
// itself.
std::optional<TFrmReporte::Conteo> TFrmRepCatExpExcel::filasPorLeer() {
    return Conteo{u"DSCatalogoExcel"_s, reports::productosCatalogoExcel(db())};
}

TFrmRepPopFamilia::TFrmRepPopFamilia(Contexto contexto, QWidget* parent)
    : TFrmReportePeriodo(std::move(contexto), u"Reporte de Popularidad por Familia"_s, parent) {
    setObjectName(u"FrmRepPopFamilia"_s);
}

void TFrmRepPopFamilia::agregarDatos(vt::report::Report& report) {
    agregar(reports::popularidadFamilias(db(), periodo()), report);
    report.addDataset(reports::datosEmpresa(db()));
}

TFrmRepGanancias::TFrmRepGanancias(Contexto contexto, QWidget* parent)
    : TFrmReportePeriodo(std::move(contexto), u"Reporte de Ganancias"_s, parent) {
    setObjectName(u"FrmRepGanancias"_s);
}

void TFrmRepGanancias::agregarDatos(vt::report::Report& report) {
    agregar(reports::ganancias(db(), periodo()), report);
    report.addDataset(reports::datosEmpresa(db()));
}

TFrmRepComVendedores::TFrmRepComVendedores(Contexto contexto, QWidget* parent)
    : TFrmReportePeriodo(std::move(contexto), u"Reporte de Comisiones por Vendedor"_s, parent) {
    setObjectName(u"FrmRepComVendedores"_s);
    edicionDeVista(vt::report::PageEditing::NoButton); // its preview has no edit button
}

void TFrmRepComVendedores::agregarDatos(vt::report::Report& report) {
    agregar(reports::comisionesVendedores(db(), periodo()), report);
}

TFrmRepFlujoEfectivo::TFrmRepFlujoEfectivo(Contexto contexto, QWidget* parent)
    : TFrmReportePeriodo(std::move(contexto), u"Reporte de Flujo de Efectivo"_s, parent) {
    setObjectName(u"FrmRepFlujoEfectivo"_s);
}

void TFrmRepFlujoEfectivo::agregarDatos(vt::report::Report& report) {
    // The period is read once, so the query and both date variables use the same dates.
    const reports::Periodo p = periodo();
    agregar(reports::flujoEfectivo(db(), p), report);
    report.setVariable(u"fecha1"_s, reports::fechaFlujo(p.del));
    report.setVariable(u"fecha2"_s, reports::fechaFlujo(p.al));
}
