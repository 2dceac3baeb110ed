#pragma once

#include "platform/report/ui/design_document.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QFormLayout;
class QLabel;

namespace vt::report::ui {

// The properties of what is selected (an object, a band or the page), each
// edit an undoable step of the document. Lengths are in millimetres.
class PropertyPanel : public QWidget {
    Q_OBJECT
public:
    explicit PropertyPanel(DesignDocument* doc, QWidget* parent = nullptr);

    // Shows the editors of `ref`; the data band's dataset is chosen from `datasets`.
    void setTarget(const DesignRef& ref, const QStringList& datasets);
    const DesignRef& target() const { return m_ref; }
    // Shows the document's current values in the editors already there.
    void refresh();
    // Editing a prepared page: an object's printed text, place and look only; no
    // names, formats, data fields, bands or page.
    void setPreparedPage(bool on) { m_prepared = on; }

private:
    template <class O> O* owner(const Template& t) const;
    template <class O>
    void addDouble(const QString& key, const QString& label, double O::*m, double min, double max,
                   const QString& special = {});
    template <class O>
    void addInt(const QString& key, const QString& label, int O::*m, int min, int max,
                const QString& special = {});
    template <class O> void addBool(const QString& key, const QString& label, bool O::*m);
    template <class O>
    void addString(const QString& key, const QString& label, QString O::*m, const QStringList& choices = {},
                   bool multiline = false);
    template <class O, class E>
    void addChoice(const QString& key, const QString& label, E O::*m,
                   const QList<std::pair<E, QString>>& items);
    void addFrame();
    void commit(const QString& key, const QString& label, const std::function<bool(Template&)>& set);
    void addObjectRows(const ReportObject& o);
    void addBandRows(const Band& b, const QStringList& datasets);
    void addPageRows();

    DesignDocument* m_doc;
    DesignRef m_ref;
    bool m_prepared = false;
    QLabel* m_title;
    QWidget* m_body = nullptr;
    QFormLayout* m_form = nullptr;
    QList<std::function<void()>> m_refresh;
};

} // namespace vt::report::ui
