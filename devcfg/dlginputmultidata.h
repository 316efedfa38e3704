#pragma once

// Takes a list of values, one per line (a column pasted from a spreadsheet
// works too). Values come in and go out separated by blanks.

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTextEdit;

class CDlgInputMultiData : public QDialog
{
    Q_OBJECT

public:
    // strValues: the values separated by blanks.
    explicit CDlgInputMultiData(const QString &strValues, QWidget *pParent = nullptr);

    // The entered values in order: blanks and tabs removed, empty lines dropped.
    QStringList GetDataList() const;

private:
    void BuildUI();

    QTextEdit *m_pTextEdit = nullptr;
    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
};
