#pragma once

// Turns a raw range and a scaled range into the gain and offset a data
// point applies to each raw value. The sums live in scalingrules.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class CDlgCoefAssit : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgCoefAssit(QWidget *pParent = nullptr);

    bool GetCoefs(double &dGain, double &dOffset) const;

    QLineEdit *RawMinEdit() const { return m_pRawMin; }
    QLineEdit *RawMaxEdit() const { return m_pRawMax; }
    QLineEdit *ScaledMinEdit() const { return m_pScaledMin; }
    QLineEdit *ScaledMaxEdit() const { return m_pScaledMax; }
    QLabel *ResultLabel() const { return m_pResult; }
    QPushButton *OkButton() const { return m_pOkBtn; }

public slots:
    void slUpdateValues();
    void slConfirm();

private:
    void BuildUI();

    QLineEdit *m_pRawMin = nullptr;
    QLineEdit *m_pRawMax = nullptr;
    QLineEdit *m_pScaledMin = nullptr;
    QLineEdit *m_pScaledMax = nullptr;
    QLabel *m_pResult = nullptr;
    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
    bool m_bValid = false;
};
