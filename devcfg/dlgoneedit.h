#pragma once

// Asks for one value: a caption, one line edit, OK and Cancel. The type of
// the value given decides which characters the edit takes and the type of
// the value read back.

#include <QDialog>
#include <QVariant>

class QLineEdit;
class QPushButton;

class CDlgOneEdit : public QDialog
{
    Q_OBJECT

public:
    CDlgOneEdit(const QString &strLabel, const QVariant &objValue, QWidget *pParent = nullptr);

    // The edit's text as the given value's type (int, uint, qlonglong,
    // qulonglong, double; 0 of that type when it does not convert), or the
    // text itself for any other type.
    QVariant GetValue() const;

private:
    void BuildUI(const QString &strLabel);
    void SetValidator();

    QLineEdit *m_pEdit = nullptr;
    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
    QVariant m_objValue;
};
