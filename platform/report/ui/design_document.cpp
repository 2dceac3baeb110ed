/*
 * Keeps the template under design and turns every edit into a whole-template snapshot on a Qt undo
 * stack. change copies the template, lets the caller edit the copy and, when the copy differs,
 * pushes a SnapshotCommand whose redo installs it; undo and redo both go through setLayout, which
 * emits changed. Band paths are resolved by walking the nested band lists, and bandsInOrder
 * flattens the tree into the top-to-bottom order the canvas stacks bands in. addBand chooses a
 * name, height and place for a new band and adds it through change.
 */
#include "platform/report/ui/design_document.h"

#include <QSet>
#include <QUndoCommand>

using namespace Qt::StringLiterals;

namespace vt::report::ui {

// Undo step holding the whole template from before and after the edit, so undo and redo just swap
// the complete layout in.
class SnapshotCommand : public QUndoCommand {
public:
    SnapshotCommand(DesignDocument* doc, const QString& text, Template before, Template after,
                    const QString& mergeKey)
        : QUndoCommand(text)
        , m_doc(doc)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_key(mergeKey) {}

    void undo() override { m_doc->setLayout(m_before); }
    void redo() override { m_doc->setLayout(m_after); }
    // Qt merges only commands with equal non-negative ids, so -1 keeps unkeyed steps apart; all
    // keyed steps share id 1, and mergeWith then compares the keys.
    int id() const override { return m_key.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* o = static_cast<const SnapshotCommand*>(other);
        if (o->m_key != m_key)
            return false;
        // Keeps this step's m_before and takes the newer after-state, so three arrow-key nudges
        // under one key undo in one go back to the place before the first nudge.
        m_after = o->m_after;
        return true;
    }

private:
    DesignDocument* m_doc;
    Template m_before;
    Template m_after;
    QString m_key;
};

DesignDocument::DesignDocument(Template layout, QObject* parent)
    : QObject(parent)
    , m_layout(std::move(layout)) {}

void DesignDocument::setLayout(const Template& t) {
    m_layout = t;
    Q_EMIT changed();
}

bool DesignDocument::change(const QString& text, const std::function<bool(Template&)>& edit,
                            const QString& mergeKey) {
    // The edit works on a copy, so a rejected or no-op edit leaves both m_layout and the undo
    // stack untouched.
    Template after = m_layout;
    if (!edit(after) || after == m_layout)
        return false;
    // QUndoStack::push calls redo() at once, and that is what installs the copy and emits changed;
    // the current layout becomes the step's before-state.
    m_undo.push(new SnapshotCommand(this, text, m_layout, std::move(after), mergeKey));
    return true;
}

Band* DesignDocument::band(Template& t, const BandPath& path) {
    // Each index picks from the current list and then descends into that band's children; an empty
    // path returns nullptr, as does any index out of range, e.g. {1, 5} when band 1 has two
    // children.
    QList<Band>* list = &t.bands;
    Band* b = nullptr;
    for (int i : path) {
        if (i < 0 || i >= list->size())
            return nullptr;
        b = &(*list)[i];
        list = &b->bands;
    }
    return b;
}

const Band* DesignDocument::band(const Template& t, const BandPath& path) {
    // Reuses the mutable walk; nothing is written through the pointer, which is handed back as
    // const.
    return band(const_cast<Template&>(t), path);
}

const ReportObject* DesignDocument::object(const DesignRef& ref) const {
    const Band* b = band(ref.band);
    if (!b || ref.object < 0 || ref.object >= b->objects.size())
        return nullptr;
    return &b->objects[ref.object];
}

namespace {

// Appends paths in stacking order. A data band with children is bracketed: its data and group
// headers in list order, the band itself, its nested data bands stacked recursively, its group
// footers last to first, then its data footers. E.g. data band {2} with children DataHeader,
// GroupHeader, Data, GroupFooter gives {2,0}, {2,1}, {2}, {2,2}, {2,3}.
void stack(const QList<Band>& bands, const BandPath& parent, QList<BandPath>& out) {
    for (int i = 0; i < bands.size(); ++i) {
        const BandPath p = parent + BandPath{i};
        const Band& b = bands[i];
        if (isNestedBandType(b.type) && b.type != BandType::Data)
            continue; // placed around their data band below
        if (b.type != BandType::Data || b.bands.isEmpty()) {
            out.append(p);
            continue;
        }
        const QList<Band>& inner = b.bands;
        for (int j = 0; j < inner.size(); ++j)
            if (inner[j].type == BandType::DataHeader || inner[j].type == BandType::GroupHeader)
                out.append(p + BandPath{j});
        out.append(p);
        for (int j = 0; j < inner.size(); ++j)
            if (inner[j].type == BandType::Data) {
                QList<BandPath> sub;
                // Recursing on a one-element list applies the same bracketing to the nested data
                // band and its own children.
                stack({inner[j]}, p, sub);
                for (BandPath s : sub) {
                    s[p.size()] = j; // stack() numbered the one band 0
                    out.append(s);
                }
            }
        for (int j = inner.size() - 1; j >= 0; --j) // group footers close inner groups first
            if (inner[j].type == BandType::GroupFooter)
                out.append(p + BandPath{j});
        for (int j = 0; j < inner.size(); ++j)
            if (inner[j].type == BandType::DataFooter)
                out.append(p + BandPath{j});
    }
}

void collectNames(const QList<Band>& bands, QSet<QString>& names) {
    for (const Band& b : bands) {
        // Names are stored case-folded, so uniqueName treats "Total1" and "total1" as the same
        // name.
        names.insert(b.name.toCaseFolded());
        for (const ReportObject& o : b.objects)
            names.insert(o.name.toCaseFolded());
        collectNames(b.bands, names);
    }
}

} // namespace

QList<BandPath> DesignDocument::bandsInOrder() const {
    QList<BandPath> out;
    stack(m_layout.bands, {}, out);
    return out;
}

// Walks up one level at a time: for a header at {2,0} under data band {2} it returns {2}; when
// neither the path nor any ancestor is a data band it returns empty.
BandPath DesignDocument::dataBandFor(const BandPath& path) const {
    BandPath p = path;
    while (!p.isEmpty()) {
        const Band* b = band(p);
        if (b && b->type == BandType::Data)
            return p;
        p.removeLast();
    }
    return {};
}

QString DesignDocument::uniqueName(const QString& base) const {
    QSet<QString> names;
    collectNames(m_layout.bands, names);
    // Counts up from 1 and returns the first free name, e.g. with "Box1" and "box2" in use it
    // returns "Box3"; the loop ends because the set of used names is finite.
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!names.contains(name.toCaseFolded()))
            return name;
    }
}

