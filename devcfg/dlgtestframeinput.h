#pragma once

// Takes a Modbus PDU (function code and data, typed as hex) and a start
// address and hands them to the data table's parser; the dialog closes only
// when the parser answers "OK", otherwise its answer is shown and the input
// stays for the user to correct.

#include <QByteArray>
#include <QDialog>

class QSpinBox;
class QTextEdit;

class CDlgTestFrameInput : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgTestFrameInput(QWidget *pParent = nullptr);

signals:
    // The parser must be connected directly: its answer is used at once.
    QString siParseRawFrame(quint16 nBngrAddr, QByteArray objData);

private slots:
    void slCheckInput();

private:
    void BuildUI();

    QSpinBox *m_pAddrSpin = nullptr;
    QTextEdit *m_pPduEdit = nullptr;
};
