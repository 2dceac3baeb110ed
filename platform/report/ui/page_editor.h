#pragma once

#include "platform/report/prepared.h"
#include "platform/report/template.h"

#include <QDialog>

namespace vt::report::ui {

class DesignDocument;
class DesignScene;
class DesignView;
class PropertyPanel;

// A prepared page as the designer's document: one band the size of the page
// (no margins), holding every object of the page in painting order. Each
// object's name is its index on the page ("#3"), so the edits can be laid back
// onto the objects they came from.
Template pageAsTemplate(const PreparedPage& page);
// The page with the edits of `edited` (a template made by pageAsTemplate):
// objects moved, resized, deleted, their texts and looks changed.
PreparedPage editedPage(const PreparedPage& page, const Template& edited);

// Edits one prepared page on the designer's canvas: select, move and resize
// with the mouse or the arrow keys, change a text and its look in the panel,
// delete, undo and redo. "Aceptar" keeps the changes (page()), "Cancelar"
// leaves the page as it was; closing with changes asks whether to keep them.
class PageEditorWindow : public QDialog {
    Q_OBJECT
public:
    PageEditorWindow(const PreparedPage& page, const QString& title, QWidget* parent = nullptr);
    ~PageEditorWindow() override;

    // The page as edited so far.
    PreparedPage page() const;
    bool isModified() const;

    DesignDocument* document() const { return m_doc; }
    DesignScene* scene() const { return m_scene; }
    DesignView* view() const { return m_view; }
    PropertyPanel* properties() const { return m_props; }

protected:
    void done(int result) override;

private:
    void selectionChanged();

    PreparedPage m_page;
    DesignDocument* m_doc;
    DesignScene* m_scene;
    DesignView* m_view;
    PropertyPanel* m_props;
    bool m_decided = false;
};

} // namespace vt::report::ui
