/*
 * Builds the property editor for whatever the designer has selected: an object, a band or the
 * page. setTarget throws away the previous form and builds rows through the add helpers, each
 * binding one widget to one member through a member pointer. A widget's change signal commits a
 * one-member edit through DesignDocument::change, keyed by target and property, so a run of edits
 * to one field becomes one undo step. Each helper also registers a refresh closure that reads the
 * value back from the document with the widget's signals blocked.
 */
#include "platform/report/ui/design_properties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <type_traits>

using namespace Qt::StringLiterals;

namespace vt::report::ui {

namespace {

QString kindCaption(ObjectKind k) {
    switch (k) {
    case ObjectKind::Text:
        return u"Texto"_s;
    case ObjectKind::Line:
        return u"Línea"_s;
    case ObjectKind::Box:
        return u"Rectángulo"_s;
    case ObjectKind::Picture:
        return u"Imagen"_s;
    case ObjectKind::Barcode:
        return u"Código de barras"_s;
    case ObjectKind::QrCode:
        return u"Código QR"_s;
    case ObjectKind::PieChart:
        return u"Gráfica de pastel"_s;
    }
    return {};
}

// Encodes band path, object index and a trailing slash, e.g. band {0,2} object 3 gives "0.2/3/"
// and the page gives "/-1/"; commit appends the property key, so merges stay within one field of
// one target.
QString refKey(const DesignRef& r) {
    QStringList parts;
    for (int i : r.band)
        parts << QString::number(i);
    return parts.join(u'.') + u'/' + QString::number(r.object) + u'/';
}

} // namespace

PropertyPanel::PropertyPanel(DesignDocument* doc, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc) {
    // The title stays at index 0 with the stretch after it; setTarget inserts each new form body
    // at index 1, between the two.
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(u"PropTitulo"_s);
    QFont f = m_title->font();
    f.setBold(true);
    m_title->setFont(f);
    layout->addWidget(m_title);
    layout->addStretch();
    setMinimumWidth(280);
}

// Takes the template as const so refresh closures can read m_doc->layout() and commit lambdas can
// write into change's copy through the same code; yields nullptr when the band or object index in
// m_ref no longer exists.
template <class O> O* PropertyPanel::owner(const Template& ct) const {
    Template& t = const_cast<Template&>(ct);
    if constexpr (std::is_same_v<O, Template>) {
        return &t;
    } else if constexpr (std::is_same_v<O, Page>) {
        return &t.page;
    } else if constexpr (std::is_same_v<O, Band>) {
        return DesignDocument::band(t, m_ref.band);
    } else {
        Band* b = DesignDocument::band(t, m_ref.band);
        return b && m_ref.object >= 0 && m_ref.object < b->objects.size() ? &b->objects[m_ref.object]
                                                                          : nullptr;
    }
}

void PropertyPanel::commit(const QString& key, const QString& label,
                           const std::function<bool(Template&)>& set) {
    // The undo text reads e.g. "Cambiar alto"; the merge key joins the target with the property
    // key.
    m_doc->change(u"Cambiar "_s + label.toLower(), set, refKey(m_ref) + key);
}

template <class O>
void PropertyPanel::addDouble(const QString& key, const QString& label, double O::*m, double min, double max,
                              const QString& special) {
    auto* box = new QDoubleSpinBox(m_body);
    box->setObjectName(u"Prop"_s + key);
    box->setRange(min, max);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setSpecialValueText(special);
    // With keyboard tracking, every keystroke emits valueChanged and commits; the shared merge key
    // folds those commits into one undo step.
    box->setKeyboardTracking(true);
    m_form->addRow(label, box);
    connect(box, &QDoubleSpinBox::valueChanged, this, [this, key, label, m](double v) {
        // Returning false when the target is gone makes change push nothing.
        commit(key, label, [this, m, v](Template& t) {
            O* o = owner<O>(t);
            if (o)
                o->*m = v;
            return o != nullptr;
        });
    });
    m_refresh.append([this, box, m] {
        // Writes back only on a real difference and with signals blocked, so loading a value
        // neither commits an edit nor resets the widget while the user is typing.
        if (const O* o = owner<O>(m_doc->layout()); o && box->value() != o->*m) {
            const QSignalBlocker b(box);
            box->setValue(o->*m);
        }
    });
}

template <class O>
void PropertyPanel::addInt(const QString& key, const QString& label, int O::*m, int min, int max,
                           const QString& special) {
    auto* box = new QSpinBox(m_body);
    box->setObjectName(u"Prop"_s + key);
    box->setRange(min, max);
    // The special text shows while the box sits at its minimum, e.g. a row limit of 0 reads
    // "todas".
    box->setSpecialValueText(special);
    m_form->addRow(label, box);
    connect(box, &QSpinBox::valueChanged, this, [this, key, label, m](int v) {
        commit(key, label, [this, m, v](Template& t) {
            O* o = owner<O>(t);
            if (o)
                o->*m = v;
            return o != nullptr;
        });
    });
    m_refresh.append([this, box, m] {
        if (const O* o = owner<O>(m_doc->layout()); o && box->value() != o->*m) {
            const QSignalBlocker b(box);
            box->setValue(o->*m);
        }
    });
}

template <class O> void PropertyPanel::addBool(const QString& key, const QString& label, bool O::*m) {
    // The label goes on the checkbox itself, so the form row gets an empty label.
    auto* box = new QCheckBox(label, m_body);
    box->setObjectName(u"Prop"_s + key);
    m_form->addRow(QString(), box);
    connect(box, &QCheckBox::toggled, this, [this, key, label, m](bool v) {
        commit(key, label, [this, m, v](Template& t) {
            O* o = owner<O>(t);
            if (o)
                o->*m = v;
            return o != nullptr;
        });
    });
    m_refresh.append([this, box, m] {
        if (const O* o = owner<O>(m_doc->layout()); o && box->isChecked() != o->*m) {
            const QSignalBlocker b(box);
            box->setChecked(o->*m);
        }
    });
}

template <class O>
void PropertyPanel::addString(const QString& key, const QString& label, QString O::*m,
                              const QStringList& choices, bool multiline) {
    auto set = [this, key, label, m](const QString& v) {
        commit(key, label, [this, m, v](Template& t) {
            O* o = owner<O>(t);
            if (o)
                o->*m = v;
            return o != nullptr;
        });
    };
    if (multiline) {
        auto* edit = new QPlainTextEdit(m_body);
        edit->setObjectName(u"Prop"_s + key);
        edit->setTabChangesFocus(true);
        edit->setFixedHeight(70);
        m_form->addRow(label, edit);
        // Commits on every text change; the shared key merges them into the same undo step.
        connect(edit, &QPlainTextEdit::textChanged, this, [edit, set] { set(edit->toPlainText()); });
        m_refresh.append([this, edit, m] {
            if (const O* o = owner<O>(m_doc->layout()); o && edit->toPlainText() != o->*m) {
                const QSignalBlocker b(edit);
                edit->setPlainText(o->*m);
            }
        });
    } else if (!choices.isEmpty()) {
        auto* combo = new QComboBox(m_body);
        combo->setObjectName(u"Prop"_s + key);
        // Editable so values outside the choices can be typed; currentTextChanged commits both
        // picks and typing.
        combo->setEditable(true);
        combo->addItems(choices);
        m_form->addRow(label, combo);
        connect(combo, &QComboBox::currentTextChanged, this, set);
        m_refresh.append([this, combo, m] {
            if (const O* o = owner<O>(m_doc->layout()); o && combo->currentText() != o->*m) {
                const QSignalBlocker b(combo);
                combo->setCurrentText(o->*m);
            }
        });
    } else {
        auto* edit = new QLineEdit(m_body);
        edit->setObjectName(u"Prop"_s + key);
        m_form->addRow(label, edit);
        // textEdited fires only for user edits, not for the setText done by refresh.
        connect(edit, &QLineEdit::textEdited, this, set);
        m_refresh.append([this, edit, m] {
            if (const O* o = owner<O>(m_doc->layout()); o && edit->text() != o->*m) {
                const QSignalBlocker b(edit);
                edit->setText(o->*m);
            }
        });
    }
}

template <class O, class E>
void PropertyPanel::addChoice(const QString& key, const QString& label, E O::*m,
                              const QList<std::pair<E, QString>>& items) {
    auto* combo = new QComboBox(m_body);
    combo->setObjectName(u"Prop"_s + key);
    // Each item stores the enum as an int, and changes read it back through currentData rather
    // than from the row index.
    for (const auto& [value, text] : items)
        combo->addItem(text, int(value));
    m_form->addRow(label, combo);
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, key, label, m](int) {
        const E v = E(combo->currentData().toInt());
        commit(key, label, [this, m, v](Template& t) {
            O* o = owner<O>(t);
            if (o)
                o->*m = v;
            return o != nullptr;
        });
    });
    m_refresh.append([this, combo, m] {
        if (const O* o = owner<O>(m_doc->layout())) {
            const QSignalBlocker b(combo);
            // Sets the index every time under a blocker; a value missing from items makes findData
            // return -1, which leaves the combo with no current item.
            combo->setCurrentIndex(combo->findData(int(o->*m)));
        }
    });
}

