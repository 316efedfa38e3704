/*
 * Turns the compatible ports reported for a device into a pick dialog and hands back the picked
 * names, and condenses a list of names for display. A master goes through a single-choice dialog
 * whose values are list indexes, other types through a checklist. The result list is written only
 * on the paths that return true, so the caller's list survives a cancel or an empty pick.
 */
#include "devcfg/devicechannels.h"

#include "app/enumitem.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "devcfg/dlgenumselect.h"
#include "model/configrecords.h"
#include "model/devicestore.h"
#include "model/portparastore.h"
#include "widgets/dlgitemsel.h"

namespace {

constexpr int MSG_SELECT_CHANNELS = 387;
constexpr int MSG_NO_CHANNEL_CHOSEN = 388;

} // namespace

bool SelectDeviceChannels(quint32 nDeviceType, quint32 nDeviceID, const QStringList &lstCurrPorts,
                          QStringList &lstChosen)
{
    ScanSerialPorts();
    const QStringList lstCandidates = GetCompatiblePortNames(nDeviceID);
    if (lstCurrPorts.isEmpty() || lstCandidates.isEmpty())
        return false;

    const QString strTitle = GetMsgText(MSG_SELECT_CHANNELS);
    if (nDeviceType == DEV_TYPE_MB_MASTER) {
        QList<DATA_ENUM_ITEM_S> lstItems;
        for (int i = 0; i < lstCandidates.size(); ++i) {
            DATA_ENUM_ITEM_S stItem;
            stItem.Value = i;
            stItem.Name = lstCandidates.at(i);
            lstItems.append(stItem);
        }
        // indexOf gives -1 when the current channel is not among the candidates, and max turns
        // that into the first entry. With COM1 and COM3 offered, COM3 preselects 1, while COM7
        // gives -1 and preselects 0.
        const int nCurr = std::max(0, lstCandidates.indexOf(lstCurrPorts.first()));
        CDlgEnumSelect objDlg(lstItems, nCurr, strTitle);
        objDlg.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (ExecDialog(&objDlg) != QDialog::Accepted)
            return false;
        const int nChosen = objDlg.GetSelValue();
        // The value is used as an index into lstCandidates, so it must be in range before at() is
        // called.
        if (nChosen < 0 || nChosen >= lstCandidates.size())
            return false;
        lstChosen = QStringList{lstCandidates.at(nChosen)};
        return true;
    }

    QList<SEL_ITEM_S> lstItems;
    for (int i = 0; i < lstCandidates.size(); ++i)
        lstItems.append({QString::number(i), lstCandidates.at(i), lstCurrPorts.contains(lstCandidates.at(i))});
    CDlgItemSel objDlg(strTitle, lstItems);
    objDlg.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return false;
    objDlg.GetItems(lstItems);
    QStringList lstTicked;
    for (const SEL_ITEM_S &stItem : qAsConst(lstItems)) {
        if (stItem.bChecked)
            lstTicked.append(stItem.strName);
    }
    // An empty list is refused because a device left without channels would be turned away by the
    // check at the top next time.
    if (lstTicked.isEmpty()) {
        ShowToast(GetMsgText(MSG_NO_CHANNEL_CHOSEN));
        return false;
    }
    lstChosen = lstTicked;
    return true;
}

void FormatChannelList(const QStringList &lstPorts, QString &strText, QString &strToolTip)
{
    if (lstPorts.isEmpty()) {
        strText.clear();
        strToolTip.clear();
    } else if (lstPorts.size() == 1) {
        strText = lstPorts.first();
        strToolTip = lstPorts.first();
    } else {
        strText = lstPorts.first() + "*";
        strToolTip = lstPorts.join(", ");
    }
}
