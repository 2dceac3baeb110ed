#pragma once

#include "platform/report/template.h"

#include <QList>
#include <QObject>
#include <QUndoStack>

#include <functional>

namespace vt::report::ui {

// Where a band sits: its index among the template's bands, then among the
// bands nested in that one, and so on.
using BandPath = QList<int>;

// One thing the designer can select: the page (empty band), a band (object -1)
// or an object of a band.
struct DesignRef {
    BandPath band;
    int object = -1;

    bool isPage() const { return band.isEmpty(); }
    bool isBand() const { return !band.isEmpty() && object < 0; }
    bool isObject() const { return !band.isEmpty() && object >= 0; }
    bool operator==(const DesignRef&) const = default;
};

// The template being designed, changed only through undoable steps.
class DesignDocument : public QObject {
    Q_OBJECT
public:
    explicit DesignDocument(Template layout, QObject* parent = nullptr);

    const Template& layout() const { return m_layout; }
    QUndoStack* undoStack() { return &m_undo; }

    // Applies `edit` to a copy of the template as one undoable step named `text`.
    // Consecutive steps with the same non-empty `mergeKey` become one (typing,
    // arrow-key moves). Returns false, changing nothing, when `edit` returns false.
    bool change(const QString& text, const std::function<bool(Template&)>& edit,
                const QString& mergeKey = {});

    bool isModified() const { return !m_undo.isClean(); }
    void markSaved() { m_undo.setClean(); }

    static Band* band(Template& t, const BandPath& path);
    static const Band* band(const Template& t, const BandPath& path);
    const Band* band(const BandPath& path) const { return band(m_layout, path); }
    const ReportObject* object(const DesignRef& ref) const;

    // Every band in the order the designer stacks them: as they print, a data
    // band's headers and group headers above it, its details and footers below.
    QList<BandPath> bandsInOrder() const;
    // The data band a new header, footer or detail goes into: `path` itself or the
    // nearest data band holding it; empty when there is none.
    BandPath dataBandFor(const BandPath& path) const;
    // A name not used by any band or object, made of `base` and a number.
    QString uniqueName(const QString& base) const;

    // Adds a band of `type`: data bands and the other top-level kinds in their
    // printing place, headers and footers inside the data band `owner`. Returns where it went (empty when it
    // cannot go).
    BandPath addBand(BandType type, const BandPath& owner);

Q_SIGNALS:
    // The template changed (an edit, undo or redo).
    void changed();

private:
    friend class SnapshotCommand;
    void setLayout(const Template& t);

    Template m_layout;
    QUndoStack m_undo;
};

// The band types a user can add, in printing order, with their Spanish names.
QList<BandType> addableBandTypes();
QString bandTypeCaption(BandType t);
// True for the kinds that live inside a data band.
bool isNestedBandType(BandType t);

} // namespace vt::report::ui
