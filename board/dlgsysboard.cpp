/*
 * Runs the dashboard: it shows the chips of one page at a time, feeds them device data and lets
 * the user arrange them while editing. A chip keeps one frame whatever pages it lies on, and a
 * page change just places, shows or hides the existing frames. Data goes round from the tick,
 * which gathers the chips' bindings and requests them, to slMulDataReport, which hands the answers
 * out through an index of chips. Changes to the frame list or to a chip's record mark that index
 * stale, and the next report rebuilds it. Edits change the widget's geometry first and then copy
 * it into the current page's record.
 */
#include "board/dlgsysboard.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/sleepingtick.h"
#include "board/chipbringup.h"
#include "board/chipdata.h"
#include "board/chippagetab.h"
#include "board/chippalette.h"
#include "board/chipregistry.h"
#include "board/selectwidget.h"
#include "device/deviceagent.h"
#include "model/pagestore.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

constexpr int REFRESH_TICK_MS = 100;
constexpr int GRID_STEP = 20;
constexpr int NEW_CHIP_INTVL = 10;
constexpr int MSG_DEL_CHIPS = 675;
constexpr int MSG_ADD_AS_REFERENCE = 859;
constexpr int MSG_NO_VALID_PAGE = 861;

// The widget class and CChipData are separate bases of a chip, hence the dynamic cast across them.
// Null comes back for a null frame, an empty frame and a widget that carries no chip data, so
// callers test one result for all three.
CChipData *ChipDataOf(const SelectWidget *pFrame)
{
    return pFrame != nullptr ? dynamic_cast<CChipData *>(pFrame->getWidget()) : nullptr;
}

} // namespace

CDlgSysBoard::CDlgSysBoard(QWidget *pParent) : QWidget(pParent)
{
    // The slot is named as text, so renaming it or changing its argument type would break the link
    // at run time and not when compiling.
    ConnectMulDevData(this, SLOT(slMulDataReport(QList<KV_DEV_DATA_MAP_S>)));
    // The callback's answer tells the tick whether there is reason to go on: slUpdateAllData gives
    // false once no chip has a binding, and ApplyChipCfg calls Wake when a record may have brought
    // one.
    m_pRefreshTick = new CSleepingTick(REFRESH_TICK_MS, [this] { return slUpdateAllData(); }, this,
                                       QStringLiteral("boardRefreshTimer"));
    m_pRefreshTick->Wake();
    ReloadChips();
    setAcceptDrops(true);
    setMouseTracking(true);
    // Key presses reach keyPressEvent only while the board can hold the focus, by click as well as
    // by tab.
    setFocusPolicy(Qt::StrongFocus);
}

SelectWidget *CDlgSysBoard::FindChipFrame(quint32 nChipID) const
{
    for (SelectWidget *pFrame : m_lstFrames) {
        const CChipData *pChip = ChipDataOf(pFrame);
        if (pChip != nullptr && pChip->GetChipID() == nChipID)
            return pFrame;
    }
    return nullptr;
}

// Takes the frame out of the list and the undo steps and marks the index stale before the widgets
// go, so none of them is used with a dead chip. The store is not touched. Because m_lstFrames
// shrinks here, callers must loop over a copy of it.
void CDlgSysBoard::RemoveFrame(SelectWidget *pFrame)
{
    m_lstFrames.removeOne(pFrame);
    m_objUndo.Purge(pFrame);
    m_bIndexDirty = true;
    // Deferred: the frame may be the widget whose event led here.
    if (QWidget *pChip = pFrame->getWidget()) {
        pChip->hide();
        pChip->deleteLater();
    }
    pFrame->hide();
    pFrame->deleteLater();
}

// Removes frames whose chip record has gone from the store, as can happen when records are deleted
// elsewhere. Frames without chip data can't be matched to a record and stay.
void CDlgSysBoard::DropOrphanChips()
{
    const QList<SelectWidget *> lstFrames = m_lstFrames;
    for (SelectWidget *pFrame : lstFrames) {
        const CChipData *pChip = ChipDataOf(pFrame);
        CHIP_PARA_S stChip;
        if (pChip != nullptr && !GetChipCfg(pChip->GetChipID(), stChip))
            RemoveFrame(pFrame);
    }
}

// Rebuilds all frames from the store, drops the undo steps that referred to the old ones and ends
// on page 1 with the chips out of edit mode.
void CDlgSysBoard::ReloadChips()
{
    const QList<SelectWidget *> lstOld = m_lstFrames;
    for (SelectWidget *pFrame : lstOld)
        RemoveFrame(pFrame);
    m_lstFrames.clear();
    m_objUndo.Clear();

    PurgeChipDataBinds();
    const QList<CHIP_PARA_S> lstChips = GetChipCfgList();
    for (const CHIP_PARA_S &stChip : lstChips) {
        QWidget *pChip = CreateChipByType(stChip.Type, this);
        SelectWidget *pFrame = NewChipFrame();
        // Attaches the fresh chip to its frame, with editing off. On failure the frame is not yet
        // in the list, so both widgets are deleted here.
        if (ApplyChipCfg(pFrame, pChip, stChip, true, false)) {
            m_lstFrames.append(pFrame);
            continue;
        }
        // The record stays in the store (a type from a newer program is saved back whole).
        qDebug().noquote() << "Error Chip Data for Init: " << stChip.Type;
        if (pFrame != nullptr)
            pFrame->deleteLater();
        if (pChip != nullptr)
            pChip->deleteLater();
    }
    m_bIndexDirty = true;
    SetBoardEditMode(false);
    // The new widgets have no position until this call gives them their places on page 1 or hides
    // them.
    slPageChanged(1);
}

