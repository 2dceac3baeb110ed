/*
 * Provides the shared machinery behind every report screen: a form of parameter rows, a "Ver
 * Reporte" button that builds and shows the report, and a design button guarded by a permission.
 * BtnVerReporteClick() calls the subclass hooks in order: antesDeVer(), then an optional page
 * count over empty rows, then loading the template, then agregarDatos(), then preparing and
 * showing the report. Database errors and business-rule errors from any of these steps end in a
 * dialog instead of a report. The agregar… helpers create parameter widgets on the form and return
 * them for the subclass to read later. The period subclass adds two date pickers whose dates make
 * up periodo().
 */
#include "reports/forms/frm_reporte.h"

#include "core/forms/commands.h"
#include "core/forms/frm_main.h"
#include "core/permissions.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "platform/report/ui/designer.h"
#include "platform/report/ui/preview.h"
#include "platform/ui/caja_fecha.h"
#include "platform/ui/dialogs.h"
#include "reports/parametros.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace reports::forms {

Contexto contextoPrincipal() {
    Contexto c;
    // Without a main window the connection is left as a default QSqlDatabase.
    if (FrmMain)
        c.db = FrmMain->Cnn;
    // FrmMain is checked on every call, so once there is no main window every module reads as not
    // held.
    c.activado = [](int modulo) { return FrmMain && FrmMain->Activado(modulo); };
    return c;
}

