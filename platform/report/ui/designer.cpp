/*
 * Runs the report design window and the program-wide designer that saves its templates.
 * DesignerWindow builds a DesignDocument over the report's layout, with a DesignScene and
 * DesignView showing it, a PropertyPanel for the selection and a FieldTree listing the datasets.
 * Edits go through the document's undo stack. Saving copies the document's layout back into the
 * report and hands it to ReportDesigner::saveReport. The free functions reach the designer through
 * a QPointer that holds the first ReportDesigner made; they load a template, let the screen add
 * its datasets and then open the window modally.
 */
#include "platform/report/ui/designer.h"

#include "platform/db/columns_only.h"
#include "platform/errors.h"
#include "platform/report/ui/design_canvas.h"
#include "platform/report/ui/design_properties.h"
#include "platform/report/ui/preview.h"
#include "platform/ui/dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vt::report::ui {

namespace {

// Set by the first ReportDesigner constructed; QPointer turns null when that object is destroyed,
// so instance() then returns nullptr instead of a dangling pointer.
QPointer<ReportDesigner> g_designer;

// Builds the expression a field is dragged or double-clicked as: dataset "Ventas" and field
// "Total" give [Ventas."Total"].
QString fieldExpression(const QString& dataset, const QString& field) {
    return u'[' + dataset + u".\""_s + field + u"\"]"_s;
}

// The screen's datasets and their fields; a field drags out as its expression.
class FieldTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // Only the field MIME type is offered, so drops elsewhere get the expression only through the
    // plain text set below.
    QStringList mimeTypes() const override { return {QString::fromLatin1(kFieldMimeType)}; }
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
        // Dataset rows carry no expression in UserRole, so dragging one yields no data; only the
        // first dragged item is used.
        if (items.isEmpty() || items.first()->data(0, Qt::UserRole).toString().isEmpty())
            return nullptr;
        auto* data = new QMimeData;
        const QString expression = items.first()->data(0, Qt::UserRole).toString();
        data->setData(QString::fromLatin1(kFieldMimeType), expression.toUtf8());
        data->setText(expression);
        return data;
    }
};

} // namespace

// ---------------------------------------------------------------- DesignerWindow

DesignerWindow::DesignerWindow(Report& report, ReportDesigner* designer, QWidget* parent,
                               std::function<void(Report&)> fillForPreview)
    : QDialog(parent)
    , m_report(report)
    , m_designer(designer)
    , m_fillForPreview(std::move(fillForPreview)) {
    // The object names set here and on the actions let the widgets be found by name.
    setObjectName(u"DesignerWindow"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_doc = new DesignDocument(report.layout(), this);
    m_scene = new DesignScene(m_doc, this);
    m_view = new DesignView(m_scene);
    m_view->setObjectName(u"Lienzo"_s);
    // Paper wider than 120 mm opens at zoom 1.0; narrower paper keeps the view's own zoom.
    if (report.layout().page.paperWidth() > 120)
        m_view->setZoom(1.0);
    m_props = new PropertyPanel(m_doc);
    m_fields = new FieldTree;
    m_fields->setObjectName(u"Campos"_s);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    buildToolBar(bar);
    layout->addWidget(bar);

    auto* canvas = new QWidget;
    auto* grid = new QGridLayout(canvas);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(new Ruler(Qt::Horizontal, m_view), 0, 1);
    grid->addWidget(new Ruler(Qt::Vertical, m_view), 1, 0);
    grid->addWidget(m_view, 1, 1);

    m_fields->setHeaderLabel(u"Datos"_s);
    m_fields->setDragEnabled(true);
    m_fields->setDragDropMode(QAbstractItemView::DragOnly);
    // Must run before the first setTarget call below, which passes m_datasetNames as the data
    // band's dataset choices.
    fillDatasets();
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString expression = item->data(0, Qt::UserRole).toString();
        // Dataset rows have an empty expression and are ignored; a field becomes a Text object
        // holding its expression in the current band.
        if (!expression.isEmpty())
            addObject(ObjectKind::Text, expression);
    });

    auto* props = new QScrollArea;
    props->setWidget(m_props);
    props->setWidgetResizable(true);

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(m_fields);
    split->addWidget(canvas);
    split->addWidget(props);
    split->setStretchFactor(1, 1);
    // Starting widths in pixels for fields, canvas and properties; the stretch factor gives extra
    // width only to the canvas.
    split->setSizes({190, 690, 320});
    layout->addWidget(split, 1);

    connect(m_scene, &QGraphicsScene::selectionChanged, this, &DesignerWindow::selectionChanged);
    connect(m_doc->undoStack(), &QUndoStack::cleanChanged, this, &DesignerWindow::updateCaption);
    // Starts with an empty reference because nothing is selected yet.
    m_props->setTarget(DesignRef{}, m_datasetNames);
    updateCaption();
    // The whole available screen, whatever its size: a designer larger than a
    // laptop's screen would hide its bottom and its scroll bars.
    resize(1200, 800);
    setWindowState(windowState() | Qt::WindowMaximized);
}

