#include "flow/flowtextlook.h"

#include <QLabel>

void ApplyFlowTextLook(QLabel *pLabel)
{
    pLabel->setStyleSheet(QStringLiteral("background-color: transparent; color: white;"));
    pLabel->setMargin(3);
    pLabel->setAlignment(Qt::AlignCenter);
}
