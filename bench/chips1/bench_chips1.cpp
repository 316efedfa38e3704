// The board hands every report item to every chip of the page; this measures
// one report of 2,000 items passed to one chip of each value, switch, entry
// and label type, the same report passed to the three table chips bound to
// 1,000 and 100 points, and a command button click that writes to 300
// bindings through the device agent (answered in the same thread, so the
// figure is the chip's own cost and the agent's signal, not a device's).

#include "board/chipdata.h"
#include "board/chipregistry.h"
#include "device/deviceagent.h"
#include "model/datastore.h"
#include "model/devicestore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);

    // No device manager runs here: the agent's requests are answered in this thread.
    CDeviceAgent *pAgent = CDeviceAgent::GetInstance();
    QObject::disconnect(pAgent, &CDeviceAgent::siGetDeviceState, nullptr, nullptr);
    QObject::connect(pAgent, &CDeviceAgent::siGetDeviceState, pAgent, [](quint32) { return quint16(1); },
                     Qt::DirectConnection);

    const int arrTypes[] = {36, 24, 34, 11, 16, 37, 21, 18, 5, 25, 33, 22, 35, 15, 32, 23, 19, 31};
    std::vector<std::unique_ptr<QWidget>> vecChips;
    std::vector<CChipData *> vecData;
    for (int nType : arrTypes) {
        vecChips.emplace_back(CreateChipByType(nType, nullptr));
        auto *pChip = dynamic_cast<CChipData *>(vecChips.back().get());
        pChip->SetExtroParas(pChip->GetExtroParas());
        // Bound to the last item, so each chip compares all and acts on one.
        pChip->SetBindDatas({{1, 1999, QString()}});
        vecData.push_back(pChip);
    }

    constexpr int ITEMS = 2000;
    constexpr int ROUNDS = 50;
    QElapsedTimer objTimer;
    objTimer.start();
    for (int r = 0; r < ROUNDS; ++r) {
        for (int i = 0; i < ITEMS; ++i) {
            const QString strValue = (i + r) % 2 ? "1" : "0";
            for (CChipData *pChip : vecData)
                pChip->UpdateValue(1, static_cast<quint32>(i), strValue);
        }
    }
    const double dReportMs = double(objTimer.nsecsElapsed()) / 1e6 / ROUNDS;
    std::printf("UpdateValue, %d items x %zu chips: %.3f ms per report (%.1f ns per call)\n", ITEMS,
                vecData.size(), dReportMs, dReportMs * 1e6 / (ITEMS * double(vecData.size())));

    // Table chips build their rows from the points' records: a host device
    // of 1,000 points; the report holds them and 1,000 points of another device.
    quint32 nHost = 0;
    AddHostDeviceCfg("Bench", nHost);
    QList<DEVICE_DATA_PARA_S> lstPoints;
    for (int i = 0; i < 1000; ++i) {
        DEVICE_DATA_PARA_S stData;
        InitNewDataCfg(nHost, stData, 0);
        stData.Name = QString("P%1").arg(i);
        lstPoints.append(stData);
    }
    InsertDeviceDataCfgs(nHost, lstPoints, 0);
    QList<CHIP_DATA_BIND_S> lstTableBinds;
    for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstPoints))
        lstTableBinds.append({nHost, stData.ID, QString()});
    QList<quint32> lstReportIDs;
    for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstPoints))
        lstReportIDs.append(stData.ID);
    const struct {
        int nType;
        int nBinds;
    } arrTables[] = {{0, 1000}, {26, 100}, {38, 100}};
    for (const auto &stTable : arrTables) {
        std::unique_ptr<QWidget> pTable(CreateChipByType(stTable.nType, nullptr));
        auto *pChip = dynamic_cast<CChipData *>(pTable.get());
        pChip->SetExtroParas(pChip->GetExtroParas());
        pChip->SetBindDatas(lstTableBinds.mid(0, stTable.nBinds));
        constexpr int TABLE_ROUNDS = 20;
        objTimer.restart();
        for (int r = 0; r < TABLE_ROUNDS; ++r) {
            const QString strValue = QString::number(r);
            for (quint32 nDataID : qAsConst(lstReportIDs))
                pChip->UpdateValue(nHost, nDataID, strValue);
            for (quint32 i = 0; i < 1000; ++i)
                pChip->UpdateValue(nHost + 1, i, strValue);
        }
        const double dTableMs = double(objTimer.nsecsElapsed()) / 1e6 / TABLE_ROUNDS;
        std::printf("UpdateValue, %d items to table chip type %d with %d bindings: %.3f ms per report\n", ITEMS,
                    stTable.nType, stTable.nBinds, dTableMs);
    }

    QObject::disconnect(pAgent, &CDeviceAgent::siWriteData, nullptr, nullptr);
    int nWrites = 0;
    QObject::connect(pAgent, &CDeviceAgent::siWriteData, pAgent,
                     [&nWrites](quint32, quint32, const QString &) {
                         ++nWrites;
                         return QString("OK");
                     },
                     Qt::DirectConnection);
    std::unique_ptr<QWidget> pButton(CreateChipByType(25, nullptr));
    auto *pCmd = dynamic_cast<CChipData *>(pButton.get());
    pCmd->SetExtroParas("cmd::1;");
    QList<CHIP_DATA_BIND_S> lstBinds;
    for (quint32 i = 0; i < 300; ++i)
        lstBinds.append({1, i, QString()});
    pCmd->SetBindDatas(lstBinds);
    constexpr int CLICKS = 200;
    objTimer.restart();
    for (int i = 0; i < CLICKS; ++i)
        QMetaObject::invokeMethod(pButton.get(), "slBtnClicked", Qt::DirectConnection);
    const double dClickUs = double(objTimer.nsecsElapsed()) / 1e3 / CLICKS;
    std::printf("Command button, 300 bindings: %.1f us per click (%d writes)\n", dClickUs, nWrites);
    return 0;
}