DesignerWindow::~DesignerWindow() {
    // Without this, the selection changes the scene emits while its items are destroyed would
    // reach the PropertyPanel after it is gone.
    m_scene->disconnect(this); // the scene's items go after the panel
}

void DesignerWindow::buildToolBar(QToolBar* bar) {
    // Shared helper for every toolbar action: the slot may take the triggered bool, as the grid
    // action does, and the action is returned for further setup.
    auto action = [&](const QString& text, const QString& name, auto slot, QKeySequence key = {}) {
        QAction* a = bar->addAction(text);
        a->setObjectName(name);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action(
        u"Guardar"_s, u"ActGuardar"_s, [this] { save(false); }, QKeySequence::Save);
    action(
        u"Guardar como"_s, u"ActGuardarComo"_s, [this] { save(true); }, QKeySequence::SaveAs);
    bar->addSeparator();
    // Undo and redo act on the document's undo stack, so each document change can be stepped back.
    addUndoActions(bar, m_doc, this);
    bar->addSeparator();
    action(u"Texto"_s, u"ActTexto"_s, [this] { addObject(ObjectKind::Text); });
    action(u"Línea"_s, u"ActLinea"_s, [this] { addObject(ObjectKind::Line); });
    action(u"Rectángulo"_s, u"ActRectangulo"_s, [this] { addObject(ObjectKind::Box); });
    action(u"Imagen"_s, u"ActImagen"_s, [this] { addObject(ObjectKind::Picture); });
    action(u"Código de barras"_s, u"ActCodigoBarras"_s, [this] { addObject(ObjectKind::Barcode); });
    action(u"Código QR"_s, u"ActCodigoQR"_s, [this] { addObject(ObjectKind::QrCode); });

    auto* bands = new QMenu(this);
    for (BandType type : addableBandTypes()) {
        QAction* a = bands->addAction(bandTypeCaption(type));
        a->setObjectName(u"ActBanda_"_s + bandTypeName(type));
        connect(a, &QAction::triggered, this, [this, type] {
            // The new band is placed relative to the current band; an empty path means no data
            // band was there to attach it to.
            const BandPath path = m_doc->addBand(type, currentBand());
            if (path.isEmpty())
                vt::ui::dialogs().information(this, u"Selecciona primero una banda de datos."_s);
            else
                m_scene->keepSelection({DesignRef{path, -1}});
        });
    }
    auto* bandButton = new QToolButton(bar);
    bandButton->setText(u"Banda"_s);
    bandButton->setObjectName(u"BtnBanda"_s);
    bandButton->setMenu(bands);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);
    action(u"Eliminar"_s, u"ActEliminar"_s, [this] { m_scene->deleteSelection(); });
    bar->addSeparator();
    QAction* snap =
        action(u"Rejilla"_s, u"ActRejilla"_s, [this](bool on) { m_scene->setGridStep(on ? 1 : 0); });
    snap->setCheckable(true);
    snap->setChecked(true);
    snap->setToolTip(u"Ajustar a la rejilla de 1 mm"_s);
    action(
        u"−"_s, u"ActAlejar"_s, [this] { m_view->setZoom(m_view->zoom() / 1.25); }, QKeySequence::ZoomOut);
    action(
        u"+"_s, u"ActAcercar"_s, [this] { m_view->setZoom(m_view->zoom() * 1.25); }, QKeySequence::ZoomIn);
    bar->addSeparator();
    action(u"Vista previa"_s, u"ActVistaPrevia"_s, [this] { showPreview(); });
}

