/*
 * Builds a set of part factories and hooks that hand the main window plain widgets and counters in
 * place of real parts. MainWinFixture::Parts() fills a CMainWinParts with lambdas that point back
 * into the fixture; when the window calls one, the widget is made, noted in a QPointer and counted
 * in mapCreated. Slots and hooks then record into public fields that a test reads directly. The
 * fixture must therefore stay at its address and outlive the window built from its parts.
 */
#pragma once

// Recording parts for the main window: pages, device list, alarm pop-up,
// curve windows and an alarm source that carry the signals and slots of
// their design and count what reaches them, so a test sees exactly what the
// window built, connected and called.

#include "mainwin/mainwinparts.h"
#include "mainwin/stayontop.h"
#include "model/selectionstore.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <memory>

class FakePage : public QWidget
{
    Q_OBJECT

public:
    // The object name "page" plus id is how the tests recognise a page later, so its four-letter
    // prefix must stay.
    explicit FakePage(int nPageID) : nPageID(nPageID) { setObjectName(QString("page%1").arg(nPageID)); }

    int nPageID;
    QList<quint32> lstDevices;
    QList<bool> lstModes;
    int nUserChanged = 0;
    int nDevListChanged = 0;
    int nCheckClose = 0;
    bool bCancelClose = false;
    // The flow page's check saves a new flow under this path (empty: none).
    QString strSavesFlowAs;

public slots:
    void slCurrActvDeviceChanged(quint32 nDeviceID) { lstDevices.append(nDeviceID); }
    void slUserChanged() { ++nUserChanged; }
    void slOperModeChaned(bool bIsEditing) { lstModes.append(bIsEditing); }
    void slDevListChanged() { ++nDevListChanged; }
};

class FakeDeviceList : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    int nInit = 0;
    void InitDeviceList()
    {
        // Emits during initialisation, so a page counts this update only if it was connected
        // before InitDeviceList() ran.
        ++nInit;
        emit siDevListUpdated();
    }

signals:
    void siCurrActvDeviceChanged(quint32 nDeviceID);
    void siDevListUpdated();
};

class FakeAlarmPopup : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    QString strText;

signals:
    void siConfirmed();
};

class FakeAlarmSource : public QObject
{
    Q_OBJECT

signals:
    void siMajorAlarm(QString strInfo);
};

struct MainWinFixture
{
    QMap<int, int> mapCreated;          // part -> how many were made
    // Indexed by page id, so the page parts must number 0 to 4. An entry stays null for a page
    // that was not made and turns null when its page is deleted.
    QPointer<FakePage> arrPages[5];
    QPointer<FakeDeviceList> pDeviceList;
    // Grows with each pop-up made; deleted ones stay as null entries, so the size is a total and
    // not the number open.
    QList<QPointer<FakeAlarmPopup>> lstPopups;
    std::unique_ptr<QWidget> pRealCurves;   // made on first use, like the singletons
    std::unique_ptr<QWidget> pHisCurve;
    QList<bool> lstWindTop;
    int nLoadCurveCfg = 0;
    int nCurveDestroy = 0;
    FakeAlarmSource objAlarmSource;

    CMainWinParts Parts()
    {
        CMainWinParts objParts;
        for (int nPageID = WIN_PART_PAGE_DATA; nPageID <= WIN_PART_PAGE_FLOW; ++nPageID) {
            // The parent is ignored: the page starts without one and belongs to whoever places it.
            objParts.SetFactory(WIN_PART_EN(nPageID), [this, nPageID](QWidget *) {
                ++mapCreated[nPageID];
                auto *pPage = new FakePage(nPageID);
                arrPages[nPageID] = pPage;
                WIN_PART_S stPart(pPage);
                // Runs the saving step before the answer is given, so a page can both set a flow
                // path and cancel. The raw pointer limits the hook to the page's lifetime.
                stPart.fnCheckClose = [pPage](bool) {
                    ++pPage->nCheckClose;
                    if (!pPage->strSavesFlowAs.isEmpty())
                        SetFlowFilePath(pPage->strSavesFlowAs);
                    return pPage->bCancelClose;
                };
                return stPart;
            });
        }
        objParts.SetFactory(WIN_PART_DEVICE_LIST, [this](QWidget *pParent) {
            ++mapCreated[WIN_PART_DEVICE_LIST];
            pDeviceList = new FakeDeviceList(pParent);
            WIN_PART_S stPart(pDeviceList);
            FakeDeviceList *pList = pDeviceList;
            stPart.fnInit = [pList] { pList->InitDeviceList(); };
            return stPart;
        });
        objParts.SetFactory(WIN_PART_ALARM_POPUP, [this](QWidget *pParent) {
            ++mapCreated[WIN_PART_ALARM_POPUP];
            auto *pPopup = new FakeAlarmPopup(pParent);
            // With a parent the widget would be an embedded child; the dialog flag makes it a
            // window of its own.
            pPopup->setWindowFlag(Qt::Dialog);
            lstPopups.append(pPopup);
            WIN_PART_S stPart(pPopup);
            stPart.fnSetText = [pPopup](const QString &strText) { pPopup->strText = strText; };
            return stPart;
        });
        CURVE_WIN_HOOKS_S stCurves;
        stCurves.fnLoadCurveCfg = [this] { ++nLoadCurveCfg; };
        stCurves.fnSetWindTop = [this](bool bOnTop) {
            lstWindTop.append(bOnTop);
            if (!pRealCurves)
                pRealCurves = std::make_unique<QWidget>();
            if (!pHisCurve)
                pHisCurve = std::make_unique<QWidget>();
            SetWidgetStayOnTop(pRealCurves.get(), bOnTop);
            SetWidgetStayOnTop(pHisCurve.get(), bOnTop);
        };
        // Only counts: the two curve widgets live on until the fixture goes, so tests can still
        // look at them.
        stCurves.fnDestroy = [this] { ++nCurveDestroy; };
        objParts.SetCurveWindows(stCurves);
        // Hands out the address of a member, so the fixture keeps ownership of the source.
        objParts.SetMajorAlarmSource([this] { return &objAlarmSource; });
        return objParts;
    }
};
