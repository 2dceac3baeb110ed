/*
 * Turns a DbError into the text a user reads. dbErrorSentence picks a Spanish sentence by the
 * failure's kind, and message() either returns a Refused error's own text or appends the trimmed
 * driver text to that sentence as a detail.
 */
#include "platform/errors.h"

namespace vt {

QString dbErrorSentence(DbError::Kind kind) {
    switch (kind) {
    case DbError::Kind::ConnectionLost:
        return QStringLiteral("Se perdió la conexión con la base de datos y la operación no se completó. "
                              "El programa se volverá a conectar en el siguiente intento; por favor "
                              "inténtalo de nuevo, gracias.");
    case DbError::Kind::Busy:
        return QStringLiteral("Otra estación está guardando en este momento y la operación no se completó. "
                              "Por favor inténtalo de nuevo en unos segundos, gracias.");
    case DbError::Kind::Timeout:
        return QStringLiteral("La base de datos tardó demasiado en responder y la operación se canceló. "
                              "Por favor inténtalo de nuevo, gracias.");
    // General, Refused and any value outside the enum all fall to the generic sentence below.
    case DbError::Kind::General:
    case DbError::Kind::Refused:
        break;
    }
    return QStringLiteral("No fue posible completar la operación en la base de datos.");
}

QString DbError::message() const {
    // A Refused error's text is already the user's message; a blank one falls through to the
    // generic sentence.
    if (m_kind == Kind::Refused && !m_text.trimmed().isEmpty())
        return m_text;
    const QString sentence = dbErrorSentence(m_kind);
    const QString detail = m_text.trimmed();
    if (detail.isEmpty())
        return sentence;
    return sentence + QStringLiteral("\n\nDetalle: ") + detail;
}

} // namespace vt