void DesignerWindow::fillDatasets() {
    // Both lists are cleared, so calling this again rebuilds them rather than appending
    // duplicates; the names keep the order of report.datasets().
    m_fields->clear();
    m_datasetNames.clear();
    for (const Dataset* ds : m_report.datasets()) {
        m_datasetNames.append(ds->name());
        auto* top = new QTreeWidgetItem(m_fields, {ds->name()});
        // Dataset rows are enabled only: not selectable or draggable, and without an expression.
        top->setFlags(Qt::ItemIsEnabled);
        for (const QString& column : ds->columns()) {
            auto* item = new QTreeWidgetItem(top, {column});
            item->setData(0, Qt::UserRole, fieldExpression(ds->name(), column));
            item->setToolTip(0, fieldExpression(ds->name(), column));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    }
    m_fields->expandAll();
}

BandPath DesignerWindow::currentBand() const {
    const QList<DesignRef> refs = m_scene->selectedRefs();
    // The first selected ref gives its band, whether it is an object or a band itself.
    if (!refs.isEmpty())
        return refs.first().band;
    const QList<BandPath> all = m_doc->bandsInOrder();
    // With nothing selected the first band in document order is used, and an empty path means the
    // template has no band.
    return all.isEmpty() ? BandPath{} : all.first();
}

bool DesignerWindow::addObject(ObjectKind kind, const QString& text) {
    const BandPath path = currentBand();
    if (path.isEmpty()) {
        vt::ui::dialogs().information(this, u"Agrega primero una banda."_s);
        return false;
    }
    ReportObject o;
    o.kind = kind;
    switch (kind) {
    case ObjectKind::Text:
        // Objects made from a field are named from "Campo" and plain text from "Texto"; uniqueName
        // keeps the name distinct within the document.
        o.name = m_doc->uniqueName(text.isEmpty() ? u"Texto"_s : u"Campo"_s);
        o.text = text.isEmpty() ? u"Texto"_s : text;
        o.width = 30;
        o.height = 5;
        break;
    case ObjectKind::Line:
        o.name = m_doc->uniqueName(u"Linea"_s);
        // Only the width is set for a line; its height stays at the ReportObject default.
        o.width = 30;
        break;
    case ObjectKind::Box:
        o.name = m_doc->uniqueName(u"Rectangulo"_s);
        o.width = 30;
        o.height = 10;
        break;
    case ObjectKind::Picture:
        o.name = m_doc->uniqueName(u"Imagen"_s);
        o.width = 20;
        o.height = 20;
        break;
    case ObjectKind::Barcode:
        o.name = m_doc->uniqueName(u"CodigoBarras"_s);
        o.text = text.isEmpty() ? u"123456789012"_s : text;
        o.width = 40;
        o.height = 12;
        break;
    case ObjectKind::QrCode:
        o.name = m_doc->uniqueName(u"CodigoQR"_s);
        o.text = text.isEmpty() ? u"QR"_s : text;
        o.width = 20;
        o.height = 20;
        break;
    case ObjectKind::PieChart:
        o.name = m_doc->uniqueName(u"Grafica"_s);
        o.width = 60;
        o.height = 30;
        break;
    }
    int index = -1;
    // The change is one undoable step; it returns false and adds nothing when the path no longer
    // resolves to a band.
    const bool ok = m_doc->change(u"Agregar objeto"_s, [&](Template& t) {
        Band* b = DesignDocument::band(t, path);
        if (!b)
            return false;
        b->objects.append(o);
        // The appended object's index, used below to select it.
        index = int(b->objects.size()) - 1;
        return true;
    });
    if (ok)
        m_scene->keepSelection({DesignRef{path, index}});
    return ok;
}

void DesignerWindow::showPreview() {
    // A copy is previewed, so the fill and preparation never touch m_report, yet it shows the
    // unsaved edits from the document.
    Report copy = m_report;
    copy.layout() = m_doc->layout();
    if (m_fillForPreview) {
        try {
            m_fillForPreview(copy);
        } catch (const vt::DbError& e) {
            vt::ui::dialogs().error(this, e);
            return;
        } catch (const vt::BusinessError& e) {
            vt::ui::dialogs().warning(this, e.message());
            return;
        }
    }
    // The preview opens only when preparation succeeds.
    if (vt::report::ui::prepareReport(copy, this))
        vt::report::ui::showPreview(copy, this);
}

bool DesignerWindow::save(bool saveAs) {
    // The report takes the edited layout before saving; on failure it keeps that layout but the
    // document stays modified.
    m_report.layout() = m_doc->layout();
    if (!m_designer->saveReport(m_report, saveAs, this))
        return false;
    // The document is marked saved only after a successful write, which through cleanChanged also
    // refreshes the caption.
    m_doc->markSaved();
    updateCaption();
    return true;
}

void DesignerWindow::done(int result) {
    // A "no" answer closes without saving; "yes" closes only when the save succeeds.
    if (m_doc->isModified() &&
        vt::ui::dialogs().question(this, u"¿Deseas guardar los cambios del reporte?"_s) && !save(false))
        return; // not written: the window stays open so nothing is lost
    QDialog::done(result);
}

void DesignerWindow::selectionChanged() {
    const QList<DesignRef> refs = m_scene->selectedRefs();
    // Only the first selected item is shown in the panel.
    const DesignRef ref = refs.isEmpty() ? DesignRef{} : refs.first();
    // For the same target the editors are kept and only their values are reloaded, for instance
    // after a drag; a new target rebuilds them.
    if (ref == m_props->target())
        m_props->refresh();
    else
        m_props->setTarget(ref, m_datasetNames);
}

void DesignerWindow::updateCaption() {
    const QString file = m_report.fileName();
    setWindowTitle(u"Diseñador de Reportes - "_s +
                   (file.isEmpty() ? u"(sin nombre)"_s : QFileInfo(file).fileName()) + u"[*]"_s);
    setWindowModified(m_doc->isModified());
}

// ---------------------------------------------------------------- ReportDesigner

ReportDesigner::ReportDesigner(QObject* parent)
    : QObject(parent) {
    // Later designers do not replace the first while it exists.
    if (!g_designer)
        g_designer = this;
}

ReportDesigner::~ReportDesigner() = default;

ReportDesigner* ReportDesigner::instance() {
    return g_designer;
}

void ReportDesigner::design(Report& report, QWidget* parent, std::function<void(Report&)> fillForPreview) {
    // The window lives on the stack and exec() blocks until it closes.
    DesignerWindow window(report, this, parent, std::move(fillForPreview));
    window.exec();
}

bool ReportDesigner::saveReport(Report& report, bool saveAs, QWidget* parent) {
    Q_UNUSED(saveAs); // "Guardar como" writes over the same file as "Guardar"
    QString error;
    if (report.save(&error))
        return true;
    // Shows the file name with native separators and the reason report.save gave.
    vt::ui::dialogs().error(parent, u"No se puede crear el archivo \"%1\". %2"_s.arg(
                                        QDir::toNativeSeparators(report.fileName()), error));
    return false;
}

void designReport(Report& report, QWidget* parent, std::function<void(Report&)> fillForPreview) {
    // Prefers the program's designer; otherwise a local one serves only this call.
    if (ReportDesigner* d = ReportDesigner::instance()) {
        d->design(report, parent, std::move(fillForPreview));
        return;
    }
    ReportDesigner own;
    own.design(report, parent, std::move(fillForPreview));
}

void designTemplate(const QString& templatePath, const std::function<void(Report&)>& addDatasets,
                    QWidget* parent) {
    Report report;
    report.loadFromFile(templatePath);
    if (addDatasets) {
        // The guard lives only inside this block, so datasets read columns while addDatasets runs
        // here, while the preview's later addDatasets call, made after the block, is outside it.
        const vt::db::ColumnsOnly columnsOnly;
        try {
            addDatasets(report);
        } catch (const vt::DbError& e) {
            // The template can still be changed; the datasets not handed over are not listed.
            vt::ui::dialogs().error(parent, e);
        } catch (const vt::BusinessError& e) {
            vt::ui::dialogs().warning(parent, e.message());
        }
    }
    // addDatasets is passed on as the preview's fill.
    designReport(report, parent, addDatasets);
}

void setUpDesignButton(QAbstractButton* button, bool allowed, std::function<QString()> templatePath,
                       std::function<void(Report&)> addDatasets) {
    button->setEnabled(allowed);
    // Marks the button as one that setUpDesignButton serves.
    button->setProperty(kDesignButtonProperty, true);
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [button, templatePath = std::move(templatePath), addDatasets = std::move(addDatasets)] {
                         designTemplate(templatePath(), addDatasets, button->window());
                     });
}

} // namespace vt::report::ui
