#pragma once

#include "platform/report/report.h"
#include "platform/report/ui/design_document.h"

#include <QDialog>
#include <QObject>

#include <functional>

class QAbstractButton;
class QAction;
class QToolBar;
class QTreeWidget;

namespace vt::report::ui {

class DesignScene;
class DesignView;
class PropertyPanel;
class ReportDesigner;

// The module whose holders may change the templates from the screens' design buttons.
inline constexpr int kDesignModule = 84;

// The design window: the page with its bands at true scale and rulers, the
// datasets of the screen that loaded the template (fields drag onto a band),
// the properties of what is selected, undo and redo, and a preview with the
// screen's data. "Guardar" and "Guardar como" both go to the designer's save.
// The datasets it lists are columns only; `fillForPreview`, when given, hands
// a copy of the report the screen's rows for "Vista previa".
class DesignerWindow : public QDialog {
    Q_OBJECT
public:
    DesignerWindow(Report& report, ReportDesigner* designer, QWidget* parent = nullptr,
                   std::function<void(Report&)> fillForPreview = {});
    ~DesignerWindow() override;

    DesignDocument* document() const { return m_doc; }
    DesignScene* scene() const { return m_scene; }
    DesignView* view() const { return m_view; }
    PropertyPanel* properties() const { return m_props; }
    QTreeWidget* datasetTree() const { return m_fields; }

    // Saves through the designer; true when written.
    bool save(bool saveAs);
    // Adds an object of `kind` to the selected band (or the band of the selected
    // object); false when the template has no band yet.
    bool addObject(ObjectKind kind, const QString& text = {});
    void showPreview();

protected:
    void done(int result) override;

private:
    void buildToolBar(QToolBar* bar);
    void fillDatasets();
    void selectionChanged();
    void updateCaption();
    BandPath currentBand() const;

    Report& m_report;
    ReportDesigner* m_designer;
    DesignDocument* m_doc;
    DesignScene* m_scene;
    DesignView* m_view;
    PropertyPanel* m_props;
    QTreeWidget* m_fields;
    QStringList m_datasetNames;
    std::function<void(Report&)> m_fillForPreview;
};

// The program's report designer, owned by the main window (frxDesigner1): it
// serves the design windows of every screen and writes what they save.
class ReportDesigner : public QObject {
    Q_OBJECT
public:
    // The first designer made becomes the program's one (instance()).
    explicit ReportDesigner(QObject* parent = nullptr);
    ~ReportDesigner() override;
    static ReportDesigner* instance();

    // Opens the design window on the report, modally, and returns when it is
    // closed. `fillForPreview` gives the screen's rows to the window's preview.
    virtual void design(Report& report, QWidget* parent, std::function<void(Report&)> fillForPreview = {});

    // The save of the design window (frxDesigner1SaveReport): the template goes
    // over the file the report was loaded from, whether "Guardar" or "Guardar
    // como" was chosen; no file is asked for. A report without a file name, or
    // a file that cannot be written, shows the error and leaves the disk as it
    // was; returns whether the template was written.
    bool saveReport(Report& report, bool saveAs, QWidget* parent);
};

// Opens the program's designer on the report (a designer of its own when the
// main window has none, as in tests and tools).
void designReport(Report& report, QWidget* parent, std::function<void(Report&)> fillForPreview = {});

// What every design button does: loads the template at `templatePath`, lets
// `addDatasets` hand it the screen's datasets and variables while only their
// columns are read (vt::db::ColumnsOnly: the designer lists every field of every
// dataset, whatever period or choice the screen holds, and reads no row), and
// opens the designer on it; its preview calls `addDatasets` again for the rows.
void designTemplate(const QString& templatePath, const std::function<void(Report&)>& addDatasets,
                    QWidget* parent);

// The property setUpDesignButton() sets on the buttons it serves.
inline constexpr char kDesignButtonProperty[] = "vtDesignButton";

// A screen's design button ("Modificar Reporte" and the like): enabled only when
// `allowed` (the screen's test of kDesignModule, or true where no module guards
// it); a click loads the template from `templatePath()`, lets `addDatasets` hand
// it the screen's datasets and variables, and opens the designer on it
// (designTemplate()).
void setUpDesignButton(QAbstractButton* button, bool allowed, std::function<QString()> templatePath,
                       std::function<void(Report&)> addDatasets = {});

} // namespace vt::report::ui
