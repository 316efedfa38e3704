// Pictures of the data-point tools in both languages: the add dialog in
// decimal and in hexadecimal address notation, the enumeration and name
// editors with a ticked row, and the transfer-type picker of a five-register point.

#include "app/enumlabel.h"
#include "app/msgtable.h"
#include "devcfg/dlgadddevdata.h"
#include "devcfg/dlgenumcfg.h"
#include "devcfg/dlgenumselect.h"
#include "devcfg/dlgnamescfg.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "widgets/kvtablewidget.h"

#include <QtTest>

// QtTest runs the picture slot once per language row, and each run builds, adjusts and saves its
// dialogs in turn. A failed QVERIFY returns from the slot, so that language's later pictures are
// skipped while the other row still runs.
class TestDataPointToolShots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dialogsInBothLanguages_data();
    void dialogsInBothLanguages();
};

void TestDataPointToolShots::initTestCase()
{
    InitGuiTestLook();
}

void TestDataPointToolShots::dialogsInBothLanguages_data()
{
    // The column name must match the variable in QFETCH, which looks the value up by that name and
    // type.
    QTest::addColumn<int>("nLanguage");
    QTest::newRow("zh") << 0;
    QTest::newRow("en") << 1;
}

void TestDataPointToolShots::dialogsInBothLanguages()
{
    QFETCH(int, nLanguage);
    // Declared before the dialogs, so it is destroyed after them.
    LanguageScope objLanguage(nLanguage);

    CDlgAddDevData objDecimal(2, "120");
    objDecimal.Table()->item(0, 1)->setText("16");
    QVERIFY(!SaveScreenshot(&objDecimal, "datapointtools", "add-data-decimal").isEmpty());
    CDlgAddDevData objHex(0, "0078H");
    QVERIFY(!SaveScreenshot(&objHex, "datapointtools", "add-data-hex").isEmpty());

    CDlgEnumCfg objEnums(GetMsgText(832), {{0, "Stopped", 0}, {1, "Running", 0}, {2, "Fault", 0}, {7, "Service", 0}});
    // Indexes count from zero, so this ticks the third row; the item must exist once the
    // constructor returns.
    objEnums.Table()->item(2, 0)->setCheckState(Qt::Checked);
    QVERIFY(!SaveScreenshot(&objEnums, "datapointtools", "enum-editor").isEmpty());

    CDlgNamesCfg objNames(GetMsgText(358), {"Process", "Safety", "Power supply"});
    objNames.Table()->item(1, 0)->setCheckState(Qt::Checked);
    QVERIFY(!SaveScreenshot(&objNames, "datapointtools", "names-editor").isEmpty());

    // Each arg() fills the lowest-numbered marker left, so the title ends in "(ID:12 Serial
    // number)".
    CDlgEnumSelect objPicker(2, 3, QString("%1 (ID:%2 %3)").arg(GetMsgText(463)).arg(12).arg("Serial number"));
    objPicker.EnableOnlyValues({3});
    QVERIFY(!SaveScreenshot(&objPicker, "datapointtools", "trans-type-picker").isEmpty());
}

// Supplies main(); the moc include below is needed because the Q_OBJECT class is defined in a
// .cpp.
QTEST_MAIN(TestDataPointToolShots)
#include "tst_datapointtoolshots.moc"