// Both ReloadChips and AddNewChip get their frames here, so a new signal connection added here
// covers loaded and added chips alike.
SelectWidget *CDlgSysBoard::NewChipFrame()
{
    auto *pFrame = new SelectWidget(this);
    pFrame->installEventFilter(this);
    connect(pFrame, &SelectWidget::siWidgetRelease, this, &CDlgSysBoard::slChipMoved);
    connect(pFrame, &SelectWidget::siSingleClicked, this, &CDlgSysBoard::slChipPressed);
    return pFrame;
}

// Puts a stored record into a chip widget. bAttach is true for a new frame and false when an
// attached chip just takes changed settings. On false the caller still owns both widgets and must
// dispose of them if they are new.
bool CDlgSysBoard::ApplyChipCfg(SelectWidget *pFrame, QWidget *pChip, const CHIP_PARA_S &stChip, bool bAttach,
                                bool bEdit)
{
    if (pFrame == nullptr || pChip == nullptr) {
        qDebug() << "Error Update Chip Para:" << pFrame << pChip;
        return false;
    }
    auto *pChipData = dynamic_cast<CChipData *>(pChip);
    if (pChipData == nullptr) {
        qDebug() << "Error Chip Date For Update.";
        return false;
    }
    const bool bNeedMoveLabel = ApplyChipRecord(pChipData, stChip, bEdit);
    if (bAttach)
        pFrame->AttachChip(pChip, bNeedMoveLabel);
    pFrame->SetLocked(stChip.lock != 0);
    // The record may have changed the chip's bindings, so the index has to be rebuilt and a tick
    // that went to sleep for lack of bindings must run again.
    m_bIndexDirty = true;
    m_pRefreshTick->Wake();
    return true;
}

void CDlgSysBoard::SetBoardEditMode(bool bEdit)
{
    for (SelectWidget *pFrame : qAsConst(m_lstFrames)) {
        pFrame->SetActive(bEdit);
        CChipData *pChip = ChipDataOf(pFrame);
        if (pChip == nullptr) {
            qDebug() << "Error Chip Data for Move.";
            continue;
        }
        pChip->SetEditMode(bEdit);
        CHIP_PARA_S stChip;
        // On entering edit mode the record is applied again with the edit flag set, without
        // attaching the widget a second time. Leaving edit mode skips this and relies on
        // SetEditMode alone.
        if (bEdit && GetChipCfg(pChip->GetChipID(), stChip))
            ApplyChipCfg(pFrame, pFrame->getWidget(), stChip, false, true);
    }
}

// The place is fitted to the board's present size, so the board must have the page's size before
// this is called. The stored place is left as it is.
void CDlgSysBoard::PlaceChip(QWidget *pChip, const CHIP_PLACE_S &stPlace)
{
    if (pChip == nullptr)
        return;
    pChip->setGeometry(FitPlaceToBoard(QRect(stPlace.PosX, stPlace.PosY, stPlace.Width, stPlace.Height), size()));
}

// Also called with the current page to refresh it after chips were pasted or deleted. A number of
// 0 or less does nothing, and an unknown page leaves the old one on view.
void CDlgSysBoard::slPageChanged(qint32 nPage)
{
    if (nPage <= 0)
        return;
    // With a copy pending the selection crosses to the new page to be pasted there.
    if (!m_bCopyPending)
        DeselectAll();
    PAGE_PARA_S stPage;
    if (!GetPageCfg(quint32(nPage), stPage)) {
        qDebug().noquote() << "Error Page Cfg." << m_nCurrPageID;
        return;
    }
    m_nCurrPageID = nPage;
    // Forgetting the path makes the next paint read the picture again, even if both pages use the
    // same file.
    m_strPicPath.clear();
    QColor objBack(stPage.BackColor);
    if (stPage.BackColor.isEmpty() || !objBack.isValid())
        objBack = QColor(QStringLiteral("#ffffff"));
    QPalette objPalette = palette();
    objPalette.setColor(QPalette::All, QPalette::Window, objBack);
    setPalette(objPalette);
    // Without this the palette's window colour set above would not be painted on a child widget.
    setAutoFillBackground(true);
    // Must precede the loop, since PlaceChip fits each chip into the size set here.
    setFixedSize(stPage.width, stPage.hight);

    for (SelectWidget *pFrame : qAsConst(m_lstFrames)) {
        CChipData *pChip = ChipDataOf(pFrame);
        if (pChip == nullptr)
            continue;
        CHIP_PLACE_S stPlace;
        // A chip may lie on several pages, with a place of its own on each. Having no place on
        // this page is what hides it; the chip and its frame are switched together.
        if (GetChipPlace(quint32(nPage), pChip->GetChipID(), stPlace)) {
            pFrame->getWidget()->show();
            pFrame->show();
            PlaceChip(pFrame->getWidget(), stPlace);
        } else {
            pFrame->getWidget()->hide();
            pFrame->hide();
        }
        // A page tab shows whether its page is the one shown.
        if (auto *pTab = dynamic_cast<CChipPageTab *>(pChip))
            pTab->setChecked(pTab->GetPageID() == m_nCurrPageID);
    }
    update();
}

