/*
 * Builds a column or grid of option buttons from a list of values and reports which one is
 * checked. The constructors differ in where the items come from and how the current one is found;
 * each then hands a value to BuildUI, unless the label table has no rows. Buttons and items share
 * one index, which the methods that disable choices rely on. checkedButton decides what counts as
 * chosen, and the OK button, accept and both getters go by it. OfferAnyNumber adds one more choice
 * outside the item list, so it needs the finished layout.
 */
#include "devcfg/dlgenumselect.h"

#include "app/enumlabel.h"
#include "app/msgtable.h"
#include "widgets/platform/kvradiobutton.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Up to two choices stand side by side, up to eight in one column, more
// in rows of four.
constexpr int MAX_ONE_ROW = 2;
constexpr int MAX_ONE_COLUMN = 8;
constexpr int GRID_COLUMNS = 4;
constexpr int MSG_ANY_NUMBER = 1897;
// Beside the title, a window manager's title bar holds an icon and its
// buttons.
constexpr int TITLE_BAR_ROOM = 140;

// A whole number as a register or two take it.
const QRegularExpression ANY_NUMBER(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]{1,20}")));

} // namespace

CDlgEnumSelect::CDlgEnumSelect(const QList<DATA_ENUM_ITEM_S> &objItems, const QString &strCurrName,
                               const QString &strTitle, QWidget *pParent)
    : QDialog(pParent), m_objItems(objItems)
{
    // Also stands when no name matches. If no item has the value 0 either, nothing is checked and
    // OK starts disabled.
    qint32 nSelValue = 0;
    for (const DATA_ENUM_ITEM_S &stItem : m_objItems) {
        if (stItem.Name == strCurrName) {
            nSelValue = stItem.Value;
            break;
        }
    }
    setWindowTitle(strTitle);
    BuildUI(nSelValue);
}

CDlgEnumSelect::CDlgEnumSelect(const QList<DATA_ENUM_ITEM_S> &objItems, qint32 nCurrValue,
                               const QString &strTitle, QWidget *pParent)
    : QDialog(pParent), m_objItems(objItems)
{
    setWindowTitle(strTitle);
    BuildUI(nCurrValue);
}

CDlgEnumSelect::CDlgEnumSelect(const QStringList &objTexts, const QString &strCurrText,
                               const QString &strTitle, QWidget *pParent)
    : QDialog(pParent)
{
    qint32 nSelValue = 0;
    for (int i = 0; i < objTexts.size(); ++i) {
        DATA_ENUM_ITEM_S stItem;
        // The index serves as the value, so BuildUI can check a text by its position.
        stItem.Value = i;
        stItem.Name = objTexts.at(i);
        m_objItems << stItem;
        if (objTexts.at(i) == strCurrText)
            nSelValue = i;
    }
    setWindowTitle(strTitle);
    BuildUI(nSelValue);
}

CDlgEnumSelect::CDlgEnumSelect(qint32 nEnumKey, qint32 nCurrValue, const QString &strTitle,
                               QWidget *pParent)
    : QDialog(pParent)
{
    setWindowTitle(strTitle);
    qint32 nCount = 0;
    const DATA_ENUM_ITEM_S *pItems = GetEnumTable(nEnumKey, nCount);
    // Leaves before BuildUI, so the layout and the OK button stay null. OfferAnyNumber and
    // slUpdateOkButton test for that, and accept then cancels since nothing can be checked.
    if (pItems == nullptr || nCount <= 0)
        return;
    for (qint32 i = 0; i < nCount; ++i)
        m_objItems << pItems[i];
    BuildUI(nCurrValue);
}

