/*
 * Lets the user edit a page that has already been prepared for printing by treating it as a
 * template with one band. pageAsTemplate copies each prepared object into a ReportObject named "#"
 * plus its index, which ties it back to its original. editedPage rebuilds the page from those
 * originals with the edits applied and drops any object whose link is gone. PageEditorWindow shows
 * that template on the design canvas with a property panel limited to prepared-page edits; page()
 * returns the result, and done() asks whether to keep changes when the window is closed without a
 * choice.
 */
#include "platform/report/ui/page_editor.h"

#include "platform/report/engine.h"
#include "platform/report/ui/design_canvas.h"
#include "platform/report/ui/design_document.h"
#include "platform/report/ui/design_properties.h"
#include "platform/ui/dialogs.h"

#include <QAction>
#include <QGridLayout>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vt::report::ui {

namespace {

// Index 3 gives "#3", the link source() parses back.
QString keyOf(qsizetype index) {
    return u'#' + QString::number(index);
}

// The object of the page a document object came from; nullptr when none.
const PreparedObject* source(const PreparedPage& page, const ReportObject& o) {
    // Names without the '#' prefix, non-numeric suffixes and indices outside the page all give
    // nullptr.
    if (!o.name.startsWith(u'#'))
        return nullptr;
    bool ok = false;
    const int i = o.name.mid(1).toInt(&ok);
    return ok && i >= 0 && i < page.objects.size() ? &page.objects[i] : nullptr;
}

// The object as it prints with the edits of `o`, at the top-left of `o`'s box.
PreparedObject withEdits(const PreparedObject& from, const ReportObject& o) {
    PreparedObject p = from;
    // The box is placed at the origin; callers set the position they need.
    p.rect = QRectF(0, 0, o.width, o.height);
    if (o.kind == ObjectKind::Text)
        p.text = o.text;
    // The font is rebuilt only when family, size, bold or italic differ, so an unchanged object
    // keeps the original QFont with all its other settings.
    if (o.fontFamily != from.font.family() || !qFuzzyCompare(o.fontSize, from.font.pointSizeF()) ||
        o.bold != from.font.bold() || o.italic != from.font.italic())
        p.font = reportFont(o.fontFamily, o.fontSize, o.bold, o.italic);
    p.align = o.align;
    p.valign = o.valign;
    p.wordWrap = o.wordWrap;
    p.frame = o.frame;
    p.lineWidth = o.lineWidth;
    return p;
}

} // namespace

Template pageAsTemplate(const PreparedPage& page) {
    Template t;
    t.name = u"Pagina"_s;
    t.page.width = page.size.width();
    t.page.height = page.size.height();
    // Zero margins and one band as tall as the page make band coordinates equal page coordinates,
    // so positions copy both ways unchanged.
    t.page.leftMargin = t.page.topMargin = t.page.rightMargin = t.page.bottomMargin = 0;
    Band band;
    band.type = BandType::ReportTitle;
    band.height = page.size.height();
    // Objects keep their page order, and each name records its index.
    for (qsizetype i = 0; i < page.objects.size(); ++i) {
        const PreparedObject& p = page.objects[i];
        ReportObject o;
        o.kind = p.kind;
        o.name = keyOf(i);
        o.x = p.rect.x();
        o.y = p.rect.y();
        o.width = p.rect.width();
        o.height = p.rect.height();
        o.text = p.text;
        o.align = p.align;
        o.valign = p.valign;
        o.wordWrap = p.wordWrap;
        o.fontFamily = p.font.family();
        o.fontSize = p.font.pointSizeF();
        o.bold = p.font.bold();
        o.italic = p.font.italic();
        o.frame = p.frame;
        o.lineWidth = p.lineWidth;
        o.showText = p.showText;
        band.objects.append(o);
    }
    t.bands.append(band);
    return t;
}

PreparedPage editedPage(const PreparedPage& page, const Template& edited) {
    PreparedPage out;
    out.size = page.size;
    // A template without bands yields an empty page of the original size.
    if (edited.bands.isEmpty())
        return out;
    for (const ReportObject& o : edited.bands.first().objects) {
        const PreparedObject* from = source(page, o);
        // Objects with no original are skipped, and originals whose objects were deleted are
        // absent from the result.
        if (!from)
            continue;
        PreparedObject p = withEdits(*from, o);
        // The edited position replaces the origin that withEdits set.
        p.rect = QRectF(o.x, o.y, o.width, o.height);
        out.objects.append(std::move(p));
    }
    return out;
}