void CDlgSysBoard::CollectRefreshData()
{
    m_lstRefreshData.clear();
    // One set serves the whole pass, which lets a pair bound by several chips be recognised when
    // it turns up again.
    QSet<quint64> setSeen;
    for (SelectWidget *pFrame : qAsConst(m_lstFrames)) {
        CChipData *pChip = ChipDataOf(pFrame);
        if (pChip == nullptr)
            continue;
        // isVisible is false for chips of other pages and also while the window itself is hidden,
        // so the chip can decide whether it needs data in that state.
        if (pChip->IsRefreshDue(pFrame->getWidget()->isVisible()))
            AppendRefreshPairs(pChip->GetBindDatas(), m_lstRefreshData, setSeen);
    }
}

// True keeps the tick going and false lets it rest. Editing pauses the requests but not the tick,
// so data resumes by itself afterwards.
bool CDlgSysBoard::slUpdateAllData()
{
    if (m_bEditing)
        return true;
    // Counts the chips of all pages, not just those due now: a hidden chip with a binding keeps
    // the tick alive, while a pass in which none is due sends no request.
    const bool bBound = std::any_of(m_lstFrames.cbegin(), m_lstFrames.cend(), [](const SelectWidget *pFrame) {
        const CChipData *pChip = ChipDataOf(pFrame);
        return pChip != nullptr && !pChip->GetBindDatas().isEmpty();
    });
    if (!bBound)
        return false;
    CollectRefreshData();
    if (!m_lstRefreshData.isEmpty())
        GetMultiDeviceData(m_lstRefreshData);
    return true;
}

// Rebuilding on demand means a run of changes, such as loading fifty chips, costs one rebuild at
// the next report and not fifty.
void CDlgSysBoard::EnsureIndex()
{
    if (!m_bIndexDirty)
        return;
    QList<CChipData *> lstChips;
    for (SelectWidget *pFrame : qAsConst(m_lstFrames))
        lstChips.append(ChipDataOf(pFrame));
    m_objIndex.Rebuild(lstChips);
    m_bIndexDirty = false;
}

void CDlgSysBoard::slMulDataReport(const QList<KV_DEV_DATA_MAP_S> &lstReport)
{
    if (lstReport.isEmpty())
        return;
    // The index refers to chip objects, so it must be brought up to date before data is handed
    // out, or a removed chip could still be reached.
    EnsureIndex();
    m_objIndex.Dispatch(lstReport);
}

// ---- editing ----

QList<SelectWidget *> CDlgSysBoard::Operands(bool bShownOnly) const
{
    // An operand is a selected, unlocked frame that holds a widget, so callers may use getWidget
    // without a test. The order is that of m_lstFrames, not of clicking, and the first one serves
    // as the reference for SameSize and PasteChips. bShownOnly leaves out chips that are selected
    // but not on the page in view, as with a copy waiting to be pasted.
    QList<SelectWidget *> lstOps;
    for (SelectWidget *pFrame : m_lstFrames) {
        if (!pFrame->IsSelected() || pFrame->IsLocked() || pFrame->getWidget() == nullptr)
            continue;
        if (bShownOnly && pFrame->isHidden())
            continue;
        lstOps.append(pFrame);
    }
    return lstOps;
}

// Announces the page and chip when exactly one chip is selected, and 0, 0 for none, several or a
// widget without chip data. Locked chips count here, unlike in Operands, so their settings can
// still be shown.
void CDlgSysBoard::ShowSelectedChipPara()
{
    const CChipData *pFound = nullptr;
    for (SelectWidget *pFrame : qAsConst(m_lstFrames)) {
        if (!pFrame->IsSelected() || pFrame->getWidget() == nullptr)
            continue;
        if (pFound != nullptr) {
            emit siShowChipPara(0, 0);
            return;
        }
        pFound = ChipDataOf(pFrame);
        if (pFound == nullptr) {
            emit siShowChipPara(0, 0);
            return;
        }
    }
    if (pFound == nullptr)
        emit siShowChipPara(0, 0);
    else
        emit siShowChipPara(quint32(m_nCurrPageID), pFound->GetChipID());
}

void CDlgSysBoard::DeselectAll()
{
    for (SelectWidget *pFrame : qAsConst(m_lstFrames))
        pFrame->SetSelected(false);
    ShowSelectedChipPara();
}

