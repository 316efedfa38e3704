#pragma once

// Qt's own texts (file dialogs, the buttons of standard boxes, the context
// menu of text fields) in the interface language: Qt's Chinese catalogue
// (Debian's qttranslations5-l10n) while the language is Chinese (0), Qt's
// built-in English otherwise. Returns false when the Chinese catalogue is
// not installed; Qt's texts then stay English. GUI thread, after the
// application object exists.
bool ApplyQtTranslation(int nLanguage);