// Expects m_objItems to be complete, as it makes one button per item in the same order. It is run
// once, from a constructor.
void CDlgEnumSelect::BuildUI(qint32 nSelValue)
{
    auto *pGrid = new QGridLayout;
    pGrid->setSpacing(10);
    pGrid->setContentsMargins(0, 0, 0, 0);
    const int nCount = m_objItems.size();
    for (int i = 0; i < nCount; ++i) {
        const DATA_ENUM_ITEM_S &stItem = m_objItems.at(i);
        auto *pButton = new CKvRadioButton(GetEnumItemName(&stItem), this);
        pButton->setChecked(stItem.Value == nSelValue);
        connect(pButton, &QAbstractButton::toggled, this, &CDlgEnumSelect::slUpdateOkButton);
        m_objButtons << pButton;
        // In the grid the index gives the place: of ten choices, the one at index 6 goes to row 1,
        // column 2 (6 / 4 and 6 % 4).
        if (nCount <= MAX_ONE_ROW)
            pGrid->addWidget(pButton, 0, i, Qt::AlignLeft);
        else if (nCount <= MAX_ONE_COLUMN)
            pGrid->addWidget(pButton, i, 0, Qt::AlignLeft);
        else
            pGrid->addWidget(pButton, i / GRID_COLUMNS, i % GRID_COLUMNS, Qt::AlignLeft);
    }

    m_pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    m_pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {m_pOkBtn, m_pCancelBtn}) {
        pButton->setFixedSize(120, 35);
        pButton->setObjectName("greenButton");
    }
    connect(m_pOkBtn, &QPushButton::clicked, this, &CDlgEnumSelect::accept);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &CDlgEnumSelect::reject);
    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(50);
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addWidget(m_pOkBtn);
    pButtons->addWidget(m_pCancelBtn);

    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setSpacing(10);
    m_pLayout->setContentsMargins(5, 5, 5, 5);
    m_pLayout->addLayout(pGrid);
    m_pLayout->addLayout(pButtons);
    // The initial check was set before toggled was connected and before the OK button existed, so
    // its state is worked out here.
    slUpdateOkButton();

    // The whole title shows, unless the screen is narrower: the layout is
    // at least as wide as the title bar needs.
    const QScreen *pScreen = QGuiApplication::primaryScreen();
    int nTitleWidth = fontMetrics().horizontalAdvance(windowTitle()) + TITLE_BAR_ROOM;
    if (pScreen != nullptr)
        nTitleWidth = qMin(nTitleWidth, pScreen->availableGeometry().width());
    // A spacer without height that only holds the width open. The 10 taken off are the layout's
    // left and right margins: a title 300 wide needs 440, so the spacer gets 430.
    m_pLayout->addSpacerItem(new QSpacerItem(nTitleWidth - 10, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
}

// Does nothing on a dialog without a layout, or when called a second time, so there is at most one
// number row.
void CDlgEnumSelect::OfferAnyNumber(const QString &strCurrent)
{
    if (m_pLayout == nullptr || m_pNumberBtn != nullptr)
        return;
    m_pNumberBtn = new CKvRadioButton(GetMsgText(MSG_ANY_NUMBER), this);
    m_pNumberBtn->setObjectName(QStringLiteral("anyNumberChoice"));
    m_pNumberEdit = new QLineEdit(this);
    m_pNumberEdit->setObjectName(QStringLiteral("anyNumberEdit"));
    m_pNumberEdit->setValidator(new QRegularExpressionValidator(ANY_NUMBER, m_pNumberEdit));
    auto *pRow = new QHBoxLayout;
    pRow->setSpacing(10);
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->addWidget(m_pNumberBtn);
    pRow->addWidget(m_pNumberEdit, 1);
    // Index 1 puts the row between the choices and the OK and Cancel buttons.
    m_pLayout->insertLayout(1, pRow);
    connect(m_pNumberBtn, &QAbstractButton::toggled, this, &CDlgEnumSelect::slUpdateOkButton);
    // Typing a number chooses it. The OK button is updated here as well, because setChecked emits
    // no toggled when the button is checked already; emptying the field thus disables OK although
    // the button stays checked.
    connect(m_pNumberEdit, &QLineEdit::textChanged, this, [this] {
        if (!m_pNumberEdit->text().isEmpty())
            m_pNumberBtn->setChecked(true);
        slUpdateOkButton();
    });

    // The current value checks its label, else stands as a number.
    const QString strValue = strCurrent.trimmed();
    CKvRadioButton *pCurrent = nullptr;
    // Labels win over the field: with an item of value 3, "3" checks that item, while "17" without
    // an item goes into the field. A text that is neither leaves the choice made by BuildUI as it
    // is.
    for (int i = 0; i < m_objItems.size() && pCurrent == nullptr; ++i) {
        if (GetEnumItemName(&m_objItems.at(i)) == strValue || QString::number(m_objItems.at(i).Value) == strValue)
            pCurrent = m_objButtons.at(i);
    }
    if (pCurrent != nullptr) {
        pCurrent->setChecked(true);
    } else if (ANY_NUMBER.match(strValue).hasMatch()) {
        m_pNumberEdit->setText(strValue);
        m_pNumberBtn->setChecked(true);
    }
    slUpdateOkButton();
}

void CDlgEnumSelect::slUpdateOkButton()
{
    if (m_pOkBtn != nullptr)
        m_pOkBtn->setEnabled(checkedButton() != nullptr);
}

// The one place that defines a valid choice. A checked number button with an empty field, or with
// just "-" in it, does not count, so OK stays disabled until a digit is there.
CKvRadioButton *CDlgEnumSelect::checkedButton() const
{
    for (CKvRadioButton *pButton : m_objButtons) {
        if (pButton->isChecked())
            return pButton;
    }
    // The number counts once the field holds one.
    if (m_pNumberBtn != nullptr && m_pNumberBtn->isChecked() && m_pNumberEdit->hasAcceptableInput())
        return m_pNumberBtn;
    return nullptr;
}

void CDlgEnumSelect::accept()
{
    // The disabled button already keeps a click from getting here; this covers calls of accept by
    // other ways.
    if (checkedButton() == nullptr) {
        reject();
        return;
    }
    QDialog::accept();
}

QString CDlgEnumSelect::GetSelText() const
{
    const CKvRadioButton *pButton = checkedButton();
    // The null test must come first: with nothing checked and no number offered both pointers are
    // null and would compare equal, and m_pNumberEdit is null then too. The typed number is
    // returned as it stands in the field, so leading zeros are kept.
    if (pButton != nullptr && pButton == m_pNumberBtn)
        return m_pNumberEdit->text();
    return pButton != nullptr ? pButton->text() : QString();
}

// Finds the item through its displayed text, not through the button's index. Since -1 can also be
// a real value, the dialog's result is what tells whether something was chosen.
qint16 CDlgEnumSelect::GetSelValue() const
{
    const CKvRadioButton *pButton = checkedButton();
    if (pButton == nullptr)
        return -1;
    if (pButton == m_pNumberBtn)
        return static_cast<qint16>(m_pNumberEdit->text().toInt());
    for (const DATA_ENUM_ITEM_S &stItem : m_objItems) {
        if (GetEnumItemName(&stItem) == pButton->text())
            return static_cast<qint16>(stItem.Value);
    }
    return -1;
}

// Stops at the first item of that value; an unknown value changes nothing. The button is only
// disabled, not unchecked.
void CDlgEnumSelect::DisableValue(qint32 nValue)
{
    for (int i = 0; i < m_objItems.size(); ++i) {
        if (m_objItems.at(i).Value == nValue) {
            m_objButtons.at(i)->setEnabled(false);
            return;
        }
    }
}

// Sets every item's button both ways, so it also enables choices that were disabled before. With
// items 0, 1 and 2 and the list 1, 5, just item 1 is enabled and the 5 has no effect. The choice
// of any number is not affected.
void CDlgEnumSelect::EnableOnlyValues(const QList<qint32> &objValues)
{
    for (int i = 0; i < m_objItems.size(); ++i)
        m_objButtons.at(i)->setEnabled(objValues.contains(m_objItems.at(i).Value));
}

// Only disables: if nValue itself was disabled earlier it stays so, unlike with EnableOnlyValues.
// A value that no item has disables all the labelled choices.
void CDlgEnumSelect::DisableAllBut(qint32 nValue)
{
    for (int i = 0; i < m_objItems.size(); ++i) {
        if (m_objItems.at(i).Value != nValue)
            m_objButtons.at(i)->setEnabled(false);
    }
}