BandPath DesignDocument::addBand(BandType type, const BandPath& owner) {
    Band nb;
    nb.type = type;
    nb.height = type == BandType::Data ? 5 : 10;
    nb.name = uniqueName(bandTypeName(type).left(1).toUpper() + bandTypeName(type).mid(1));
    BandPath where;
    // Headers and footers have to go at the end of the children of a data band found from owner;
    // data bands and every other kind go at top level.
    if (isNestedBandType(type) && type != BandType::Data) {
        const BandPath data = dataBandFor(owner);
        if (data.isEmpty())
            return {};
        if (type == BandType::GroupFooter) {
            // Closes the last group header that no footer closes yet.
            const Band* d = band(data);
            QSet<QString> closed;
            for (const Band& b : d->bands)
                if (b.type == BandType::GroupFooter)
                    closed.insert(b.group);
            // Each unclosed header overwrites the group, so the last one in list order wins; when
            // every header is already closed, the footer's group stays empty.
            for (const Band& b : d->bands)
                if (b.type == BandType::GroupHeader && !closed.contains(b.name))
                    nb.group = b.name;
        }
        where = data;
        where.append(int(band(data)->bands.size()));
    } else {
        // After the last top-level band that prints before or with this kind.
        int at = 0;
        // Compares the enum values of BandType, so the new band lands after the last top-level
        // band whose type is not greater, which puts it after existing bands of the same kind.
        for (int i = 0; i < m_layout.bands.size(); ++i)
            if (int(m_layout.bands[i].type) <= int(type))
                at = i + 1;
        where = {at};
    }
    // For a nested band, the last index of where equals the data band's child count, so appending
    // puts the band exactly at the returned path.
    const bool ok = change(u"Agregar banda"_s, [&](Template& t) {
        if (where.size() == 1) {
            t.bands.insert(where[0], nb);
        } else {
            Band* d = band(t, where.first(where.size() - 1));
            d->bands.append(nb);
        }
        return true;
    });
    // An empty path means change pushed nothing.
    return ok ? where : BandPath{};
}

QList<BandType> addableBandTypes() {
    return {BandType::ReportTitle, BandType::PageHeader, BandType::DataHeader,
            BandType::GroupHeader, BandType::Data,       BandType::GroupFooter,
            BandType::DataFooter,  BandType::PageFooter, BandType::Summary};
}

QString bandTypeCaption(BandType t) {
    switch (t) {
    case BandType::ReportTitle:
        return u"Título del reporte"_s;
    case BandType::PageHeader:
        return u"Encabezado de página"_s;
    case BandType::DataHeader:
        return u"Encabezado de datos"_s;
    case BandType::GroupHeader:
        return u"Encabezado de grupo"_s;
    case BandType::Data:
        return u"Datos"_s;
    case BandType::GroupFooter:
        return u"Pie de grupo"_s;
    case BandType::DataFooter:
        return u"Pie de datos"_s;
    case BandType::PageFooter:
        return u"Pie de página"_s;
    case BandType::Summary:
        return u"Resumen"_s;
    }
    // A value the switch does not name gets an empty caption.
    return {};
}

bool isNestedBandType(BandType t) {
    return t == BandType::DataHeader || t == BandType::GroupHeader || t == BandType::GroupFooter ||
           t == BandType::DataFooter || t == BandType::Data;
}

} // namespace vt::report::ui