PageEditorWindow::PageEditorWindow(const PreparedPage& page, const QString& title, QWidget* parent)
    : QDialog(parent)
    , m_page(page) {
    setObjectName(u"EditorPagina"_s);
    setWindowTitle(title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_doc = new DesignDocument(pageAsTemplate(page), this);
    m_scene = new DesignScene(m_doc, this);
    // The canvas draws each object as it would print with its edits; an object without an original
    // is drawn as an empty PreparedObject.
    m_scene->setPreparedLook([this](const ReportObject& o) {
        const PreparedObject* from = source(m_page, o);
        return from ? withEdits(*from, o) : PreparedObject{};
    });
    // Grid snapping starts off, matching the grid action below, which is left unchecked.
    m_scene->setGridStep(0); // a prepared page's objects are rarely on a grid
    m_view = new DesignView(m_scene);
    m_view->setObjectName(u"Lienzo"_s);
    if (page.size.width() > 120)
        m_view->setZoom(1.0);
    m_props = new PropertyPanel(m_doc);
    // Set before setTarget so the first editors shown are already limited to prepared-page edits.
    m_props->setPreparedPage(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto action = [&](const QString& text, const QString& name, auto slot, QKeySequence key = {}) {
        QAction* a = bar->addAction(text);
        a->setObjectName(name);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action(u"Aceptar"_s, u"ActAceptar"_s, [this] {
        // Marks an explicit choice so done() does not ask about keeping changes.
        m_decided = true;
        accept();
    });
    action(u"Cancelar"_s, u"ActCancelar"_s, [this] {
        m_decided = true;
        reject();
    });
    bar->addSeparator();
    addUndoActions(bar, m_doc, this);
    bar->addSeparator();
    action(u"Eliminar"_s, u"ActEliminar"_s, [this] { m_scene->deleteSelection(); });
    QAction* snap =
        action(u"Rejilla"_s, u"ActRejilla"_s, [this](bool on) { m_scene->setGridStep(on ? 1 : 0); });
    snap->setCheckable(true);
    snap->setToolTip(u"Ajustar a la rejilla de 1 mm"_s);
    action(
        u"−"_s, u"ActAlejar"_s, [this] { m_view->setZoom(m_view->zoom() / 1.25); }, QKeySequence::ZoomOut);
    action(
        u"+"_s, u"ActAcercar"_s, [this] { m_view->setZoom(m_view->zoom() * 1.25); }, QKeySequence::ZoomIn);
    layout->addWidget(bar);

    auto* canvas = new QWidget;
    auto* grid = new QGridLayout(canvas);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(new Ruler(Qt::Horizontal, m_view), 0, 1);
    grid->addWidget(new Ruler(Qt::Vertical, m_view), 1, 0);
    grid->addWidget(m_view, 1, 1);
    auto* props = new QScrollArea;
    props->setWidget(m_props);
    props->setWidgetResizable(true);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(canvas);
    split->addWidget(props);
    split->setStretchFactor(0, 1);
    split->setSizes({880, 320});
    layout->addWidget(split, 1);

    connect(m_scene, &QGraphicsScene::selectionChanged, this, &PageEditorWindow::selectionChanged);
    connect(m_doc->undoStack(), &QUndoStack::cleanChanged, this,
            [this](bool clean) { setWindowModified(!clean); });
    m_props->setTarget(DesignRef{}, {});
    resize(1200, 800);
    setWindowState(windowState() | Qt::WindowMaximized);
}

PageEditorWindow::~PageEditorWindow() {
    m_scene->disconnect(this); // the scene's items go after the panel
}

PreparedPage PageEditorWindow::page() const {
    return editedPage(m_page, m_doc->layout());
}

bool PageEditorWindow::isModified() const {
    return m_doc->isModified();
}

void PageEditorWindow::done(int result) {
    // Closed by the window's own button or Esc with changes made: ask which.
    if (!m_decided && result == Rejected && isModified() &&
        vt::ui::dialogs().question(this, u"¿Deseas conservar los cambios de la página?"_s))
        result = Accepted;
    // Reset so a later exec() on the same window asks again.
    m_decided = false;
    QDialog::done(result);
}

void PageEditorWindow::selectionChanged() {
    const QList<DesignRef> refs = m_scene->selectedRefs();
    DesignRef ref = refs.isEmpty() ? DesignRef{} : refs.first();
    // Bands are not edited on a prepared page, so a selected band shows the empty target.
    if (ref.isBand())
        ref = DesignRef{};
    if (ref == m_props->target())
        m_props->refresh();
    else
        m_props->setTarget(ref, {});
}

} // namespace vt::report::ui
