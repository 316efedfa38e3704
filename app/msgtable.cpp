#include "app/msgtable.h"

#include "app/enumitem.h"
#include "app/syspara.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <vector>

// Defined in the source generated from resources/messages.tsv.
extern const char *const g_arrMsgTextUtf8[2 * MSG_ID_NUM];

namespace {

const QString &EmptyText()
{
    static const QString s_strEmpty;
    return s_strEmpty;
}

// Built on first use, so a lookup from another file's static initialiser
// still finds the table; afterwards it never changes and needs no lock.
const std::vector<QString> &MsgTable()
{
    static const std::vector<QString> s_vecTable = [] {
        std::vector<QString> vecTable;
        vecTable.reserve(2 * MSG_ID_NUM);
        for (const char *szText : g_arrMsgTextUtf8)
            vecTable.push_back(QString::fromUtf8(szText));
        return vecTable;
    }();
    return s_vecTable;
}

// Build the table while the process is still single-threaded.
const bool s_bTableBuilt = !MsgTable().empty();

} // namespace

const QString &GetMsgText(int nMsgID)
{
    return GetMsgTextIn(nMsgID, g_stSysPara.Language.load(std::memory_order_relaxed));
}

const QString &GetMsgTextIn(int nMsgID, int nLanguage)
{
    if (nMsgID < 0 || nMsgID >= MSG_ID_NUM || nLanguage < 0 || nLanguage >= MSG_LANGUAGE_NUM)
        return EmptyText();
    return MsgTable()[nMsgID * MSG_LANGUAGE_NUM + nLanguage];
}

const QString &GetEnumItemName(const DATA_ENUM_ITEM_S *pItem)
{
    if (pItem == nullptr)
        return EmptyText();
    if (!pItem->Name.isEmpty())
        return pItem->Name;
    return GetMsgText(pItem->nMsgID);
}

QString GetDesktopPath()
{
    // Many Linux set-ups have no desktop folder: a chooser started there
    // would open somewhere unrelated, a save there would fail.
    const QString strDesktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!strDesktop.isEmpty() && QFileInfo(strDesktop).isDir())
        return strDesktop;
    return QDir::homePath();
}