void CDlgSysBoard::slChipPressed(QWidget *pChip)
{
    if (!m_bEditing || pChip == nullptr)
        return;
    int nSelected = 0;
    bool bPressedSelected = false;
    for (SelectWidget *pFrame : qAsConst(m_lstFrames)) {
        if (pFrame->getWidget() == nullptr || !pFrame->IsSelected())
            continue;
        ++nSelected;
        if (pFrame->getWidget() == pChip)
            bPressedSelected = true;
    }
    // Pressing a member of a selected group leaves the group whole, so that it can be dragged
    // together. With A and B selected, pressing A changes nothing; pressing C selects C alone, or
    // A, B and C with Ctrl held.
    if (!bPressedSelected || nSelected <= 1) {
        // Ctrl counts if it was down at the press or is down now, so letting go of it just after
        // the press still adds to the selection.
        const bool bCtrl = (m_enPressModifiers | QGuiApplication::keyboardModifiers()) & Qt::ControlModifier;
        for (SelectWidget *pFrame : qAsConst(m_lstFrames)) {
            if (pFrame->getWidget() == nullptr)
                continue;
            const bool bPressed = pFrame->getWidget() == pChip;
            if (bPressed || !bCtrl)
                pFrame->SetSelected(bPressed);
        }
    }
    ShowSelectedChipPara();
}

bool CDlgSysBoard::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    // Installed on every frame after the frame's own filter, so it runs
    // first: the press's modifiers are known when the frame reports it.
    if (pEvent->type() == QEvent::MouseButtonPress)
        m_enPressModifiers = static_cast<QMouseEvent *>(pEvent)->modifiers();
    return QWidget::eventFilter(pWatched, pEvent);
}

void CDlgSysBoard::mousePressEvent(QMouseEvent *pEvent)
{
    if (m_bEditing) {
        if (m_bCopyPending) {
            // Any button ends the pending copy and only the left one pastes. The flag is cleared
            // first because PasteChips ends in slPageChanged, which treats the selection
            // differently while a copy is pending.
            m_bCopyPending = false;
            unsetCursor();
            if (pEvent->button() == Qt::LeftButton)
                PasteChips(pEvent->pos());
        } else {
            // A frame that was pressed on its body and lies under the pointer starts a drag.
            // Failing that, the press hit empty board: the selection is dropped, and the left
            // button also starts a rubber band.
            SelectWidget *pPressed = nullptr;
            for (SelectWidget *pFrame : qAsConst(m_lstFrames)) {
                if (pFrame->IsBodyPressed() && pFrame->geometry().contains(pEvent->pos())) {
                    pPressed = pFrame;
                    break;
                }
            }
            if (pPressed == nullptr) {
                DeselectAll();
                if (pEvent->button() == Qt::LeftButton) {
                    m_objBandStart = m_objBandCurr = pEvent->pos();
                    m_bBandActive = true;
                }
            } else {
                m_nLastX = pEvent->pos().x();
                m_nLastY = pEvent->pos().y();
                m_bDragActive = true;
                // Taken once, before the first movement, so undo reverses the whole drag and not
                // one mouse step.
                PushUndoSnapshot(m_lstFrames);
            }
        }
    }
    QWidget::mousePressEvent(pEvent);
}

void CDlgSysBoard::mouseMoveEvent(QMouseEvent *pEvent)
{
    if (m_bBandActive) {
        m_objBandCurr = pEvent->pos();
        update();
    }
    if (m_bDragActive) {
        // Moves by the distance since the last event, not since the press: a pointer going from x
        // 100 to 103 and then 108 moves the chips by 3 and then 5. Without the update below, the
        // second step would add 8.
        MoveSelectedBy(pEvent->pos().x() - m_nLastX, pEvent->pos().y() - m_nLastY);
        m_nLastX = pEvent->pos().x();
        m_nLastY = pEvent->pos().y();
    }
    QWidget::mouseMoveEvent(pEvent);
}

void CDlgSysBoard::mouseReleaseEvent(QMouseEvent *pEvent)
{
    QWidget::mouseReleaseEvent(pEvent);
    if (m_bEditing && m_bBandActive) {
        // Normalising makes a band drawn upwards or to the left work like any other. A frame must
        // lie wholly inside it to be selected; an overlap is not enough.
        const QRect objBand = QRect(m_objBandStart, m_objBandCurr).normalized();
        for (SelectWidget *pFrame : qAsConst(m_lstFrames)) {
            if (!pFrame->isHidden() && objBand.contains(pFrame->geometry()))
                pFrame->SetSelected(true);
        }
        ShowSelectedChipPara();
    }
    // Cleared even when editing has ended meanwhile, so that later mouse moves don't go on with an
    // old band or drag.
    m_bBandActive = false;
    m_bDragActive = false;
    update();
}

