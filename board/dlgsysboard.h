#pragma once

// The board of the data page: the chips of the project at their stored
// places, one page shown at a time. In run mode a 100 ms tick asks the
// device runtime for the data points of the chips that are due and hands
// the report to the chips bound to each point. In edit mode it is a layout
// editor: select, move, align, distribute, size, stack, copy, paste, drop
// and delete chips, with undo of geometry changes; every place change goes
// to the project store at once.

#include "board/boardlayoutrules.h"
#include "board/boardundohistory.h"
#include "board/chipvalueindex.h"
#include "comm/runtimerecords.h"
#include "model/configrecords.h"

#include <QCursor>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include <memory>

class CChipData;
class CSleepingTick;
class SelectWidget;

class CDlgSysBoard : public QWidget
{
    Q_OBJECT

public:
    explicit CDlgSysBoard(QWidget *pParent = nullptr);

    void ReloadChips();
    SelectWidget *NewChipFrame();
    bool ApplyChipCfg(SelectWidget *pFrame, QWidget *pChip, const CHIP_PARA_S &stChip, bool bAttach, bool bEdit);
    void SetBoardEditMode(bool bEdit);
    void PlaceChip(QWidget *pChip, const CHIP_PLACE_S &stPlace);
    void CollectRefreshData();
    // Drops the chips whose records are gone from the store (the page
    // manager deletes the chips of a deleted page), so a later chip that
    // reuses the ID meets no stale twin.
    void DropOrphanChips();

    void ShowSelectedChipPara();
    void DeselectAll();
    void MoveSelectedBy(int dx, int dy);
    void UndoLast();
    void ClearUndoHistory() { m_objUndo.Clear(); }

    bool IsEditing() const { return m_bEditing; }
    void SetEditing(bool bEditing) { m_bEditing = bEditing; }
    int GetCurrPageID() const { return m_nCurrPageID; }
    const QList<SelectWidget *> &GetFrames() const { return m_lstFrames; }
    const QList<KV_DEV_DATA_S> &GetRefreshData() const { return m_lstRefreshData; }
    int GetUndoCount() const { return m_objUndo.Count(); }
    bool IsCopyPending() const { return m_bCopyPending; }
    // The frame of the chip with that ID; null when the board has none.
    SelectWidget *FindChipFrame(quint32 nChipID) const;

signals:
    void siShowChipPara(quint32 nPageID, quint32 nChipID);
    void siChipPosChanged(quint32 nPageID, quint32 nChipID);

public slots:
    // Asks for the values due; false while no chip is bound to a data point.
    bool slUpdateAllData();
    void slMulDataReport(const QList<KV_DEV_DATA_MAP_S> &lstReport);
    void slPageChanged(qint32 nPage);

    void slChipPressed(QWidget *pChip);
    void slChipMoved(QWidget *pChip);
    void slChipParaChanged(quint32 nChipID);
    void slAlignTop();
    void slAlignBottom();
    void slAlignLeft();
    void slAlignRight();
    void slAlignHrzmid();
    void slAlignVermid();
    void slAlignHrzmiDist();
    void slAlignVermiDist();
    void slSameWidth();
    void slSameHeight();
    void slSameHW();
    void slPlaceTopLayer();
    void slPlaceBottomLayer();
    void slCopyChip();
    void slDelChip();

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void keyPressEvent(QKeyEvent *pEvent) override;
    void dragEnterEvent(QDragEnterEvent *pEvent) override;
    void dropEvent(QDropEvent *pEvent) override;

private:
    QList<SelectWidget *> Operands(bool bShownOnly) const;
    void PushUndoSnapshot(const QList<SelectWidget *> &lstFrames);
    void SaveChipPlaces();
    void PasteChips(const QPoint &objPoint);
    void AddNewChip(const CHIP_PARA_S &stChip, const QRect &objRect);
    void AlignFrames(BOARD_ALIGN_EN enAlign);
    void DistributeFrames(bool bHorizontal);
    void SameSize(bool bWidth, bool bHeight);
    void MoveLayer(bool bTop);
    void RemoveFrame(SelectWidget *pFrame);
    void DropChip(const QString &strText, const QPoint &objPoint);
    void EnsureIndex();
    void drawBackImage(QPainter *pPainter, const QString &strPicPath);
    void drawRubberBand(QPainter *pPainter);
    void drawGrid(QPainter *pPainter);

    QList<SelectWidget *> m_lstFrames;
    int m_nCurrPageID = 0;
    // Sleeps while no chip is bound to a data point; a chip set up or
    // changed wakes it.
    CSleepingTick *m_pRefreshTick = nullptr;
    QList<KV_DEV_DATA_S> m_lstRefreshData;
    bool m_bEditing = false;

    CBoardUndoHistory m_objUndo;
    QPoint m_objBandStart;
    QPoint m_objBandCurr;
    bool m_bBandActive = false;
    int m_nLastX = 0;
    int m_nLastY = 0;
    bool m_bDragActive = false;
    Qt::KeyboardModifiers m_enPressModifiers;
    std::unique_ptr<QCursor> m_pCopyCursor;
    bool m_bCopyPending = false;
    int m_nCopySrcPageID = 0;

    // The page's background image, read again only when its path changes.
    QString m_strPicPath;
    QPixmap m_objPicture;

    // Rebuilt before a report whenever frames or bindings changed.
    CChipValueIndex m_objIndex;
    bool m_bIndexDirty = true;
};
