/*
 * Shows a prepared report one page at a time as an image in a scroll area, with a tool bar for
 * printing, PDF export, page editing, paging and zoom. The constructor builds the widgets, renders
 * the current page and then applies the editing mode. Every change of page, zoom or page content
 * goes through render(), which redraws the page image at the current zoom. Until the user presses
 * a zoom button, each resize of the scroll area's viewport refits the zoom to the page width.
 * prepareReport decides whether a long report is laid out at once or only after the user agrees.
 */
#include "platform/report/ui/preview.h"

#include "platform/report/ui/page_editor.h"
#include "platform/report/ui/printing.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ventanas.h"

#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vt::report::ui {

namespace {
// Page sizes are in millimetres: a width divided by kMmPerInch and multiplied by kScreenDpi gives
// its screen pixels at 100 %, so 210 mm gives about 794 px.
constexpr double kScreenDpi = 96;
constexpr double kMmPerInch = 25.4;
// Room left around the page inside the scroll area.
constexpr int kPageMargin = 8;
} // namespace

// Delegates to the other constructor, then replaces its default Allowed editing mode with the
// report's own.
ReportPreview::ReportPreview(const Report& report, QWidget* parent)
    : ReportPreview(report.prepared(), report.layout().name, report.printerName(), parent) {
    setPageEditing(report.pageEditing());
}

// The pages are dropped first, so giveBackFreedMemory runs after their memory has been released.
ReportPreview::~ReportPreview() {
    m_report = {};
    giveBackFreedMemory();
}

ReportPreview::ReportPreview(const PreparedReport& report, const QString& title, const QString& printerName,
                             QWidget* parent)
    : QWidget(parent)
    , m_report(report)
    , m_title(title)
    , m_printer(printerName) {
    // build() must run first, because render() writes to the page label and image, and
    // setPageEditing shows or hides the edit button, all of which build() creates.
    build(title);
    render();
    setPageEditing(m_editing);
    vt::ui::volverAlCerrar(this);
}

void ReportPreview::build(const QString& title) {
    setWindowTitle(title.isEmpty() ? u"Vista Previa"_s : u"Vista Previa - "_s + title);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // Each tool button is auto-raised, named so it can be found, and connected with this widget as
    // the context, so the connection ends when the widget is destroyed.
    auto button = [&](const QString& text, const QString& name, auto slot) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(name);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button(u"Imprimir"_s, u"BtnImprimir"_s, [this] { printWithDialog(m_report, m_printer, this); });
    button(u"Exportar PDF"_s, u"BtnPdf"_s, [this] { exportPdf(); });
    m_edit = button(u"Editar"_s, u"BtnEditar"_s, [this] { editCurrentPage(); });
    m_edit->setToolTip(u"Editar la página"_s);
    bar->addSpacing(12);
    button(u"|<"_s, u"BtnPrimera"_s, [this] { setCurrentPage(0); });
    // Previous and next may ask for a page past either end; setCurrentPage clamps the number, so
    // "<" on the first page does nothing.
    button(u"<"_s, u"BtnAnterior"_s, [this] { setCurrentPage(m_page - 1); });
    m_pageLabel = new QLabel(this);
    bar->addWidget(m_pageLabel);
    button(u">"_s, u"BtnSiguiente"_s, [this] { setCurrentPage(m_page + 1); });
    button(u">|"_s, u"BtnUltima"_s, [this] { setCurrentPage(pageCount() - 1); });
    bar->addSpacing(12);
    // Either zoom button stops fitting to the width for good, so later resizes keep the user's
    // zoom; each press scales by 1.25 within setZoom's bounds.
    button(u"-"_s, u"BtnAlejar"_s, [this] {
        m_fitWidth = false;
        setZoom(m_zoom / 1.25);
    });
    button(u"+"_s, u"BtnAcercar"_s, [this] {
        m_fitWidth = false;
        setZoom(m_zoom * 1.25);
    });
    bar->addStretch();
    layout->addLayout(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_image = new QLabel(m_scroll);
    m_image->setObjectName(u"PaginaPrevia"_s);
    m_scroll->setWidget(m_image);
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll, 1);
    resize(900, 700);
}

// The button is hidden only for NoButton, and it is enabled only when editing is Allowed and there
// is at least one page; on an empty report with Allowed it shows but stays disabled.
void ReportPreview::setPageEditing(PageEditing editing) {
    m_editing = editing;
    m_edit->setVisible(editing != PageEditing::NoButton);
    m_edit->setEnabled(editing == PageEditing::Allowed && pageCount() > 0);
}

// The editor works on a copy of the current page. Only an accepted editor that reports changes has
// its page written back into m_report, which printing and export then use, and only then is the
// page redrawn.
bool ReportPreview::editCurrentPage() {
    if (m_editing != PageEditing::Allowed || pageCount() == 0)
        return false;
    // "[*]" is where Qt places the modified mark in a window title.
    const QString caption = u"Editar página "_s + QString::number(m_page + 1) +
                            (m_title.isEmpty() ? QString() : u" - "_s + m_title) + u"[*]"_s;
    PageEditorWindow editor(m_report.pages[m_page], caption, window());
    if (editor.exec() != QDialog::Accepted || !editor.isModified())
        return false;
    m_report.pages[m_page] = editor.page();
    render();
    return true;
}

// The room is taken only on the first show, so a size the user sets later is kept when the widget
// is shown again.
void ReportPreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        takeTheRoomGiven();
    }
}

