/*
 * Adapts the shared search box to address columns: it takes its placeholder from the message table
 * and leaves cell comparison to IsAddrMatch.
 */
#include "widgets/addrsearchbox.h"

#include "app/msgtable.h"
#include "widgets/searchmatch.h"

namespace {

constexpr int MSG_FIND_ADDR = 315;

} // namespace

CAddrSearchBox::CAddrSearchBox(QWidget *pParent) : CSearchBox(pParent)
{
    LineEdit()->setPlaceholderText(GetMsgText(MSG_FIND_ADDR));
}

bool CAddrSearchBox::IsMatch(const QString &strCellText, const QString &strKey) const
{
    return IsAddrMatch(strCellText, strKey);
}
