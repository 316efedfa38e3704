/*
 * Styles a label with the colour valid at the time of the call; a later change of the node style
 * needs another call.
 */
#include "flow/flowtextlook.h"

#include "nodes/styleset.h"

#include <QLabel>

void ApplyFlowTextLook(QLabel *pLabel)
{
    pLabel->setStyleSheet(QStringLiteral("background-color: transparent; color: %1;").arg(FlowTextColor()));
    pLabel->setMargin(3);
    pLabel->setAlignment(Qt::AlignCenter);
}

QString FlowTextColor()
{
    const QColor objColor = QtNodes::StyleSet::node().fontColor();
    return objColor.isValid() ? objColor.name() : QStringLiteral("white");
}
