#pragma once

// The small modal dialog that picks one value out of a short list: one
// option button per choice, OK and Cancel. Callers may disable choices that
// do not fit before running it, then read the chosen value or its text.
// OK is offered only while a choice is checked, so an accepted dialog always
// has a value; GetSelValue answers -1 otherwise and callers ignore that.
// A dialog that writes a value may also take any whole number besides the
// labelled ones. The dialog is at least as wide as its title.

#include "app/enumitem.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class CKvRadioButton;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class CDlgEnumSelect : public QDialog
{
    Q_OBJECT

public:
    // The items; the first item whose stored name equals strCurrName is
    // checked, else the item of value 0.
    CDlgEnumSelect(const QList<DATA_ENUM_ITEM_S> &objItems, const QString &strCurrName,
                   const QString &strTitle, QWidget *pParent = nullptr);
    // The items; the item of that value is checked.
    CDlgEnumSelect(const QList<DATA_ENUM_ITEM_S> &objItems, qint32 nCurrValue, const QString &strTitle,
                   QWidget *pParent = nullptr);
    // One item per text, valued by its index; the last text equal to
    // strCurrText is checked, else the first.
    CDlgEnumSelect(const QStringList &objTexts, const QString &strCurrText, const QString &strTitle,
                   QWidget *pParent = nullptr);
    // The rows of an enumeration label table; an unknown key leaves the
    // dialog empty.
    CDlgEnumSelect(qint32 nEnumKey, qint32 nCurrValue, const QString &strTitle, QWidget *pParent = nullptr);

    // The text of the checked choice; empty when none is checked.
    QString GetSelText() const;
    // The value of the first item whose text is the checked choice's text;
    // -1 when none is checked.
    qint16 GetSelValue() const;

    // Adds a choice of any whole number, typed in a field beside it. The
    // current value strCurrent (a label or a number) is checked: a number
    // without a label stands in the field.
    void OfferAnyNumber(const QString &strCurrent);

    void DisableValue(qint32 nValue);
    void DisableItem(qint32 nValue) { DisableValue(nValue); }
    void EnableOnlyValues(const QList<qint32> &objValues);
    void DisableAllBut(qint32 nValue);

public slots:
    // Without a checked choice OK means nothing was chosen: it cancels.
    void accept() override;

private:
    void BuildUI(qint32 nSelValue);
    void slUpdateOkButton();
    CKvRadioButton *checkedButton() const;

    QList<DATA_ENUM_ITEM_S> m_objItems;
    QList<CKvRadioButton *> m_objButtons; // one per item, in item order
    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
    QVBoxLayout *m_pLayout = nullptr;
    // The choice of any number and its field, when offered.
    CKvRadioButton *m_pNumberBtn = nullptr;
    QLineEdit *m_pNumberEdit = nullptr;
};
