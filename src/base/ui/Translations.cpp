/*
 * Makes Chinese (China) the application's default locale and installs Qt's own catalogues for it
 * from Qt's translations folder. It reports whether the base catalogue was found.
 */
#include "base/ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qorvane {

bool installChineseTranslations(QCoreApplication& app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Dates and numbers in the standard dialogs follow the default locale, as their words do.
    QLocale::setDefault(chinese);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool base = false;
    for (const char* catalogue : {"qtbase", "qtwebengine"}) {
        // Parented to the application, which keeps an installed translator alive; a translator
        // that fails to load is deleted at once. The default locale stays changed even when
        // nothing loads.
        auto* translator = new QTranslator(&app);
        if (translator->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"),
                             folder)) {
            app.installTranslator(translator);
            base = base || QLatin1String(catalogue) == QLatin1String("qtbase");
        } else {
            delete translator;
        }
    }
    return base;
}

} // namespace qorvane