void CDlgSysBoard::keyPressEvent(QKeyEvent *pEvent)
{
    // The match is exact, so Ctrl+Shift+A is not taken as Ctrl+A. Keys used here return; those
    // that break out are passed to QWidget.
    const bool bCtrlOnly = pEvent->modifiers() == Qt::ControlModifier;
    switch (pEvent->key()) {
    case Qt::Key_A:
        if (!bCtrlOnly || !m_bEditing)
            break;
        for (SelectWidget *pFrame : qAsConst(m_lstFrames)) {
            // Hidden frames belong to other pages and must not be selected unseen.
            if (!pFrame->isHidden())
                pFrame->SetSelected(true);
        }
        ShowSelectedChipPara();
        return;
    case Qt::Key_C:
        if (!bCtrlOnly)
            break;
        slCopyChip();
        return;
    case Qt::Key_Z:
        if (!bCtrlOnly || !m_bEditing)
            break;
        UndoLast();
        return;
    case Qt::Key_Delete: slDelChip(); return;
    case Qt::Key_Left: MoveSelectedBy(-1, 0); return;
    case Qt::Key_Up: MoveSelectedBy(0, -1); return;
    case Qt::Key_Right: MoveSelectedBy(1, 0); return;
    case Qt::Key_Down: MoveSelectedBy(0, 1); return;
    default: break;
    }
    QWidget::keyPressEvent(pEvent);
}

void CDlgSysBoard::MoveSelectedBy(int dx, int dy)
{
    const QList<SelectWidget *> lstOps = Operands(true);
    for (SelectWidget *pFrame : lstOps) {
        pFrame->MoveBy(dx, dy);
        // Stores each chip's new place at once, so a drag or an arrow key needs no separate save
        // at the end.
        slChipMoved(pFrame->getWidget());
    }
}

void CDlgSysBoard::slChipMoved(QWidget *pChip)
{
    if (!m_bEditing)
        return;
    if (pChip == nullptr) {
        qDebug() << "Error Src Chip.";
        return;
    }
    const CChipData *pChipData = dynamic_cast<CChipData *>(pChip);
    if (pChipData == nullptr) {
        qDebug() << "Error Src Chip Data.";
        return;
    }
    CHIP_PLACE_S stPlace;
    // Fetching the place first limits the write to chips that already lie on this page, and keeps
    // the chip ID in the record while the four geometry values are replaced.
    if (!GetChipPlace(quint32(m_nCurrPageID), pChipData->GetChipID(), stPlace)) {
        qDebug() << "Error Chip Cfg." << m_nCurrPageID << pChipData->GetChipID();
        return;
    }
    const QRect objRect = pChip->geometry();
    stPlace.PosX = objRect.x();
    stPlace.PosY = objRect.y();
    stPlace.Width = objRect.width();
    stPlace.Height = objRect.height();
    SetChipPlace(quint32(m_nCurrPageID), stPlace);
    emit siChipPosChanged(quint32(m_nCurrPageID), pChipData->GetChipID());
}

// Records the chip's own geometry, not the frame's, because that is what UndoLast sets back. Must
// be called before the change it is meant to undo.
void CDlgSysBoard::PushUndoSnapshot(const QList<SelectWidget *> &lstFrames)
{
    BOARD_UNDO_SNAPSHOT lstSnapshot;
    for (SelectWidget *pFrame : lstFrames) {
        if (pFrame->getWidget() != nullptr)
            lstSnapshot.append({QPointer<SelectWidget>(pFrame), pFrame->getWidget()->geometry()});
    }
    m_objUndo.Push(lstSnapshot);
}

void CDlgSysBoard::UndoLast()
{
    const BOARD_UNDO_SNAPSHOT lstSnapshot = m_objUndo.TakeLast();
    for (const BOARD_UNDO_ENTRY_S &stEntry : lstSnapshot) {
        // The frame pointer turns null when its frame is deleted, so such an entry is skipped and
        // the rest of the step is still undone.
        if (stEntry.pFrame.isNull() || stEntry.pFrame->getWidget() == nullptr)
            continue;
        stEntry.pFrame->getWidget()->setGeometry(stEntry.objChipRect);
    }
    if (!lstSnapshot.isEmpty())
        SaveChipPlaces();
}

// Reads the geometry back from the widgets of the selected, unlocked and shown chips, so it must
// run after they were moved and while they are still selected. Unlike slChipMoved, it sends no
// position signal.
void CDlgSysBoard::SaveChipPlaces()
{
    const QList<SelectWidget *> lstOps = Operands(true);
    for (SelectWidget *pFrame : lstOps) {
        const CChipData *pChip = ChipDataOf(pFrame);
        if (pChip == nullptr) {
            qDebug() << "Error Src Chip Data.";
            continue;
        }
        CHIP_PLACE_S stPlace;
        if (!GetChipPlace(quint32(m_nCurrPageID), pChip->GetChipID(), stPlace)) {
            qDebug() << "Error Chip Cfg." << m_nCurrPageID << pChip->GetChipID();
            return;
        }
        const QRect objRect = pFrame->getWidget()->geometry();
        stPlace.PosX = objRect.x();
        stPlace.PosY = objRect.y();
        stPlace.Width = objRect.width();
        stPlace.Height = objRect.height();
        SetChipPlace(quint32(m_nCurrPageID), stPlace);
    }
}

