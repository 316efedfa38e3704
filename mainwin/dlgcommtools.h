#pragma once

// The "Assist Tools" window: date-time and epoch seconds, a float and its
// bit pattern, text and hexadecimal bytes, the size and Modbus CRC-16 of
// typed bytes or of a file, and a file written out as a hexadecimal dump.
// The main window makes it on first use, without parent.

#include <QString>
#include <QWidget>

class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QTextEdit;

class CDlgCommTools : public QWidget
{
    Q_OBJECT

public:
    explicit CDlgCommTools(QWidget *pParent = nullptr);

    void SetCrcResults(quint16 nCrc, qint64 nSize);
    QString SourceFile() const { return m_strSrcFile; }

public slots:
    void slDateTimeChanged();
    void slEpochTime10Changed();
    void slEpochTime16Changed();
    void slDVFloatChanged();
    void slDV16Changed();
    void slDV10Changed();
    void slConvToString();
    void slConvToBytes();
    void slCountCRCSizeFromBytes();
    void slCountCRCSizeFromFile();
    void slConvToBytesFile();

protected:
    virtual void BuildUI();

private:
    QDateTimeEdit *m_pDateTimeEdit = nullptr;
    QLineEdit *m_pEpoch10Edit = nullptr;
    QLineEdit *m_pEpoch16Edit = nullptr;
    QLineEdit *m_pFloatEdit = nullptr;
    QLineEdit *m_pValue16Edit = nullptr;
    QLineEdit *m_pValue10Edit = nullptr;
    QTextEdit *m_pBytesEdit = nullptr;
    QPushButton *m_pBytesBtn = nullptr;
    QLineEdit *m_pSizeEdit = nullptr;
    QLineEdit *m_pCrc10Edit = nullptr;
    QLineEdit *m_pCrc16Edit = nullptr;
    QString m_strSrcFile;
};
