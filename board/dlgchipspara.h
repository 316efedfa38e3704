#pragma once

// The chip parameter panel at the right of the data page in edit mode: the
// place, size and refresh period of the one selected chip, the extra
// parameters of its type, the data points bound to it and its lock. Every
// edit is written to the project store at once and announced with
// siChipParaChanged so the board re-applies the stored record.

#include "board/extroparas.h"

#include <QWidget>

class CKvSwitchButton;
class CKvTableWidget;
class QLabel;
class QPushButton;
class QTableWidgetItem;
struct CHIP_PARA_S;

class CDlgChipsPara : public QWidget
{
    Q_OBJECT

public:
    enum PARA_COLUMN_EN { COL_NAME = 0, COL_VALUE, COL_KEY, COL_NUM };

    explicit CDlgChipsPara(QWidget *pParent = nullptr);

    // Shows one chip of a page; 0 for either empties and disables the panel.
    void ShowChipPara(quint32 nPageID, quint32 nChipID);

    quint32 GetPageID() const { return m_nPageID; }
    quint32 GetChipID() const { return m_nChipID; }
    QLabel *GetTitleLabel() const { return m_pTitle; }
    CKvSwitchButton *GetLockSwitch() const { return m_pLockSwitch; }
    CKvTableWidget *GetStdTable() const { return m_pStdTable; }
    CKvTableWidget *GetExtroTable() const { return m_pExtroTable; }
    CKvTableWidget *GetDataTable() const { return m_pDataTable; }
    QPushButton *GetAddButton() const { return m_pAddBtn; }
    QPushButton *GetDelButton() const { return m_pDelBtn; }

signals:
    void siChipParaChanged(quint32 nChipID);

public slots:
    void slChipPosChanged(quint32 nPageID, quint32 nChipID);
    void slChipLock();
    void slSTDParaTblCellChanged(int nRow, int nColumn);
    void slExtroParaTblCellChanged(int nRow, int nColumn);
    void slExtroParaTblCellDoubleClicked(int nRow, int nColumn);
    void slDataParaTblCellDoubleClicked(int nRow, int nColumn);
    void slAddData();
    void slDelData();
    // Empties an image file parameter (the file dialog's cancel keeps it).
    void slClearExtroFile(int nRow);

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    void BuildUI();
    void ShowChipPlace();
    void ClearStdValues();
    void FillExtroParas();
    void FillBindDatas(const CHIP_PARA_S &stChip);
    void ApplyLockState();
    void ApplyChipPara();
    bool BuildParaList(CHIP_PARA_S &stChip, CHIP_EXTRO_PARA_LIST &lstParas) const;
    void ShowExtroValue(QTableWidgetItem *pItem, const CHIP_EXTRO_PARA_S &stPara);
    void SelectBindDatas();
    void ShowExtroMenu(const QPoint &objPos);

    quint32 m_nPageID = 0;
    quint32 m_nChipID = 0;
    QLabel *m_pTitle = nullptr;
    CKvSwitchButton *m_pLockSwitch = nullptr;
    CKvTableWidget *m_pStdTable = nullptr;
    CKvTableWidget *m_pExtroTable = nullptr;
    QWidget *m_pDataBlock = nullptr;
    CKvTableWidget *m_pDataTable = nullptr;
    QPushButton *m_pAddBtn = nullptr;
    QPushButton *m_pDelBtn = nullptr;
};