void CDlgSysBoard::AlignFrames(BOARD_ALIGN_EN enAlign)
{
    const QList<SelectWidget *> lstOps = Operands(false);
    // Aligning needs a second frame to align with. Leaving before the snapshot keeps a useless
    // step off the undo list.
    if (lstOps.size() < 2)
        return;
    PushUndoSnapshot(lstOps);
    QList<QRect> lstRects;
    for (SelectWidget *pFrame : lstOps)
        lstRects.append(pFrame->geometry());
    // All targets are worked out from the rectangles as they were before any frame moves; position
    // i belongs to operand i, so both lists must keep the same order.
    const QList<QPoint> lstPos = AlignFramePositions(enAlign, lstRects);
    for (int i = 0; i < lstOps.size(); ++i)
        lstOps.at(i)->MoveTo(lstPos.at(i).x(), lstPos.at(i).y());
    SaveChipPlaces();
    // Takes the focus back, so that Ctrl+Z or the arrow keys work on the board straight after the
    // command.
    setFocus();
}

void CDlgSysBoard::DistributeFrames(bool bHorizontal)
{
    const QList<SelectWidget *> lstOps = Operands(false);
    // Two frames have none between them to space out, so at least three are needed.
    if (lstOps.size() < 3)
        return;
    PushUndoSnapshot(lstOps);
    QList<QRect> lstRects;
    for (SelectWidget *pFrame : lstOps)
        lstRects.append(pFrame->geometry());
    const QList<QPoint> lstPos = DistributeFramePositions(bHorizontal, lstRects);
    for (int i = 0; i < lstOps.size(); ++i)
        lstOps.at(i)->MoveTo(lstPos.at(i).x(), lstPos.at(i).y());
    SaveChipPlaces();
    setFocus();
}

void CDlgSysBoard::SameSize(bool bWidth, bool bHeight)
{
    const QList<SelectWidget *> lstOps = Operands(false);
    if (lstOps.size() < 2)
        return;
    PushUndoSnapshot(lstOps);
    // The first operand in list order sets the size, and the others keep their top left corner.
    // With a reference of 200 x 100, a chip of 80 x 60 becomes 200 x 60 for equal width, 80 x 100
    // for equal height and 200 x 100 for both.
    const QSize objRef = lstOps.first()->getWidget()->size();
    for (int i = 1; i < lstOps.size(); ++i) {
        QWidget *pChip = lstOps.at(i)->getWidget();
        const QRect objRect = pChip->geometry();
        pChip->setGeometry(objRect.x(), objRect.y(), bWidth ? objRef.width() : objRect.width(),
                           bHeight ? objRef.height() : objRect.height());
    }
    SaveChipPlaces();
    setFocus();
}

void CDlgSysBoard::slAlignTop() { AlignFrames(BOARD_ALIGN_TOP); }
void CDlgSysBoard::slAlignBottom() { AlignFrames(BOARD_ALIGN_BOTTOM); }
void CDlgSysBoard::slAlignLeft() { AlignFrames(BOARD_ALIGN_LEFT); }
void CDlgSysBoard::slAlignRight() { AlignFrames(BOARD_ALIGN_RIGHT); }
void CDlgSysBoard::slAlignHrzmid() { AlignFrames(BOARD_ALIGN_HRZMID); }
void CDlgSysBoard::slAlignVermid() { AlignFrames(BOARD_ALIGN_VERMID); }
void CDlgSysBoard::slAlignHrzmiDist() { DistributeFrames(true); }
void CDlgSysBoard::slAlignVermiDist() { DistributeFrames(false); }
void CDlgSysBoard::slSameWidth() { SameSize(true, false); }
void CDlgSysBoard::slSameHeight() { SameSize(false, true); }
void CDlgSysBoard::slSameHW() { SameSize(true, true); }
void CDlgSysBoard::slPlaceTopLayer() { MoveLayer(true); }
void CDlgSysBoard::slPlaceBottomLayer() { MoveLayer(false); }

// Changes the list order, the stacking on screen and the order in the store together, because
// ReloadChips creates the chips in the store's order. Bringing A and B of A, B, C, D to the top
// gives C, D, A, B.
void CDlgSysBoard::MoveLayer(bool bTop)
{
    const QList<SelectWidget *> lstOps = Operands(false);
    for (SelectWidget *pFrame : lstOps) {
        const CChipData *pChip = ChipDataOf(pFrame);
        if (pChip == nullptr) {
            qDebug() << "Error Chip";
            continue;
        }
        m_lstFrames.removeOne(pFrame);
        if (bTop) {
            m_lstFrames.append(pFrame);
            pFrame->RaiseFrame();
            MoveChipToTop(pChip->GetChipID());
        } else {
            m_lstFrames.prepend(pFrame);
            pFrame->LowerFrame();
            MoveChipToBottom(pChip->GetChipID());
        }
    }
    m_bIndexDirty = true;
}

