#pragma once

// What the Lua node tests share: bounds of holding the flow, how a node's
// button looks, and the steps that deliver values and wait for the answers.

#include "flow/flowmodelinputfixdata.h"
#include "flow/flowmodellua.h"
#include "flow/luahostbudget.h"
#include "flow/luahostpool.h"
#include "flow/statusbuttonstyle.h"
#include "flow/widgetfixeddata.h"
#include "support/buildtree.h"
#include "support/gui/guitestenv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cmath>

namespace luanode {

// The look of the program, the port type the nodes pass, and the script
// host built beside the tests.
inline void StartNodeTests()
{
    InitGuiTestLook();
    qRegisterMetaType<QtNodes::PortIndex>("QtNodes::PortIndex");
    CLuaHostPool::SetHostProgram(buildtree::LuaHost());
}

// A hostile run of one case may still hold its host after the case's flow
// is gone, until the host answers or is ended for it: the next case starts
// on hosts with nothing left to do, so it sees its own faults only.
inline void WaitForIdleHosts()
{
    QTRY_VERIFY_WITH_TIMEOUT(CLuaHostPool::Instance()->RequestsOut() == 0, 30000);
}

// Far above the node's budget of 200 ms plus the engine's grace: a script
// that holds the flow for good shows as many times the budget.
constexpr qint64 HOLD_BOUND_MS = 2000;
// A node hands its runs to its script host and never waits: this bounds
// how long one delivery may hold the caller.
constexpr qint64 HAND_OVER_BOUND_MS = 100;

inline QPushButton *EditButton(CFlowModelLUA &objNode)
{
    return qobject_cast<QPushButton *>(objNode.embeddedWidget());
}

inline STATUS_BUTTON_LOOK_EN Look(CFlowModelLUA &objNode)
{
    const QString strStyle = EditButton(objNode)->styleSheet();
    for (STATUS_BUTTON_LOOK_EN enLook : {STATUS_BUTTON_NORMAL, STATUS_BUTTON_SUCCESS, STATUS_BUTTON_ERROR})
        if (strStyle == StatusButtonStyle(enLook))
            return enLook;
    return STATUS_BUTTON_LOOK_EN(-1);
}

// Runs the event loop until the nodes have their answers.
inline bool Settle(const QList<CFlowModelLUA *> &lstNodes, int nWaitMs = 10000)
{
    QDeadlineTimer objDeadline(nWaitMs);
    const auto busy = [&] {
        for (CFlowModelLUA *pNode : lstNodes)
            if (pNode->isBusy())
                return true;
        return false;
    };
    while (busy() && !objDeadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !busy();
}

inline void LoadScript(CFlowModelLUA &objNode, const QString &strScript)
{
    objNode.load(QJsonObject{{"model-name", "luascript"}, {"txt", strScript}});
    QVERIFY(Settle({&objNode}));
}

inline QStringList Outputs(CFlowModelLUA &objNode)
{
    QStringList lstY;
    for (QtNodes::PortIndex i = 0; i < 8; ++i)
        lstY << objNode.outputData(i);
    return lstY;
}

// Types a new number into a number node, as a user finishing the edit does.
inline void TypeNumber(CFlowModelInputFixData *pNumber, const QString &strValue)
{
    auto *pWidget = qobject_cast<CWidgetFixedData *>(pNumber->embeddedWidget());
    pWidget->ValueEdit()->setText(strValue);
    pWidget->slChangedData();
}

// A host's place that used up its burst runs at its share of a core, and
// a run's budget counts processor time: a held run then holds for many times
// its budget. A case that bounds that wall time first waits until every
// place could have filled its bucket again.
inline void RestTheHosts()
{
    const CLuaHostBudget objBudget(CLuaHostPool::HOST_PLACES);
    QTest::qWait(int(std::ceil(CLuaHostBudget::BURST_SECONDS / objBudget.RefillPerSecond() * 1000.0)));
}

} // namespace luanode
