/*
 * Formats dates and moments as day/month/year text for the screen, including dates a query returns
 * as ISO-like strings, and sets up the Spanish (Mexico) locale and Qt's Spanish translations.
 */
#include "platform/fechas.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace vt::fechas {

QString texto(const QDate& dia) {
    // An invalid or null date gives an empty text, so a blank cell stays blank.
    return dia.isValid() ? dia.toString(u"dd/MM/yyyy"_s) : QString();
}

QString textoHora(const QDateTime& momento) {
    return momento.isValid() ? momento.toString(u"dd/MM/yyyy HH:mm:ss"_s) : QString();
}

QString textoCelda(const QVariant& valor) {
    switch (valor.metaType().id()) {
    case QMetaType::QDate:
        return texto(valor.toDate());
    case QMetaType::QDateTime:
        return textoHora(valor.toDateTime());
    case QMetaType::QString: {
        // Static, so the pattern is compiled once. It captures the date, then hours and minutes,
        // then optional seconds: "2026-12-16 14:34" becomes "16/12/2026 14:34:00".
        static const QRegularExpression momento(
            u"^(\\d{4}-\\d{2}-\\d{2})(?:[ T](\\d{2}:\\d{2})(:\\d{2})?)?$"_s);
        const QString t = valor.toString();
        const QRegularExpressionMatch m = momento.match(t);
        if (!m.hasMatch())
            return t;
        const QDate dia = QDate::fromString(m.captured(1), u"yyyy-MM-dd"_s);
        // A text shaped like a date but not a real one, such as "2026-02-30", is shown as stored.
        if (!dia.isValid())
            return t;
        if (m.captured(2).isEmpty())
            return texto(dia);
        const QTime hora = QTime::fromString(m.captured(2) + (m.captured(3).isEmpty() ? u":00"_s : m.captured(3)),
                                             u"HH:mm:ss"_s);
        return hora.isValid() ? textoHora(QDateTime(dia, hora)) : t;
    }
    default:
        return valor.toString();
    }
}

QLocale locale() {
    return QLocale(QLocale::Spanish, QLocale::Mexico);
}

bool usarEspanol() {
    // Set before the application check, so numbers and dates use the Spanish locale even without a
    // QCoreApplication.
    QLocale::setDefault(locale());
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    const QLocale sistema = QLocale::system();
    const QLocale idioma = sistema.language() == QLocale::Spanish ? sistema : locale();
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Parented to the application, which deletes it at exit; a translator that loads nothing is
    // deleted here.
    auto* t = new QTranslator(app);
    // For a locale QTranslator tries its full name (es_AR), then the language (es).
    if (t->load(idioma, u"qtbase"_s, u"_"_s, dir) || t->load(u"qtbase_es"_s, dir)) {
        QCoreApplication::installTranslator(t);
        return true;
    }
    delete t;
    return false;
}

} // namespace vt::fechas