void PropertyPanel::addFrame() {
    auto* row = new QWidget(m_body);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    const QList<std::pair<QChar, QString>> sides{
        {u'l', u"Izquierda"_s}, {u't', u"Arriba"_s}, {u'r', u"Derecha"_s}, {u'b', u"Abajo"_s}};
    QList<std::pair<QChar, QCheckBox*>> boxes;
    for (const auto& [c, text] : sides) {
        auto* box = new QCheckBox(text, row);
        box->setObjectName(u"PropMarco"_s + c);
        // Two per row in the order of sides: left and top on the first row, right and bottom on
        // the second.
        grid->addWidget(box, int(boxes.size()) / 2, int(boxes.size()) % 2);
        boxes.append({c, box});
    }
    m_form->addRow(u"Marco"_s, row);
    for (const auto& [c, box] : boxes)
        connect(box, &QCheckBox::toggled, this, [this, boxes] {
            // Rebuilds the whole frame string from every box in l, t, r, b order, e.g. left and
            // bottom checked give "lb", none checked gives an empty string.
            QString frame;
            for (const auto& [side, b] : boxes)
                if (b->isChecked())
                    frame += side;
            commit(u"Marco"_s, u"Marco"_s, [this, frame](Template& t) {
                ReportObject* o = owner<ReportObject>(t);
                if (o)
                    o->frame = frame;
                return o != nullptr;
            });
        });
    m_refresh.append([this, boxes] {
        const ReportObject* o = owner<ReportObject>(m_doc->layout());
        if (!o)
            return;
        // A box with no sides named is framed all round.
        const QString frame = o->kind == ObjectKind::Box && o->frame.isEmpty() ? u"ltrb"_s : o->frame;
        for (const auto& [side, b] : boxes) {
            const QSignalBlocker block(b);
            b->setChecked(frame.contains(side));
        }
    });
}

