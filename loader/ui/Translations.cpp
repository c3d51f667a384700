/*
 * Makes Russian the default locale first, so numbers and dates follow it even when the translation
 * file fails to load.
 */
#include "loader/ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zemtab::ui {

bool InstallQtTranslations(QString& missing) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    // Lives with the application: the translator must outlast every window.
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Qt tries the full locale name before shorter ones, so qtbase_ru.qm is found for ru_RU.
    if (!translator->load(russian, "qtbase", "_", folder)) {
        missing = folder + "/qtbase_ru.qm";
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace zemtab::ui