// Nothing is copied yet. The selection itself is the clipboard: this notes the source page,
// changes the cursor and waits for the press that calls PasteChips.
void CDlgSysBoard::slCopyChip()
{
    if (!m_bEditing || Operands(false).isEmpty())
        return;
    if (!m_pCopyCursor) {
        const QPixmap objPixmap(QStringLiteral(":/img/copy"));
        m_pCopyCursor = std::make_unique<QCursor>(objPixmap, objPixmap.width() / 2, objPixmap.height() / 2);
    }
    m_nCopySrcPageID = m_nCurrPageID;
    setCursor(*m_pCopyCursor);
    m_bCopyPending = true;
}

void CDlgSysBoard::PasteChips(const QPoint &objPoint)
{
    // The operands must be gathered before the selection is dropped, as being selected is what
    // marks them for copying.
    const QList<SelectWidget *> lstOps = Operands(false);
    for (SelectWidget *pFrame : lstOps)
        pFrame->SetSelected(false);
    if (lstOps.isEmpty())
        return;
    bool bReference = false;
    // On the same page the copies are new chips without a question. On another page, yes puts the
    // very same chips there too, sharing one record, and no makes independent copies.
    if (m_nCopySrcPageID != m_nCurrPageID)
        bReference = AskYesNo(GetMsgText(MSG_ADD_AS_REFERENCE));
    // The first operand's corner lands on the click and the rest keep their distances. With the
    // first at (40, 60) and a click at (100, 100) the offset is (60, 40), so a chip at (140, 60)
    // is copied to (200, 100).
    const QPoint objOffset = objPoint - lstOps.first()->geometry().topLeft();
    for (SelectWidget *pFrame : lstOps) {
        const CChipData *pChip = ChipDataOf(pFrame);
        CHIP_PLACE_S stPlace;
        if (pChip == nullptr || !GetChipPlace(quint32(m_nCopySrcPageID), pChip->GetChipID(), stPlace))
            continue;
        if (bReference) {
            // A reference keeps the position and size it has on the source page; the clicked point
            // plays no part.
            SetChipPlace(quint32(m_nCurrPageID), stPlace);
            continue;
        }
        CHIP_PARA_S stChip;
        if (GetChipCfg(pChip->GetChipID(), stChip))
            AddNewChip(stChip, QRect(pFrame->geometry().topLeft() + objOffset, QSize(stPlace.Width, stPlace.Height)));
    }
    // Shows the chips just referenced: their frames were hidden here and now have a place on this
    // page.
    slPageChanged(m_nCurrPageID);
    ShowSelectedChipPara();
}

void CDlgSysBoard::AddNewChip(const CHIP_PARA_S &stChip, const QRect &objRect)
{
    CHIP_PARA_S stNew = stChip;
    // The copy must not keep the source's ID. The place and the new widget use the one AddChipCfg
    // leaves in stNew, so the record has to be added before either is made.
    stNew.ID = 0;
    if (!AddChipCfg(stNew))
        return;
    const CHIP_PLACE_S stPlace{stNew.ID, objRect.x(), objRect.y(), objRect.width(), objRect.height()};
    SetChipPlace(quint32(m_nCurrPageID), stPlace);

    QWidget *pChip = CreateChipByType(stNew.Type, this);
    SelectWidget *pFrame = NewChipFrame();
    if (!ApplyChipCfg(pFrame, pChip, stNew, true, true)) {
        if (pFrame != nullptr)
            pFrame->deleteLater();
        if (pChip != nullptr)
            pChip->deleteLater();
        qDebug() << "Copy New Chip Failed:" << stNew.ID << stNew.Type;
        return;
    }
    m_lstFrames.append(pFrame);
    m_bIndexDirty = true;
    // The frame was made after SetBoardEditMode went through the list, so it has to be made active
    // by itself.
    pFrame->SetActive(true);
    pFrame->SetSelected(true);
    PlaceChip(pChip, stPlace);
    ShowSelectedChipPara();
}

void CDlgSysBoard::slDelChip()
{
    if (!m_bEditing)
        return;
    const QList<SelectWidget *> lstOps = Operands(false);
    if (lstOps.isEmpty() || !AskYesNo(GetMsgText(MSG_DEL_CHIPS)))
        return;
    for (SelectWidget *pFrame : lstOps) {
        if (pFrame->getWidget() == nullptr) {
            qDebug() << "Error Del Src Chip2.";
            continue;
        }
        const CChipData *pChip = ChipDataOf(pFrame);
        if (pChip == nullptr) {
            qDebug() << "Error Del Src Chip3.";
            continue;
        }
        // The frame goes only if the store answers true. Otherwise it is kept, and the page
        // refresh below shows or hides it by whether it still has a place here.
        if (DeleteChipCfg(quint32(m_nCurrPageID), pChip->GetChipID()))
            RemoveFrame(pFrame);
    }
    slPageChanged(m_nCurrPageID);
    ShowSelectedChipPara();
}

