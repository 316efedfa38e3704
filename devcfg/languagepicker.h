#pragma once

// The language choice of the system dialog, made with the pick-one dialog.

class QWidget;

// Runs the pick-one dialog of the languages (title "Select System
// Language") with nCurrLang checked; the chosen value, or -1 when the
// dialog was cancelled or nothing was checked.
int PickLanguage(int nCurrLang, QWidget *pParent);
