// The program's wiring as main builds it: every seam through which a lower
// library reaches a higher one is filled, and what it fills in works where
// the user meets it (the chip panel's Add picks points in the selection
// dialog, keeping the parameters of a point already bound).

#include "app/requiredseam.h"
#include "app/syspara.h"
#include "board/boardfixture.h"
#include "board/chipdataselector.h"
#include "board/dlgchipspara.h"
#include "devcfg/dlgmultidatasel.h"
#include "model/datastore.h"
#include "program/programwiring.h"
#include "support/buildtree.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "widgets/kvtablewidget.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

namespace {

constexpr quint32 DEMO_MASTER_ID = 2;
// The data table chip, which binds many points.
constexpr int MULTI_POINT_CHIP = 0;
constexpr int DATA_SELECT_COLUMN = 2;

} // namespace

class TestProgramWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }
    void requiredSeamsAreRegisteredAndStartEmpty_data();
    void requiredSeamsAreRegisteredAndStartEmpty();
    void programWiringFillsEverySeam();
    void chipPanelAddPicksPointsInTheSelectionDialog();
};

void TestProgramWiring::requiredSeamsAreRegisteredAndStartEmpty_data()
{
    QTest::addColumn<QString>("strSeam");
    for (const char *pName : {"ChipDataSelector", "CFlowModelPolyCtrl::PointsEditor", "CDlgSysPara::LanguagePicker",
                              "CDlgDeviceDataBase::RealCurveOpener", "CDlgDeviceDataBase::CurveLegendRefresher"})
        QTest::newRow(pName) << QString::fromLatin1(pName);
}

// Runs before the wiring: a seam the registry does not know, or one that
// some library fills on its own, would make the check below prove nothing.
void TestProgramWiring::requiredSeamsAreRegisteredAndStartEmpty()
{
    QFETCH(QString, strSeam);
    QVERIFY2(RequiredSeamNames().contains(strSeam), qPrintable(RequiredSeamNames().join(", ")));
    QVERIFY(MissingRequiredSeams().contains(strSeam));
}

void TestProgramWiring::programWiringFillsEverySeam()
{
    InstallProgramSeams();
    QCOMPARE(MissingRequiredSeams(), QStringList());
    QCOMPARE(MainWindowParts().MissingParts(), QStringList());
}

void TestProgramWiring::chipPanelAddPicksPointsInTheSelectionDialog()
{
    InstallProgramSeams();
    auto objClear = qScopeGuard([] { ClearProjectCfg(); });
    QCOMPARE(ImportDemoOnFreePort(buildtree::BuildDir()), QString());
    SetUserType(USER_TYPE_ADMIN);
    QVERIFY(GetChipMaxBindCount(MULTI_POINT_CHIP) >= 2);
    const quint32 nPage = AddTestPage("wiring");
    const quint32 nChip = AddTestChip(nPage, MULTI_POINT_CHIP, QString(), QRect(10, 10, 200, 100));
    CHIP_PARA_S stChip = StoredChip(nChip);
    stChip.DeviceData = {{DEMO_MASTER_ID, 1, QStringLiteral("color::#FFFF0000;")}};
    SetChipCfg(stChip);

    CDlgChipsPara objPanel;
    objPanel.ShowChipPara(nPage, nChip);
    objPanel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objPanel));
    int nShownMax = -1;
    QList<SEL_DEV_DATA_S> lstOffered;
    {
        ScriptedPrompts objPrompts;
        objPrompts.onDialog([&](QDialog *pDialog) {
            auto *pSel = qobject_cast<CDlgMultiDataSel *>(pDialog);
            if (pSel == nullptr)
                return int(QDialog::Rejected);
            pSel->GetSelItems(lstOffered);
            nShownMax = GetChipMaxBindCount(MULTI_POINT_CHIP);
            // The bound point's device is shown; tick its second point.
            CKvTableWidget *pData = pSel->DataTable();
            for (int nRow = 0; nRow < pData->rowCount(); ++nRow) {
                if (pData->item(nRow, 0)->text().toUInt() == 2) {
                    // A click on the cell ticks it, as the table toggles its check cells.
                    emit pData->cellClicked(nRow, DATA_SELECT_COLUMN);
                    break;
                }
            }
            pDialog->accept();
            return pDialog->result();
        });
        QTest::mouseClick(objPanel.GetAddButton(), Qt::LeftButton);
        QCOMPARE(objPrompts.seen().size(), 1);
        QCOMPARE(objPrompts.seen().at(0).strDialogClass, QStringLiteral("CDlgMultiDataSel"));
    }
    QCOMPARE(lstOffered.size(), 1);
    QCOMPARE(lstOffered.at(0).nDataID, 1u);
    QVERIFY(nShownMax >= 2);
    const QList<CHIP_DATA_BIND_S> lstBound = StoredChip(nChip).DeviceData;
    QCOMPARE(lstBound.size(), 2);
    QCOMPARE(lstBound.at(0).DataID, 1u);
    QCOMPARE(lstBound.at(0).ExtroPara, QStringLiteral("color::#FFFF0000;"));
    QCOMPARE(lstBound.at(1).DeviceID, DEMO_MASTER_ID);
    QCOMPARE(lstBound.at(1).DataID, 2u);
    QCOMPARE(lstBound.at(1).ExtroPara, QString());
    QCOMPARE(objPanel.GetDataTable()->rowCount(), 2);
}

QTEST_MAIN(TestProgramWiring)
#include "tst_programwiring.moc"