void PropertyPanel::setTarget(const DesignRef& ref, const QStringList& datasets) {
    m_ref = ref;
    // The closures capture widgets of the old body, so they are dropped before that body is
    // deleted.
    m_refresh.clear();
    delete m_body;
    m_body = new QWidget(this);
    m_form = new QFormLayout(m_body);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Index 1 places the body between the title and the stretch.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_body);

    if (const ReportObject* o = m_doc->object(ref)) {
        // On a prepared page the title shows only the kind, never the object's name.
        const bool named = !m_prepared && !o->name.isEmpty();
        m_title->setText(kindCaption(o->kind) + (named ? u": "_s + o->name : QString()));
        addObjectRows(*o);
    } else if (m_prepared) {
        m_ref = DesignRef{};
        m_title->setText(u"Página"_s); // its size and bands are those it was prepared with
    } else if (const Band* b = ref.isBand() ? m_doc->band(ref.band) : nullptr) {
        m_title->setText(u"Banda: "_s + bandTypeCaption(b->type));
        addBandRows(*b, datasets);
    } else {
        m_ref = DesignRef{};
        m_title->setText(u"Página"_s);
        addPageRows();
    }
    // Fills every new widget from the document; the blockers inside the closures keep this from
    // committing anything.
    refresh();
}

void PropertyPanel::refresh() {
    // Each closure reads its member from the current layout; most touch their widget only when the
    // value differs, while choice combos are always reset.
    for (const auto& r : m_refresh)
        r();
}