// Takes over settings changed outside the board. The place is read again as well, since position
// and size may be among them; a chip that is not on the current page gets its settings alone.
void CDlgSysBoard::slChipParaChanged(quint32 nChipID)
{
    SelectWidget *pFrame = FindChipFrame(nChipID);
    CHIP_PARA_S stChip;
    if (pFrame == nullptr || !GetChipCfg(nChipID, stChip))
        return;
    ApplyChipCfg(pFrame, pFrame->getWidget(), stChip, false, true);
    CHIP_PLACE_S stPlace;
    if (GetChipPlace(quint32(m_nCurrPageID), nChipID, stPlace))
        PlaceChip(pFrame->getWidget(), stPlace);
}

void CDlgSysBoard::dragEnterEvent(QDragEnterEvent *pEvent)
{
    // Chips are dropped only while the board is edited.
    if (m_bEditing && pEvent->mimeData()->hasText())
        pEvent->acceptProposedAction();
}

void CDlgSysBoard::dropEvent(QDropEvent *pEvent)
{
    if (!m_bEditing || !pEvent->mimeData()->hasText())
        return;
    if (m_nCurrPageID < 1) {
        ShowToast(GetMsgText(MSG_NO_VALID_PAGE));
        return;
    }
    DropChip(pEvent->mimeData()->text(), pEvent->pos());
    pEvent->acceptProposedAction();
}

// Accepts the drag prefix followed by a type number, so the prefix and "12" mean type 12. Other
// text, a tail that is no number and an unknown type are ignored without a message.
void CDlgSysBoard::DropChip(const QString &strText, const QPoint &objPoint)
{
    const QString strPrefix = QString::fromLatin1(CHIP_DRAG_PREFIX);
    if (!strText.startsWith(strPrefix))
        return;
    bool bOk = false;
    const int nType = strText.mid(strPrefix.size()).toInt(&bOk);
    const CHIP_TYPE_INFO_S *pInfo = bOk ? FindChipTypeInfo(nType) : nullptr;
    if (pInfo == nullptr)
        return;
    CHIP_PARA_S stChip;
    stChip.Type = nType;
    stChip.Intvl = NEW_CHIP_INTVL;
    CHIP_EXTRO_PARA_LIST lstParas;
    GetChipDefaultParas(nType, lstParas);
    stChip.ExtroPara = FormatExtroParas(lstParas);
    // Clearing the selection first leaves the new chip as the only one selected, so its settings
    // are the ones announced.
    DeselectAll();
    AddNewChip(stChip, QRect(objPoint, QSize(pInfo->nDefWidth, pInfo->nDefHeight)));
    setFocus();
}

// The page colour is already filled in from the palette. The picture goes on first, or it would
// cover the rubber band and the grid.
void CDlgSysBoard::paintEvent(QPaintEvent *pEvent)
{
    Q_UNUSED(pEvent)
    PAGE_PARA_S stPage;
    if (!GetPageCfg(quint32(m_nCurrPageID), stPage))
        return;
    QPainter objPainter(this);
    if (!stPage.PicPath.isEmpty())
        drawBackImage(&objPainter, stPage.PicPath);
    if (m_bBandActive)
        drawRubberBand(&objPainter);
    if (m_bEditing)
        drawGrid(&objPainter);
}

void CDlgSysBoard::drawBackImage(QPainter *pPainter, const QString &strPicPath)
{
    // Chips repaint on every value and the board under them with them: the
    // file is read once per path, not on every paint.
    if (strPicPath != m_strPicPath) {
        // The path is noted even if loading fails, so an unreadable file is not tried again on
        // every paint. The picture is stretched to the board's size without keeping its
        // proportions.
        m_strPicPath = strPicPath;
        m_objPicture = QPixmap(strPicPath);
    }
    if (!m_objPicture.isNull())
        pPainter->drawPixmap(QRect(0, 0, width(), height()), m_objPicture);
}

void CDlgSysBoard::drawRubberBand(QPainter *pPainter)
{
    pPainter->save();
    pPainter->setPen(QPen(Qt::blue, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    pPainter->setBrush(Qt::NoBrush);
    pPainter->drawRect(QRect(m_objBandStart, m_objBandCurr).normalized());
    pPainter->restore();
}

void CDlgSysBoard::drawGrid(QPainter *pPainter)
{
    pPainter->save();
    pPainter->setRenderHint(QPainter::Antialiasing, false);
    pPainter->setPen(QPen(Qt::gray, 2, Qt::SolidLine));
    QVector<QPoint> vecPoints;
    // Room for the largest possible count, so the list doesn't grow while it is filled: a board of
    // 1920 x 1080 reserves 97 * 55 = 5335 points and uses 96 * 54 = 5184. They are then drawn in a
    // single call.
    vecPoints.reserve((width() / GRID_STEP + 1) * (height() / GRID_STEP + 1));
    for (int x = 0; x < width(); x += GRID_STEP) {
        for (int y = 0; y < height(); y += GRID_STEP)
            vecPoints.append(QPoint(x, y));
    }
    pPainter->drawPoints(vecPoints.constData(), vecPoints.size());
    pPainter->restore();
}
