/*
 * Lets a clerk type a whole date into a QDateTimeEdit as free text, bypassing the box's
 * section-by-section editing, and checks the date when it is taken. TecleoFecha filters the box's
 * events: digits and separators are collected in m_texto and shown in the box's line edit with
 * signals blocked. Leaving the box, clicking, Enter, Tab, other keys or a shortcut take the text.
 * Taking parses it with leerFechaTecleada and sets the date when it exists and lies within the
 * box's range. Otherwise it restores the date from before typing began and warns why. cajaFecha
 * sets the display format and installs the filter only once per box.
 */
#include "platform/ui/caja_fecha.h"

#include "platform/ui/dialogs.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace vt::ui {
namespace {

// A clerk's typing in a date box, kept apart from the box's own section-by-section
// editing until it is taken whole.
class TecleoFecha final : public QObject {
public:
    TecleoFecha(QDateTimeEdit* caja, bool conHora)
        : QObject(caja)
        , m_caja(caja)
        , m_conHora(conHora) {
        caja->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_caja)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            // Returning true swallows the key, so the box never sees it.
            return tecla(static_cast<QKeyEvent*>(event));
        case QEvent::ShortcutOverride: {
            // A shortcut (Alt+letter, a function key) acts on the date typed so far.
            const auto* k = static_cast<QKeyEvent*>(event);
            const bool atajo =
                (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
                (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F35);
            // The date is taken before the shortcut acts, and the event still goes on, so the
            // shortcut runs.
            if (m_tecleando && atajo)
                tomar();
            return false;
        }
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
            tomar();
            return false;
        case QEvent::Hide: // a window closed meanwhile takes nothing half typed
            m_tecleando = false;
            return false;
        default:
            return false;
        }
    }

private:
    bool tecla(QKeyEvent* k) {
        // Shift and keypad are not counted as modifiers, so a keypad digit or a shifted separator
        // still types. Any other modifier takes the date and lets the key through.
        const Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (mods != Qt::NoModifier) {
            tomar();
            return false;
        }
        const QString texto = k->text();
        const QChar c = texto.size() == 1 ? texto.at(0) : QChar();
        // Only ASCII digits start or extend the typing; the first digit replaces whatever the box
        // showed.
        if (c.isDigit() && c.unicode() < 0x80) {
            if (!m_tecleando)
                empezar(QString());
            m_texto += c;
            mostrar();
            return true;
        }
        // Separators count only after a digit has started the typing, so a lone "/" is left to the
        // box.
        if (m_tecleando && (c == u'/' || c == u'-' || c == u'.' || c == u' ' || c == u':')) {
            m_texto += c;
            mostrar();
            return true;
        }
        switch (k->key()) {
        case Qt::Key_Backspace:
            // Backspace with nothing typed starts from the shown text, so "05/03/2024" becomes
            // "05/03/202".
            if (!m_tecleando)
                empezar(linea() ? linea()->text() : QString());
            m_texto.chop(1);
            mostrar();
            return true;
        case Qt::Key_Escape:
            if (!m_tecleando)
                return false;
            // Escape drops the typing and restores the earlier date; with nothing typed, the box
            // handles Escape as usual.
            m_tecleando = false;
            m_caja->setDateTime(m_previa);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // A refused date keeps the clerk in the box to type it again.
            return !tomar();
        default:
            // Other printable keys are swallowed while typing and passed on otherwise;
            // non-printing keys such as arrows take the date first.
            if (!texto.isEmpty() && c.isPrint())
                return m_tecleando; // no letters in a date being typed
            tomar();
            return false;
        }
    }

    QLineEdit* linea() const { return m_caja->findChild<QLineEdit*>(); }
    QString shown() const { return m_caja->locale().toString(m_caja->dateTime(), m_caja->displayFormat()); }

    void empezar(const QString& desde) {
        m_tecleando = true;
        // m_previa is the date restored on Escape or when the typed date is refused.
        m_previa = m_caja->dateTime();
        m_texto = desde;
    }

    // The typed text stands in the box as it is, unread by the box until taken.
    void mostrar() {
        if (QLineEdit* l = linea()) {
            // Signals are blocked so the box does not treat the half-typed text as an edit.
            const QSignalBlocker quieto(l);
            l->setText(m_texto);
            l->setCursorPosition(int(m_texto.size()));
        }
    }

