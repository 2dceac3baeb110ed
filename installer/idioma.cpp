/*
 * Makes Spanish of Mexico the default locale and installs Qt's own qtbase translation so that
 * standard dialog texts appear in Spanish.
 */
#include "installer/idioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace installer {

bool usarEspanol() {
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    const QLocale mexico(QLocale::Spanish, QLocale::Mexico);
    QLocale::setDefault(mexico);
    const QLocale sistema = QLocale::system();
    // A Spanish system locale keeps its own region; any other language uses Mexico.
    const QLocale idioma = sistema.language() == QLocale::Spanish ? sistema : mexico;
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* t = new QTranslator(app);
    // Tries the qtbase file for the chosen locale, then plain qtbase_es. On failure the translator
    // is deleted and false is returned.
    if (t->load(idioma, u"qtbase"_s, u"_"_s, dir) || t->load(u"qtbase_es"_s, dir)) {
        QCoreApplication::installTranslator(t);
        return true;
    }
    delete t;
    return false;
}

} // namespace installer
