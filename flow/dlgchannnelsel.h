#pragma once

// The M/N node's settings: the number of channels N (2 to 6) and how many
// of them must be active, M (1 to N - 1).

#include <QDialog>

class QComboBox;
class QPushButton;

class CDlgChannnelSel : public QDialog
{
    Q_OBJECT

public:
    CDlgChannnelSel(int nTotal, int nActive, QWidget *pParent = nullptr);

    int GetTotal() const;
    int GetActive() const;

    QComboBox *TotalBox() const { return m_pTotalBox; }
    QComboBox *ActiveBox() const { return m_pActiveBox; }

public slots:
    void slAllNumChanged();

private:
    void BuildUI(int nTotal, int nActive);
    void FillActive(int nTotal, int nActive);

    QComboBox *m_pTotalBox = nullptr;
    QComboBox *m_pActiveBox = nullptr;
    QPushButton *m_pOkButton = nullptr;
    QPushButton *m_pCancelButton = nullptr;
};