    // Takes what was typed; false when it was refused (the box then shows the
    // date it had before).
    bool tomar() {
        if (!m_tecleando)
            return true;
        m_tecleando = false;
        const QString escrito = m_texto.trimmed();
        const std::optional<FechaTecleada> leida = leerFechaTecleada(escrito, m_conHora);
        QDateTime nueva;
        if (leida)
            nueva = QDateTime(leida->fecha, leida->hora.value_or(m_previa.time()), m_previa.timeSpec());
        if (leida && nueva.isValid() && nueva >= m_caja->minimumDateTime() &&
            nueva <= m_caja->maximumDateTime()) {
            m_caja->setDateTime(nueva);
            if (QLineEdit* l = linea()) // the same date as before leaves the typed text otherwise
                l->setText(shown());
            return true;
        }
        m_caja->setDateTime(m_previa);
        if (QLineEdit* l = linea())
            l->setText(shown());
        const QString forma = m_conHora ? QStringLiteral("dd/mm/aaaa hh:mm") : QStringLiteral("dd/mm/aaaa");
        QString mensaje;
        // Empty text, an out-of-range date, and text that does not parse or names no real date
        // each get their own message.
        if (escrito.isEmpty())
            mensaje = QStringLiteral("Escribe la fecha como %1; se conserva la anterior.").arg(forma);
        else if (leida && nueva.isValid())
            mensaje =
                QStringLiteral("La fecha %1 está fuera de las fechas que acepta este dato; se conserva la "
                               "anterior.")
                    .arg(escrito);
        else
            mensaje = QStringLiteral("La fecha %1 no existe; escríbela como %2. Se conserva la anterior.")
                          .arg(escrito, forma);
        // The box may be gone once the warning returns; the QPointer is checked before the box
        // takes the focus again.
        QPointer<QDateTimeEdit> caja(m_caja);
        dialogs().warning(m_caja->window(), mensaje);
        if (caja && caja->isVisible())
            caja->setFocus(Qt::OtherFocusReason);
        return false;
    }

    QDateTimeEdit* m_caja;
    bool m_conHora;
    bool m_tecleando = false;
    QString m_texto;
    QDateTime m_previa;
};

} // namespace

// Accepts a day and a month of one or two digits and a four-digit year, joined by the same
// separator twice ("/", "." or "-"), as in "5/3/2024"; or eight digits with no separator, as in
// "05032024". Either form may be followed by spaces and a time, as in "9:30" or "930". "5-3/2024"
// fails because \2 requires the same separator both times.
std::optional<FechaTecleada> leerFechaTecleada(QStringView texto, bool conHora) {
    static const QRegularExpression conSeparador(
        QStringLiteral(R"(^\s*(\d{1,2})([/.\-])(\d{1,2})\2(\d{4})(?:\s+(\d{1,2}):?(\d{2}))?\s*$)"));
    // The empty group keeps the captures numbered as in the first pattern.
    static const QRegularExpression sinSeparador(
        QStringLiteral(R"(^\s*(\d{2})()(\d{2})(\d{4})(?:\s+(\d{1,2}):?(\d{2}))?\s*$)"));
    const QString t = texto.toString();
    QRegularExpressionMatch m = conSeparador.match(t);
    if (!m.hasMatch())
        m = sinSeparador.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    FechaTecleada r;
    // Captures are day (1), month (3) and year (4); an impossible date such as 31/02/2024 makes an
    // invalid QDate and nothing is returned.
    r.fecha = QDate(m.capturedView(4).toInt(), m.capturedView(3).toInt(), m.capturedView(1).toInt());
    if (!r.fecha.isValid())
        return std::nullopt;
    if (m.hasCaptured(5)) {
        // A time typed into a date-only box is refused rather than ignored, and an impossible time
        // such as 25:00 is refused as well.
        if (!conHora)
            return std::nullopt;
        const QTime hora(m.capturedView(5).toInt(), m.capturedView(6).toInt());
        if (!hora.isValid())
            return std::nullopt;
        r.hora = hora;
    }
    return r;
}

void cajaFecha(QDateTimeEdit* caja, bool conHora) {
    // A null box is ignored.
    if (!caja)
        return;
    caja->setDisplayFormat(conHora ? QStringLiteral("dd/MM/yyyy HH:mm") : QStringLiteral("dd/MM/yyyy"));
    caja->setCalendarPopup(true);
    static const char kTecleo[] = "vt_tecleo_fecha";
    // The property marks a box that already has the filter. A second call on the same box changes
    // the format but adds no second TecleoFecha, and the first one keeps its conHora.
    if (!caja->property(kTecleo).toBool()) {
        caja->setProperty(kTecleo, true);
        new TecleoFecha(caja, conHora);
    }
}

} // namespace vt::ui
