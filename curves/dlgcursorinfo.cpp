/*
 * Shows the positions of two plot cursors as text and keeps their differences current. A new
 * position for either point rewrites that point's labels, stores it and recomputes both
 * differences from the stored pair, so the points may arrive in either order. A click on the
 * switch goes out as siSetYMode, for the cursor to follow.
 */
#include "curves/dlgcursorinfo.h"

#include "app/msgtable.h"
#include "app/utility.h"
#include "curves/curvedatarules.h"
#include "widgets/switchbutton.h"

#include <QGridLayout>
#include <QLabel>

#include <cmath>

CDlgCursorInfo::CDlgCursorInfo() : QWidget(nullptr)
{
    BuildUI();
}

void CDlgCursorInfo::BuildUI()
{
    auto *pGrid = new QGridLayout(this);
    pGrid->setContentsMargins(2, 2, 2, 2);
    // Fixed sizes keep the grid from shifting as the readout texts change length.
    auto fnLabel = [this, pGrid](int nRow, int nColumn, int nWidth) {
        auto *pLabel = new QLabel(this);
        pLabel->setFixedSize(nWidth, 30);
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        pGrid->addWidget(pLabel, nRow, nColumn);
        return pLabel;
    };
    m_pAX = fnLabel(0, 0, 240);
    m_pAY = fnLabel(0, 1, 180);
    m_pBX = fnLabel(1, 0, 240);
    m_pBY = fnLabel(1, 1, 180);
    m_pDX = fnLabel(0, 2, 200);
    m_pDY = fnLabel(1, 2, 200);
    auto *pCaption = new QLabel(GetMsgText(192), this);
    pCaption->setAlignment(Qt::AlignCenter);
    pGrid->addWidget(pCaption, 0, 3, Qt::AlignCenter);
    m_pYMode = new SwitchButton(this);
    m_pYMode->setButtonStyle(SwitchButton::ButtonStyle_Rect);
    m_pYMode->setShowText(true);
    m_pYMode->setReadOnly(false);
    m_pYMode->setFixedSize(80, 30);
    pGrid->addWidget(m_pYMode, 1, 3, Qt::AlignCenter);
    connect(m_pYMode, &SwitchButton::siClicked, this, &CDlgCursorInfo::slYModeChanged);
}

QString CDlgCursorInfo::Text() const
{
    // Point A, point B, then the differences, which is not the order of the grid columns.
    return QStringList{m_pAX->text(), m_pAY->text(), m_pBX->text(), m_pBY->text(), m_pDX->text(), m_pDY->text()}
        .join('\n');
}

void CDlgCursorInfo::slUpdatePointA(double fX, double fY)
{
    m_pAX->setText("AX: " + MSecsToMsTimeText(qint64(fX), Qt::LocalTime));
    m_pAY->setText(QString("AY: %1").arg(fY, 0, 'g', 8));
    // The point must be stored before UpdateDelta, which reads the stored pair.
    m_objA = QPointF(fX, fY);
    UpdateDelta();
}

void CDlgCursorInfo::slUpdatePointB(double fX, double fY)
{
    m_pBX->setText("BX: " + MSecsToMsTimeText(qint64(fX), Qt::LocalTime));
    m_pBY->setText(QString("BY: %1").arg(fY, 0, 'g', 8));
    m_objB = QPointF(fX, fY);
    UpdateDelta();
}

void CDlgCursorInfo::UpdateDelta()
{
    // Absolute values, so the order of the points does not matter: A at 5000 and B at 2000 give
    // 3000 ms, as does the reverse. A point not yet set counts as 0.
    m_pDX->setText(QString::fromUtf8("∆X: ") + FormatDuration(qint64(std::fabs(m_objB.x() - m_objA.x()))));
    m_pDY->setText(QString::fromUtf8("∆Y: ") + QString("%1").arg(std::fabs(m_objB.y() - m_objA.y()), 0, 'g', 8));
}

void CDlgCursorInfo::slYModeChanged()
{
    emit siSetYMode(m_pYMode->checked());
}
