#pragma once

// The history parameters: the save interval in seconds and the title shown
// above the history table and used in export names and print subtitles.
// A new interval goes to the core services at once.

#include <QDialog>

class CKvTableWidget;

class CDlgHisDataParaMgr : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgHisDataParaMgr(QWidget *pParent = nullptr);

    CKvTableWidget *Table() const { return m_pTable; }

signals:
    void siNewHisDataSaveIntvl(quint32 nTime);

public slots:
    void slParaChanged(int row, int column);
    void slConfirmParaChanged();

private:
    void InitUI();
    void LoadParas();

    CKvTableWidget *m_pTable = nullptr;
};
