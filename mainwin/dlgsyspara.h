#pragma once

// The administrator's dialog of the installation's settings that are not
// part of a profile: language, data folder, data page refresh, full-screen
// mode, hidden main menu, scaling, debug log and the application font. OK
// stores them in the process-wide parameters (written to the INI file at
// exit); only the language is set at once, when chosen.

#include "app/requiredseam.h"

#include <QDialog>

#include <functional>

class QFontComboBox;
class QPushButton;
class QSpinBox;
class SwitchButton;

class CDlgSysPara : public QDialog
{
    Q_OBJECT

public:
    // Runs the pick-one dialog of the languages with nCurrLang checked and
    // answers the value chosen, or -1 when nothing was. The pick-one dialog
    // lives in a library above this one, so the program must hand it in
    // (its wiring test checks it).
    using LanguagePicker = std::function<int(int nCurrLang, QWidget *pParent)>;
    static void SetLanguagePicker(LanguagePicker fnPicker);
    static bool IsLanguagePickerInstalled();
    static inline const CRequiredSeam s_objLanguagePickerSeam{"CDlgSysPara::LanguagePicker",
                                                              &CDlgSysPara::IsLanguagePickerInstalled};

    explicit CDlgSysPara(QWidget *pParent = nullptr);

signals:
    void siNewRunMode();
    void siNewHideMainMenu();

public slots:
    void slConfirmset();
    void slLangIDChanged();
    void slSelDBPath();

private:
    void BuildUI();
    // The language the button names: one picked for the next start, else the window's.
    static int ShownLanguage();
    // Closes every other window and ends the event loop with the restart
    // code; a window that refuses to close keeps the program running.
    void RestartForLanguage();

    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
    SwitchButton *m_pLogSwitch = nullptr;
    SwitchButton *m_pScalingSwitch = nullptr;
    SwitchButton *m_pRefreshSwitch = nullptr;
    SwitchButton *m_pPadModeSwitch = nullptr;
    SwitchButton *m_pHideMenuSwitch = nullptr;
    QPushButton *m_pDataPathBtn = nullptr;
    QPushButton *m_pLanguageBtn = nullptr;
    QFontComboBox *m_pFontBox = nullptr;
    QSpinBox *m_pFontSizeBox = nullptr;
    // The family the font box showed at first: a stored family this system
    // lacks shows as another one, which must not replace it unless chosen.
    QString m_strShownFamily;
};