ListaFamilias::ListaFamilias(const QSqlDatabase& db, QWidget* parent)
    : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    Familias = new QListWidget(this);
    Familias->setObjectName(u"Familias"_s);
    for (const Opcion& f : familias(db)) {
        auto* item = new QListWidgetItem(f.texto, Familias);
        // Each family's id is kept as item data, so seleccionadas() returns ids rather than
        // captions.
        item->setData(Qt::UserRole, f.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    ChkTodas = new QCheckBox(u"Seleccionar Todas"_s, this);
    ChkTodas->setObjectName(u"ChkTodas"_s);
    // Toggling the check box overwrites every item's state; checking items one by one does not
    // change the box itself.
    connect(ChkTodas, &QCheckBox::toggled, this, [this](bool on) {
        for (int i = 0; i < Familias->count(); ++i)
            Familias->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    box->addWidget(Familias);
    box->addWidget(ChkTodas);
}

QList<qint64> ListaFamilias::seleccionadas() const {
    QList<qint64> ids;
    for (int i = 0; i < Familias->count(); ++i)
        if (Familias->item(i)->checkState() == Qt::Checked)
            ids.append(Familias->item(i)->data(Qt::UserRole).toLongLong());
    return ids;
}

TFrmReporte::TFrmReporte(Contexto contexto, const QString& caption, QWidget* parent, Vista vista,
                         Diseno diseno)
    : QWidget(parent)
    , m_contexto(std::move(contexto))
    , m_vistaModo(vista) {
    setWindowTitle(caption);
    auto* box = new QVBoxLayout(this);
    // Rows added later by the agregar… helpers land in this form, above the stretch, so the
    // buttons stay at the bottom.
    m_parametros = new QFormLayout;
    box->addLayout(m_parametros);
    box->addStretch();
    auto* botones = new QHBoxLayout;
    BtnVerReporte = new QPushButton(u"Ver Reporte"_s, this);
    BtnVerReporte->setObjectName(u"BtnVerReporte"_s);
    BtnModificar = new QPushButton(u"Modificar Reporte"_s, this);
    BtnModificar->setObjectName(u"BtnModificar"_s);
    botones->addStretch();
    botones->addWidget(BtnVerReporte);
    botones->addWidget(BtnModificar);
    box->addLayout(botones);
    connect(BtnVerReporte, &QPushButton::clicked, this, &TFrmReporte::BtnVerReporteClick);

    bool permitido = true;
    // Libre skips the check and leaves design allowed; a database error while checking denies it.
    if (diseno == Diseno::Modulo84) {
        try {
            permitido = m_contexto.activado(core::modulo::ModificarReportes);
        } catch (const vt::DbError& e) {
            qCWarning(lcReports) << "design permission:" << e.text();
            permitido = false;
        }
    }
    // The path and the data are requested only when the designer opens, so they follow the options
    // chosen at that moment.
    vt::report::ui::setUpDesignButton(
        BtnModificar, permitido, [this] { return rutaPlantilla(); },
        [this](vt::report::Report& r) {
            // Query failures are only logged, so the designer still opens with whatever datasets
            // were added before the failure.
            try {
                agregarDatos(r);
            } catch (const vt::DbError& e) {
                qCWarning(lcReports) << "design datasets:" << e.text();
            } catch (const vt::BusinessError& e) {
                qCWarning(lcReports) << "design datasets:" << e.message();
            }
        });
}

QString TFrmReporte::rutaPlantilla() const {
    // For example, plantilla() "Ventas" gives the path of "Reportes/Ventas.vtr".
    return vt::paths::path(u"Reportes/"_s + plantilla() + u".vtr"_s);
}

void TFrmReporte::agregar(const Datasets& sets, vt::report::Report& report) const {
    for (const auto& s : sets)
        report.addDataset(s);
}

namespace {

// `filas` rows with nothing in them: what a report's pages are counted over
// before its rows are read.
class FilasVacias : public vt::report::Dataset {
public:
    FilasVacias(const QString& name, qint64 filas)
        : Dataset(name)
        , m_filas(int(std::clamp<qint64>(filas, 0, std::numeric_limits<int>::max()))) {}
    int rowCount() const override { return m_filas; }
    QStringList columns() const override { return {}; }
    QVariant value(int, int) const override { return {}; }

private:
    int m_filas;
};

} // namespace

void TFrmReporte::BtnVerReporteClick() {
    try {
        if (!antesDeVer())
            return;
        // A report that names its rows' count asks about its pages before it reads them.
        bool preguntado = false;
        // Only screens that override filasPorLeer() take this path; their template is laid out
        // over empty rows to count pages without reading data.
        if (const std::optional<Conteo> conteo = filasPorLeer()) {
            vt::report::Report vacio;
            vacio.loadFromFile(rutaPlantilla());
            vacio.addDataset(std::make_shared<FilasVacias>(conteo->dataset, conteo->filas));
            const int paginas = vacio.pagesToLayOut();
            if (paginas > vt::report::ui::longReportPages() &&
                !vt::ui::dialogs().question(this, vt::report::ui::longReportQuestion(paginas)))
                return;
            // The long-report question has been asked already, so the report is prepared directly,
            // skipping prepareReport, which would ask it a second time.
            preguntado = true;
        }
        vt::report::Report r;
        // The template first: a screen may read only the datasets it prints.
        r.loadFromFile(rutaPlantilla());
        agregarDatos(r);
        r.setPageEditing(m_edicion);
        if (preguntado)
            r.prepare();
        else if (!vt::report::ui::prepareReport(r, this))
            return;
        // A modal preview blocks until it is closed; otherwise a separate preview window is
        // opened, and m_vista tracks it until it is destroyed.
        if (m_vistaModo == Vista::Modal) {
            vt::report::ui::showPreview(r, this);
        } else {
            auto* vista = new vt::report::ui::ReportPreview(r);
            vista->setWindowTitle(windowTitle());
            m_vista = vista;
            core::forms::showChild(vista);
        }
    } catch (const vt::DbError& e) {
        qCWarning(lcReports) << plantilla() << e.text();
        vt::ui::dialogs().error(this, e);
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
    }
}

QDateEdit* TFrmReporte::agregarFecha(const QString& etiqueta, const QString& nombre) {
    auto* edit = new QDateEdit(vt::clock::today(), this);
    edit->setObjectName(nombre);
    vt::ui::cajaFecha(edit);
    m_parametros->addRow(etiqueta, edit);
    return edit;
}

QCalendarWidget* TFrmReporte::agregarCalendario(const QString& etiqueta, const QString& nombre) {
    auto* cal = new QCalendarWidget(this);
    cal->setObjectName(nombre);
    cal->setSelectedDate(vt::clock::today());
    m_parametros->addRow(etiqueta, cal);
    return cal;
}

QComboBox* TFrmReporte::agregarUsuarios(const QString& etiqueta, const QString& nombre) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(nombre);
    // Each user's id is stored as the item data that usuarioElegido() reads back.
    for (const Opcion& u : usuarios(db()))
        combo->addItem(u.texto, u.id);
    combo->setCurrentIndex(0);
    m_parametros->addRow(etiqueta, combo);
    return combo;
}

qint64 TFrmReporte::usuarioElegido(const QComboBox* combo) {
    return combo->currentData().toLongLong();
}

ListaFamilias* TFrmReporte::agregarFamilias(const QString& nombre) {
    auto* lista = new ListaFamilias(db(), this);
    lista->setObjectName(nombre);
    m_parametros->addRow(lista);
    return lista;
}

bool TFrmReporte::familiasAceptadas(const QList<qint64>& familias) {
    if (familias.isEmpty()) {
        vt::ui::dialogs().warning(this, u"Por favor Selecciona 1 Familia al menos."_s);
        return false;
    }
    // Ten families run without a question; from eleven on, the user's answer decides.
    if (familias.size() > 10)
        return vt::ui::dialogs().question(
            this, u"Si seleccionas más de 10 Familias, el proceso puede tardar un par "
                  u"de minutos, deseas continuar?"_s);
    return true;
}

TFrmReportePeriodo::TFrmReportePeriodo(Contexto contexto, const QString& caption, QWidget* parent,
                                       Vista vista, const QString& de, const QString& a)
    : TFrmReporte(std::move(contexto), caption, parent, vista) {
    DTPDel = agregarFecha(de, u"DTPDel"_s);
    DTPAl = agregarFecha(a, u"DTPAl"_s);
}

Periodo TFrmReportePeriodo::periodo() const {
    // The two dates are returned as picked; nothing here checks that the first comes before the
    // second.
    return {DTPDel->date(), DTPAl->date()};
}

} // namespace reports::forms
