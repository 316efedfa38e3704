#include "flow/flowtextlook.h"

#include "nodes/styleset.h"

#include <QLabel>

void ApplyFlowTextLook(QLabel *pLabel)
{
    const QColor objColor = QtNodes::StyleSet::node().fontColor();
    const QString strColor = objColor.isValid() ? objColor.name() : QStringLiteral("white");
    pLabel->setStyleSheet(QStringLiteral("background-color: transparent; color: %1;").arg(strColor));
    pLabel->setMargin(3);
    pLabel->setAlignment(Qt::AlignCenter);
}
