/*
 * Lays out the tab row and the edit button and passes their input on as signals: a tab change goes
 * out as turnPage, while a click on the button runs slEditStateChanged, which swaps the icon and
 * emits siEditing. The user type is read anew in SetEditVisible and slEditStateChanged, so a
 * change of user takes effect at the next call or click.
 */
#include "mainwin/wtitlewidget.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/syspara.h"
#include "mainwin/pagetable.h"
#include "mainwin/platform/tabrow.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

constexpr int TITLE_HEIGHT = 70;
constexpr int TABS_MIN_WIDTH = 300;
constexpr int TABS_MAX_WIDTH = 700;
const char *const TITLE_BUTTON_STYLE =
    "QPushButton:menu-indicator{image:none;}QPushButton{border:none;background:transparent;}";

} // namespace

CWTitleWidget::CWTitleWidget(const QList<int> &objPageList, QWidget *pParent)
    : QWidget(pParent), m_objPageList(objPageList)
{
    CreateSnackbar(this);

    m_pTabs = new CTabRow(this);
    m_pTabs->setObjectName("pageTabs");
    for (int nPageID : qAsConst(m_objPageList)) {
        const PAGE_TABLE_ROW_S *pRow = FindPageRow(nPageID);
        if (pRow != nullptr)
            m_pTabs->addTab(GetMsgText(pRow->nTitleMsg), QIcon(pRow->pIcon));
    }
    QFont objFont = m_pTabs->font();
    // A font sized in points reports a pixel size of -1, so each unit is enlarged in its own way:
    // 14 pixels become 16, 10 points become 11.5.
    if (objFont.pixelSize() > 0)
        objFont.setPixelSize(objFont.pixelSize() + 2);
    else
        objFont.setPointSizeF(objFont.pointSizeF() * 1.15);
    m_pTabs->setFont(objFont);
    m_pTabs->setTextColor(QColor(47, 79, 79, 255));
    // Alpha 0 is fully transparent, for the picture the main window paints behind the band.
    m_pTabs->setBackgroundColor(QColor(255, 255, 255, 0));
    m_pTabs->setMinimumWidth(TABS_MIN_WIDTH);
    m_pTabs->setMaximumWidth(TABS_MAX_WIDTH);
    connect(m_pTabs, &CTabRow::currentChanged, this, &CWTitleWidget::turnPage);

    m_pEditBtn = new QPushButton(this);
    m_pEditBtn->setObjectName("editButton");
    m_pEditBtn->setCheckable(true);
    m_pEditBtn->setFixedSize(30, 30);
    m_pEditBtn->setIcon(QIcon(":/img/edit"));
    m_pEditBtn->setIconSize(QSize(28, 28));
    m_pEditBtn->setStyleSheet(TITLE_BUTTON_STYLE);
    connect(m_pEditBtn, &QPushButton::clicked, this, &CWTitleWidget::slEditStateChanged);

    auto *pLayout = new QHBoxLayout(this);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(10, 0, 10, 0);
    pLayout->addWidget(m_pTabs, 1);
    pLayout->addStretch();
    pLayout->addWidget(m_pEditBtn, 0, Qt::AlignBottom);

    setFixedHeight(TITLE_HEIGHT);
}

void CWTitleWidget::SetEditVisible(bool bShow)
{
    m_pEditBtn->setVisible(bShow && GetUserType() == USER_TYPE_ADMIN);
}

void CWTitleWidget::slEditStateChanged(bool bIsEditing)
{
    // The user may have changed since the button was shown: it is then hidden and no siEditing
    // goes out.
    if (GetUserType() != USER_TYPE_ADMIN) {
        m_pEditBtn->hide();
        return;
    }
    m_pEditBtn->setIcon(QIcon(bIsEditing ? ":/img/editing" : ":/img/edit"));
    emit siEditing(bIsEditing);
}
