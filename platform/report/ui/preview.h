#pragma once

#include "platform/report/report.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class QToolButton;

namespace vt::report::ui {

// The preview of a prepared report: one page at a time, with paging, zoom,
// printing (print dialog), PDF export and, where the report allows it, editing
// of the pages ("Editar": the current page on the designer's canvas); printing
// and export use the pages as edited. A plain widget: put it in a QMdiArea
// as a child window, or show it modally with showPreview(). It opens taking the
// room it is given (the whole area of the main window, or the screen) at the zoom
// that shows a whole page width (100 % at most), until the user zooms; closing it
// brings back the window that was in front when it opened.
class ReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreview(const Report& report, QWidget* parent = nullptr);
    ReportPreview(const PreparedReport& report, const QString& title, const QString& printerName,
                  QWidget* parent = nullptr);
    ~ReportPreview() override; // the pages let go, and the memory they held given back

    // The pages as shown, printed and exported (with the user's edits).
    const PreparedReport& prepared() const { return m_report; }
    void setPageEditing(PageEditing editing);
    PageEditing pageEditing() const { return m_editing; }
    // Opens the current page in the page editor; true when the page was changed.
    bool editCurrentPage();

    int pageCount() const { return int(m_report.pages.size()); }
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // What the page label shows ("Página 1 de 3").
    QString pageText() const;

Q_SIGNALS:
    void pageChanged(int page);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(const QString& title);
    void takeTheRoomGiven();
    void fitPageWidth();
    void render();
    void exportPdf();

    PreparedReport m_report;
    QString m_title;
    QString m_printer;
    PageEditing m_editing = PageEditing::Allowed;
    QToolButton* m_edit = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
    bool m_fitWidth = true;
    bool m_shown = false;
    QLabel* m_image = nullptr;
    QLabel* m_pageLabel = nullptr;
    QScrollArea* m_scroll = nullptr;
};

// Shows the report's preview in a modal window and returns when it is closed.
void showPreview(const Report& report, QWidget* parent);

// What a report's preview or print prepares with: Report::prepare(), but a
// report that will lay out more than longReportPages() pages says how many
// first ("El reporte tendrá unas N páginas…") and is laid out only when the user
// answers yes. False, with nothing laid out, when the user declined.
bool prepareReport(Report& report, QWidget* parent);
// The pages laid out without asking (a few hundred: a second or less).
int longReportPages();
void setLongReportPages(int pages);
// The question asked first.
QString longReportQuestion(int pages);

} // namespace vt::report::ui
