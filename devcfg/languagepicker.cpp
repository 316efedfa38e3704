/*
 * Runs the language dialog and reads its selection only after acceptance; callers must test for -1
 * before storing the result as a language.
 */
#include "devcfg/languagepicker.h"

#include "app/enumlabel.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "devcfg/dlgenumselect.h"

namespace {

constexpr int MSG_SELECT_LANGUAGE = 696;

} // namespace

int PickLanguage(int nCurrLang, QWidget *pParent)
{
    CDlgEnumSelect objDialog(ENUM_KEY_LANGUAGE, nCurrLang, GetMsgText(MSG_SELECT_LANGUAGE), pParent);
    if (ExecDialog(&objDialog) != QDialog::Accepted)
        return -1;
    return objDialog.GetSelValue();
}
