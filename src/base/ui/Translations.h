#pragma once

class QCoreApplication;

namespace qorvane {

/// Loads Qt's own Chinese translations (Debian's qt6-translations-l10n), so that the standard
/// dialogs and buttons ("打开", "是", "否", …) speak Chinese whatever the machine's locale.
/// False when Qt's base translation is not installed; the window then works in English there.
bool installChineseTranslations(QCoreApplication& app);

} // namespace qorvane