// Only viewport resizes that happen while fitting to width refit the zoom; the event is then
// passed on to the base class.
bool ReportPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_fitWidth)
        fitPageWidth();
    return QWidget::eventFilter(watched, event);
}

// A child window of the main window's area fills the area; a window of its own
// fills the screen.
void ReportPreview::takeTheRoomGiven() {
    // A sub window that has no area keeps its geometry.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (QMdiArea* area = sub->mdiArea())
            sub->setGeometry(area->viewport()->rect());
    } else if (isWindow()) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

// Example: a 1000 px viewport leaves room = 1000 - 16 = 984 px, minus the scroll bar's width when
// the bar is hidden. For a 794 px page that gives more than 1, so the zoom is capped at 1.0.
void ReportPreview::fitPageWidth() {
    if (pageCount() == 0)
        return;
    const double pageWidth = m_report.pages[m_page].size.width() / kMmPerInch * kScreenDpi;
    if (pageWidth <= 0)
        return;
    int room = m_scroll->viewport()->width() - 2 * kPageMargin;
    // A page taller than the window brings the vertical scroll bar, which takes its
    // width from the viewport.
    if (!m_scroll->verticalScrollBar()->isVisible())
        room -= m_scroll->verticalScrollBar()->sizeHint().width();
    const double zoom = qBound(0.25, room / pageWidth, 1.0);
    // A zoom that would barely change is skipped, so a resize that leaves the zoom the same does
    // not redraw the page.
    if (qAbs(zoom - m_zoom) > 0.001)
        setZoom(zoom);
}

// With no pages the label reads "Página 0 de 0" rather than numbering a page 1.
QString ReportPreview::pageText() const {
    return u"Página "_s + QString::number(pageCount() ? m_page + 1 : 0) + u" de "_s +
           QString::number(pageCount());
}

// The page is clamped to the existing pages, or to 0 when there are none; an unchanged page
// neither redraws nor emits pageChanged.
void ReportPreview::setCurrentPage(int page) {
    page = qBound(0, page, qMax(0, pageCount() - 1));
    if (page == m_page)
        return;
    m_page = page;
    render();
    Q_EMIT pageChanged(m_page);
}

void ReportPreview::setZoom(double zoom) {
    // The zoom stays between 25 % and 600 %; the fit-to-width zoom is capped lower, at 100 %.
    m_zoom = qBound(0.25, zoom, 6.0);
    render();
}

// Keeps the page label current even when there are no pages to draw.
void ReportPreview::render() {
    m_pageLabel->setText(pageText());
    if (pageCount() == 0) {
        m_image->clear();
        // An empty report leaves a 1x1 label, so there is nothing to scroll.
        m_image->resize(1, 1);
        return;
    }
    // The image is drawn at kScreenDpi times the zoom times the device pixel ratio, while the
    // label is sized in logical pixels. On a ratio-2 screen at zoom 1, the page is drawn at 192
    // dpi but takes the room of a 96 dpi page.
    const double ratio = devicePixelRatioF();
    QImage img = m_report.pageImage(m_page, kScreenDpi * m_zoom * ratio);
    img.setDevicePixelRatio(ratio);
    m_image->setPixmap(QPixmap::fromImage(img));
    m_image->resize(img.size() / ratio);
}

// An empty path means the chooser was cancelled; a failed write shows the message writePdf
// returned.
void ReportPreview::exportPdf() {
    QString path =
        vt::ui::dialogs().saveFile(this, u"Exportar a PDF"_s, QDir::homePath(), u"Archivos PDF (*.pdf)"_s);
    if (path.isEmpty())
        return;
    // The file chooser does not add the extension the filter names.
    if (!path.endsWith(u".pdf"_s, Qt::CaseInsensitive))
        path += u".pdf"_s;
    QString error;
    if (!m_report.writePdf(path, &error))
        vt::ui::dialogs().error(this, error);
}

// The preview is a child of the dialog on the stack, so it is deleted when this function returns
// after exec() ends.
void showPreview(const Report& report, QWidget* parent) {
    QDialog dialog(parent);
    auto* preview = new ReportPreview(report, &dialog);
    dialog.setWindowTitle(preview->windowTitle());
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(preview);
    dialog.resize(preview->size());
    // Filling the screen, so a whole page width shows.
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}

} // namespace vt::report::ui

namespace vt::report::ui {

namespace {
// Page count above which prepareReport asks before laying out; one value for the whole program.
int g_longReportPages = 300;
}

int longReportPages() {
    return g_longReportPages;
}

void setLongReportPages(int pages) {
    // Negative values become 0, so every report with at least one page to lay out then asks first.
    g_longReportPages = qMax(0, pages);
}

// The count is written with the digit grouping of Mexican Spanish.
QString longReportQuestion(int pages) {
    return QStringLiteral(
               "El reporte tendrá unas %1 páginas y puede tardar en prepararse. ¿Deseas continuar?")
        .arg(QLocale(QLocale::Spanish, QLocale::Mexico).toString(pages));
}

bool prepareReport(Report& report, QWidget* parent) {
    const int pages = report.pagesToLayOut();
    // A report at exactly the threshold is laid out without asking; only more pages trigger the
    // question.
    if (pages > g_longReportPages && !vt::ui::dialogs().question(parent, longReportQuestion(pages)))
        return false;
    report.prepare();
    return true;
}

} // namespace vt::report::ui
