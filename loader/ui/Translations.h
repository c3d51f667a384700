// Qt's own texts (the file dialogs, the buttons of message boxes, a line field's menu) in Russian,
// as every text of the program is: Debian's qt6-translations-l10n, from Qt's translations folder.
#pragma once

#include <QString>

namespace zemtab::ui {

// Installs Qt's Russian translations into the application and makes Russian the default locale.
// False when they are not installed; the reason is in `missing` (the file looked for).
bool InstallQtTranslations(QString& missing);

}  // namespace zemtab::ui
