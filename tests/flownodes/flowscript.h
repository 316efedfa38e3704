#pragma once

// Drives one flow node through a script of steps and records what each
// delivery announced, so a case reads as a row of texts:
//   "P=text"  delivers text (possibly empty) to input port P;
//   "+N"      moves the monotonic clock forward by N ms (install a fixed
//             source with SetMonotonicSource first).
// Each delivery gives one entry: the texts of the outputs it announced,
// joined by "|" (an announced empty text is ""), or "-" when it announced
// nothing. Clock steps give no entry.

#include "app/elapsedclock.h"
#include "nodes/nodedelegatemodel.h"

#include <QStringList>

inline QStringList RunFlowScript(QtNodes::NodeDelegateModel *pNode, const QStringList &lstSteps)
{
    QStringList lstAnnounced;
    const QMetaObject::Connection objLink =
        QObject::connect(pNode, &QtNodes::NodeDelegateModel::dataUpdated, pNode,
                         [&](QtNodes::PortIndex nPort) { lstAnnounced << pNode->outputData(nPort); });
    QStringList lstEntries;
    for (const QString &strStep : lstSteps) {
        if (strStep.startsWith('+')) {
            AdvanceMonotonicClock(strStep.mid(1).toLongLong());
            continue;
        }
        const int nEq = strStep.indexOf('=');
        lstAnnounced.clear();
        pNode->setInputData(strStep.mid(nEq + 1), QtNodes::PortIndex(strStep.left(nEq).toUInt()));
        lstEntries << (lstAnnounced.isEmpty() ? QStringLiteral("-") : lstAnnounced.join('|'));
    }
    QObject::disconnect(objLink);
    return lstEntries;
}