void PropertyPanel::addObjectRows(const ReportObject& o) {
    using R = ReportObject;
    const QString mm = u" mm"_s;
    if (m_prepared) {
        // What a prepared page can change: the printed text, the place and the look.
        if (o.kind == ObjectKind::Text)
            addString<R>(u"Texto"_s, u"Texto"_s, &R::text, {}, true);
    } else {
        addString<R>(u"Nombre"_s, u"Nombre"_s, &R::name);
    }
    // On a prepared page the switch gets Line, which has no case here, so every kind's content
    // rows are skipped; only the Text row added above remains.
    switch (m_prepared ? ObjectKind::Line : o.kind) {
    case ObjectKind::Text:
        addString<R>(u"Texto"_s, u"Texto"_s, &R::text, {}, true);
        addString<R>(u"Formato"_s, u"Formato"_s, &R::format,
                     {QString(), u"currency"_s, u"number:0"_s, u"number:2"_s, u"date:dd/MM/yyyy"_s,
                      u"date:dd/MMM/yyyy HH:mm"_s, u"date:dd/MMMM/yyyy"_s});
        break;
    case ObjectKind::Picture:
        addString<R>(u"Archivo"_s, u"Archivo"_s, &R::file);
        addString<R>(u"Texto"_s, u"Campo"_s, &R::text, {}, true);
        break;
    case ObjectKind::Barcode:
    case ObjectKind::QrCode:
        addString<R>(u"Texto"_s, u"Valor"_s, &R::text, {}, true);
        break;
    default:
        break;
    }
    addDouble<R>(u"X"_s, u"Izquierda"_s, &R::x, -1000, 2000);
    addDouble<R>(u"Y"_s, u"Arriba"_s, &R::y, -1000, 2000);
    // Only lines accept a negative width or height; every other kind stops at 0.
    addDouble<R>(u"Ancho"_s, u"Ancho"_s, &R::width, o.kind == ObjectKind::Line ? -2000 : 0, 2000);
    addDouble<R>(u"Alto"_s, u"Alto"_s, &R::height, o.kind == ObjectKind::Line ? -2000 : 0, 2000);
    // The empty first entry lets a text object's font family be left empty.
    const QStringList families = QStringList{QString()} + QFontDatabase::families();
    // Switches on the real kind; on a prepared page the breaks skip the barcode, QR and chart
    // settings, while text, line and box keep their look rows.
    switch (o.kind) {
    case ObjectKind::Text:
        addChoice<R, HAlign>(
            u"Alineacion"_s, u"Alineación"_s, &R::align,
            {{HAlign::Left, u"Izquierda"_s}, {HAlign::Center, u"Centro"_s}, {HAlign::Right, u"Derecha"_s}});
        addChoice<R, VAlign>(
            u"Vertical"_s, u"Vertical"_s, &R::valign,
            {{VAlign::Top, u"Arriba"_s}, {VAlign::Center, u"Centro"_s}, {VAlign::Bottom, u"Abajo"_s}});
        addBool<R>(u"Ajuste"_s, u"Ajustar líneas"_s, &R::wordWrap);
        addString<R>(u"Fuente"_s, u"Fuente"_s, &R::fontFamily, families);
        addDouble<R>(u"Tamano"_s, u"Tamaño (pt)"_s, &R::fontSize, 0, 200, u"el de la página"_s);
        addBool<R>(u"Negrita"_s, u"Negrita"_s, &R::bold);
        addBool<R>(u"Cursiva"_s, u"Cursiva"_s, &R::italic);
        addFrame();
        addDouble<R>(u"Grosor"_s, u"Grosor de línea"_s, &R::lineWidth, 0, 10);
        break;
    case ObjectKind::Line:
        addDouble<R>(u"Grosor"_s, u"Grosor de línea"_s, &R::lineWidth, 0, 10);
        break;
    case ObjectKind::Box:
        addFrame();
        addDouble<R>(u"Grosor"_s, u"Grosor de línea"_s, &R::lineWidth, 0, 10);
        break;
    case ObjectKind::Barcode:
        if (m_prepared)
            break;
        addString<R>(u"Simbologia"_s, u"Simbología"_s, &R::symbology,
                     {u"code128"_s, u"code39"_s, u"ean13"_s, u"upca"_s});
        addBool<R>(u"MostrarTexto"_s, u"Mostrar el valor"_s, &R::showText);
        addDouble<R>(u"Tamano"_s, u"Tamaño (pt)"_s, &R::fontSize, 0, 200, u"el de la página"_s);
        break;
    case ObjectKind::QrCode:
        if (m_prepared)
            break;
        addString<R>(u"Nivel"_s, u"Corrección"_s, &R::level, {u"L"_s, u"M"_s, u"Q"_s, u"H"_s});
        addInt<R>(u"Margen"_s, u"Margen (módulos)"_s, &R::margin, 0, 20);
        break;
    case ObjectKind::PieChart:
        if (m_prepared)
            break;
        addString<R>(u"Dataset"_s, u"Datos"_s, &R::dataset);
        addString<R>(u"Etiqueta"_s, u"Campo de etiqueta"_s, &R::labelField);
        addString<R>(u"Valor"_s, u"Campo de valor"_s, &R::valueField);
        addInt<R>(u"Rebanadas"_s, u"Rebanadas"_s, &R::maxSlices, 1, 100);
        addString<R>(u"Otros"_s, u"Texto de las demás"_s, &R::othersLabel);
        break;
    default:
        break;
    }
}

