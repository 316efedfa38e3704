#pragma once

// Page 1 of the main window, the dashboard: one page of chips on the board.
// In run mode only the board shows; in edit mode (administrators) the chip
// palette, the toolbar with the page list and the arrange commands, and the
// chip parameter panel appear around it.

#include <QWidget>

class CDlgChipsPara;
class CDlgSysBoard;
class CTreeContents;
class QComboBox;
class QScrollArea;
class QToolBar;

class CDlgSysData : public QWidget
{
    Q_OBJECT

public:
    explicit CDlgSysData(QWidget *pParent = nullptr);

    // After a profile is opened: its pages listed, run mode, page 1 shown.
    void ReloadProfile();

    CDlgSysBoard *GetBoard() const { return m_pBoard; }
    QToolBar *GetToolBar() const { return m_pToolBar; }
    QComboBox *GetPageList() const { return m_pPageList; }
    CTreeContents *GetPalette() const { return m_pPalette; }
    CDlgChipsPara *GetChipsPara() const { return m_pChipsPara; }

public slots:
    // true enters edit mode, false returns to run mode.
    void slOperModeChaned(bool bIsEditing);
    void slSelectedChips(int nNodeId);
    void slShowChipPara(quint32 nPageID, quint32 nChipID);
    void slShowPageMgr();
    void slPageListChanged();
    // A user who is no administrator any more leaves edit mode.
    void slUserChanged();

private:
    void BuildToolBar();
    void FillPageList();

    CDlgSysBoard *m_pBoard = nullptr;
    QScrollArea *m_pScrollArea = nullptr;
    QToolBar *m_pToolBar = nullptr;
    QComboBox *m_pPageList = nullptr;
    CTreeContents *m_pPalette = nullptr;
    CDlgChipsPara *m_pChipsPara = nullptr;
    QScrollArea *m_pParaScroll = nullptr;
};