void PropertyPanel::addBandRows(const Band& b, const QStringList& datasets) {
    using B = Band;
    addString<B>(u"Nombre"_s, u"Nombre"_s, &B::name);
    addDouble<B>(u"Alto"_s, u"Alto"_s, &B::height, 0, 2000);
    addBool<B>(u"Crecer"_s, u"Puede crecer"_s, &B::canGrow);
    switch (b.type) {
    case BandType::Data:
        // The empty first entry lets the dataset be cleared.
        addString<B>(u"Dataset"_s, u"Datos"_s, &B::dataset, QStringList{QString()} + datasets);
        addInt<B>(u"Limite"_s, u"Filas como máximo"_s, &B::rowLimit, 0, 100000, u"todas"_s);
        addBool<B>(u"SiVacia"_s, u"Imprimir sin filas"_s, &B::printIfEmpty);
        // Master and detail fields appear only for a data band nested inside another band, that
        // is, a path longer than one.
        if (m_ref.band.size() > 1) {
            addString<B>(u"Maestro"_s, u"Campo del maestro"_s, &B::masterField);
            addString<B>(u"Detalle"_s, u"Campo del detalle"_s, &B::detailField);
        }
        break;
    case BandType::GroupHeader:
        addString<B>(u"Condicion"_s, u"Condición"_s, &B::condition);
        addBool<B>(u"Repetir"_s, u"Repetir en cada página"_s, &B::repeatOnEveryPage);
        break;
    case BandType::GroupFooter:
        addString<B>(u"Grupo"_s, u"Grupo"_s, &B::group);
        break;
    case BandType::DataHeader:
        addBool<B>(u"Repetir"_s, u"Repetir en cada página"_s, &B::repeatOnEveryPage);
        break;
    default:
        break;
    }
}

void PropertyPanel::addPageRows() {
    using P = Page;
    addString<Template>(u"Reporte"_s, u"Nombre del reporte"_s, &Template::name);
    addDouble<P>(u"AnchoPagina"_s, u"Ancho"_s, &P::width, 10, 2000);
    // A height of 0 is the minimum and shows "rollo continuo".
    addDouble<P>(u"AltoPagina"_s, u"Alto"_s, &P::height, 0, 2000, u"rollo continuo"_s);
    addChoice<P, Orientation>(
        u"Orientacion"_s, u"Orientación"_s, &P::orientation,
        {{Orientation::Portrait, u"Vertical"_s}, {Orientation::Landscape, u"Horizontal"_s}});
    addDouble<P>(u"MargenIzq"_s, u"Margen izquierdo"_s, &P::leftMargin, 0, 200);
    addDouble<P>(u"MargenArr"_s, u"Margen superior"_s, &P::topMargin, 0, 200);
    addDouble<P>(u"MargenDer"_s, u"Margen derecho"_s, &P::rightMargin, 0, 200);
    addDouble<P>(u"MargenAba"_s, u"Margen inferior"_s, &P::bottomMargin, 0, 200);
    addInt<P>(u"Columnas"_s, u"Columnas"_s, &P::columns, 1, 20);
    addDouble<P>(u"Separacion"_s, u"Separación de columnas"_s, &P::columnGap, 0, 200);
    // Unlike the object rows, the page's font list has no empty entry, and its size starts at 1.
    addString<P>(u"FuentePagina"_s, u"Fuente"_s, &P::fontFamily, QFontDatabase::families());
    addDouble<P>(u"TamanoPagina"_s, u"Tamaño (pt)"_s, &P::fontSize, 1, 200);
}

} // namespace vt::report::ui
