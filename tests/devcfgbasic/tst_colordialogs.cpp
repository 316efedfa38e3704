/*
 * Exercises the colour dialogs through their real widgets: helpers find buttons, sliders and
 * labels in the object tree, and the tests click or type and compare every view of the colour.
 * Colours are compared as upper-case alpha-first hex text, with empty text for no colour. Dialogs
 * that block until closed are driven by handlers queued in ScriptedPrompts, so a script must be
 * queued before the call that opens its dialog. Each data-driven test builds fresh widgets for
 * each row, so rows share no state.
 */
#include "app/msgtable.h"
#include "devcfg/dlgdatacolor.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "widgets/colorpickerwidget.h"
#include "widgets/colorrules.h"
#include "widgets/customcolordialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {

// Matches on the visible caption, so the language must be the same as when the dialog took its
// texts. The first match in the object tree wins.
QPushButton *ButtonOf(QWidget *pDialog, int nMsgID)
{
    for (QPushButton *pButton : pDialog->findChildren<QPushButton *>()) {
        if (pButton->text() == GetMsgText(nMsgID))
            return pButton;
    }
    return nullptr;
}

// Finds the button by its dynamic "color" property. A button without that property yields an
// invalid QColor, which differs from any valid colour but equals another invalid one, so strColor
// must be a colour QColor can parse.
QPushButton *SeriesButton(CustomColorDialog &objDialog, const QString &strColor)
{
    for (QPushButton *pButton : objDialog.findChildren<QPushButton *>()) {
        if (pButton->property("color").value<QColor>() == QColor(strColor))
            return pButton;
    }
    return nullptr;
}

// The four sliders and spin boxes, in red, green, blue, alpha order.
QList<int> Sliders(CustomColorDialog &objDialog)
{
    // findChildren() walks the object tree, so this order comes from how the dialog nests and
    // creates its controls. Rearranging them there changes what an index means in these tests.
    QList<int> objValues;
    for (QSlider *pSlider : objDialog.findChildren<QSlider *>())
        objValues << pSlider->value();
    return objValues;
}

QList<int> SpinBoxes(CustomColorDialog &objDialog)
{
    QList<int> objValues;
    for (QSpinBox *pSpinBox : objDialog.findChildren<QSpinBox *>())
        objValues << pSpinBox->value();
    return objValues;
}

// Each QSpinBox has a QLineEdit inside it, so this relies on the search reaching the hex field
// first. findChild() looks at direct children before it descends.
QLineEdit *HexEdit(CustomColorDialog &objDialog)
{
    return objDialog.findChild<QLineEdit *>();
}

QString InfoText(CustomColorDialog &objDialog)
{
    for (QLabel *pLabel : objDialog.findChildren<QLabel *>()) {
        if (pLabel->text().contains("RGBA:"))
            return pLabel->text();
    }
    return QString();
}

// Alpha comes first, unlike in the control order: QColor(10, 20, 30, 40) becomes "#280A141E". An
// invalid colour becomes empty text, which lets the data tables write "no colour" as "".
QString Argb(const QColor &objColor)
{
    return objColor.isValid() ? objColor.name(QColor::HexArgb).toUpper() : QString();
}

// In the colour dialog: "series:#RRGGBB" clicks a series colour, "ok" and
// "cancel" close it.
void ScriptColorDialog(ScriptedPrompts &objPrompts, const QString &strSeries, bool bAccept)
{
    // Captured by value because the handler runs later, when the dialog opens, and by then the
    // caller's strings may be gone.
    objPrompts.onDialog([strSeries, bAccept](QDialog *pDialog) {
        auto *pColor = qobject_cast<CustomColorDialog *>(pDialog);
        if (pColor == nullptr)
            return -1;
        // Showing the dialog activates its layouts, so the buttons have their real geometry before
        // a click is aimed at their centres.
        pDialog->show();
        if (!strSeries.isEmpty())
            QTest::mouseClick(SeriesButton(*pColor, strSeries), Qt::LeftButton);
        QTest::mouseClick(ButtonOf(pDialog, bAccept ? MSG_OK : MSG_CANCEL), Qt::LeftButton);
        return pDialog->result();
    });
}

} // namespace

class TstColorDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

    void hexTextIsCleanedUp_data();
    void hexTextIsCleanedUp();
    void seriesColourShowsEverywhere_data();
    void seriesColourShowsEverywhere();
    void typedHexSetsTheColourOnceComplete_data();
    void typedHexSetsTheColourOnceComplete();
    void componentControlsFollowEachOther_data();
    void componentControlsFollowEachOther();
    void getColorAnswersInitialOnCancel_data();
    void getColorAnswersInitialOnCancel();
    void fieldPicksClampedColours_data();
    void fieldPicksClampedColours();
    void fieldIsRebuiltOnResize();
    void rowColourDialog_data();
    void rowColourDialog();
    void screenshots();
};

void TstColorDialogs::hexTextIsCleanedUp_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("clean");
    QTest::addColumn<bool>("complete");

    QTest::newRow("no hash, lower case") << "80ff0000" << "#80FF0000" << true;
    QTest::newRow("a letter beyond F is dropped") << "#12G4" << "#124" << false;
    QTest::newRow("over eight digits") << "#123456789" << "#12345678" << true;
    QTest::newRow("far over eight digits") << "1234567890abcdef" << "#12345678" << true;
    QTest::newRow("blanks around") << "  #ff00ff00 " << "#FF00FF00" << true;
    QTest::newRow("blanks inside") << "#ff 00 ff 00" << "#FF00FF00" << true;
    // QColor itself would read six digits as an opaque colour. Here only eight count as complete,
    // so a half-typed value is not taken for a finished one.
    QTest::newRow("six digits wait for eight") << "#FF0000" << "#FF0000" << false;
    QTest::newRow("second hash dropped") << "##FF" << "#FF" << false;
    // Rejected letters still leave the hash, while the blank-only row below gives empty text.
    QTest::newRow("no digit at all") << "xyz" << "#" << false;
    // QChar::isDigit() accepts full-width digits, so a filter built on it would let these two
    // through.
    QTest::newRow("full-width digits dropped") << QString::fromUtf8("#１２AB") << "#AB" << false;
    QTest::newRow("blank") << "   " << "" << false;
}

// The completeness check gets the expected clean text, not the typed one. QCOMPARE leaves the
// function on a mismatch, so by then both cleaned texts are known to be equal.
void TstColorDialogs::hexTextIsCleanedUp()
{
    QFETCH(QString, typed);
    QFETCH(QString, clean);
    QFETCH(bool, complete);
    QCOMPARE(CleanHexColorText(typed), clean);
    QCOMPARE(IsCompleteHexColor(clean), complete);
}

void TstColorDialogs::seriesColourShowsEverywhere_data()
{
    QTest::addColumn<QString>("series");
    QTest::addColumn<QList<int>>("rgba");
    QTest::addColumn<QString>("hex");

    // The list follows the controls, with alpha last, and the hex text puts alpha first: 255, 0,
    // 0, 255 reads as FF FF 00 00.
    QTest::newRow("red") << "#FF0000" << QList<int>{255, 0, 0, 255} << "#FFFF0000";
    QTest::newRow("first colour") << "#E67E22" << QList<int>{0xE6, 0x7E, 0x22, 255} << "#FFE67E22";
    QTest::newRow("black") << "#000000" << QList<int>{0, 0, 0, 255} << "#FF000000";
}

void TstColorDialogs::seriesColourShowsEverywhere()
{
    QFETCH(QString, series);
    QFETCH(QList<int>, rgba);
    QFETCH(QString, hex);

    // Set before the dialog is built, since the preview label is compared word for word below.
    LanguageScope objLang(1);
    CustomColorDialog objDialog;
    // Differs from each row in all four components, so a control that misses the update shows. The
    // alpha of 40 also proves that a series click makes the colour opaque again.
    objDialog.setColor(QColor(10, 20, 30, 40));
    objDialog.show();
    QPushButton *pButton = SeriesButton(objDialog, series);
    QVERIFY(pButton != nullptr);
    QTest::mouseClick(pButton, Qt::LeftButton);
    QCOMPARE(Sliders(objDialog), rgba);
    QCOMPARE(SpinBoxes(objDialog), rgba);
    QCOMPARE(HexEdit(objDialog)->text(), hex);
    QCOMPARE(Argb(objDialog.color()), hex);
    QCOMPARE(InfoText(objDialog), QString("Preview\nRGBA: %1, %2, %3, %4  Hex: %5")
                                      .arg(rgba[0]).arg(rgba[1]).arg(rgba[2]).arg(rgba[3]).arg(hex));
}

void TstColorDialogs::typedHexSetsTheColourOnceComplete_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("color");
    QTest::addColumn<int>("alpha");

    QTest::newRow("eight digits") << "80ff0000" << "#80FF0000" << "#80FF0000" << 128;
    // The text never reaches eight digits, so the colour stays at the white set beforehand.
    QTest::newRow("bad letter, too short") << "#12G4" << "#124" << "#FFFFFFFF" << 255;
    // The colour is set at the eighth digit and the last two keys change nothing. Alpha is the
    // leading pair, 0x12 or 18.
    QTest::newRow("over eight digits") << "#123456789A" << "#12345678" << "#12345678" << 0x12;
    QTest::newRow("cleared") << "" << "" << "#FFFFFFFF" << 255;
}

void TstColorDialogs::typedHexSetsTheColourOnceComplete()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, color);
    QFETCH(int, alpha);

    CustomColorDialog objDialog;
    objDialog.setColor(Qt::white);
    objDialog.show();
    QLineEdit *pEdit = HexEdit(objDialog);
    // Clearing the field must not touch the colour, as the "cleared" row checks. keyClicks() then
    // sends one key at a time, so the cursor has to stay behind the last digit while the text is
    // being cleaned, or later digits would land in the wrong place.
    pEdit->selectAll();
    QTest::keyClick(pEdit, Qt::Key_Backspace);
    QTest::keyClicks(pEdit, typed);
    QCOMPARE(pEdit->text(), text);
    QCOMPARE(Argb(objDialog.color()), color);
    QCOMPARE(objDialog.color().alpha(), alpha);
    QCOMPARE(Sliders(objDialog).last(), alpha);
}

void TstColorDialogs::componentControlsFollowEachOther_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("component"); // 0 red .. 3 alpha
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("color");

    // Each row changes one component of opaque black to a value it does not have yet, since
    // setting an equal value emits no signal. Red 10 is 0A, giving #FF0A0000.
    QTest::newRow("red spin box") << "spin" << 0 << 10 << "#FF0A0000";
    QTest::newRow("blue slider") << "slider" << 2 << 200 << "#FF0000C8";
    // Fully transparent black is still a valid colour, so the result is eight zeros and not empty
    // text.
    QTest::newRow("alpha spin box") << "spin" << 3 << 0 << "#00000000";
    QTest::newRow("green slider") << "slider" << 1 << 255 << "#FF00FF00";
}

void TstColorDialogs::componentControlsFollowEachOther()
{
    QFETCH(QString, control);
    QFETCH(int, component);
    QFETCH(int, value);
    QFETCH(QString, color);

    CustomColorDialog objDialog;
    objDialog.setColor(Qt::black);
    QSpinBox *pSpin = objDialog.findChildren<QSpinBox *>().at(component);
    QSlider *pSlider = objDialog.findChildren<QSlider *>().at(component);
    // Created after setColor(), so only changes made by the test are counted.
    QSignalSpy objSpinChanges(pSpin, QOverload<int>::of(&QSpinBox::valueChanged));
    if (control == "spin")
        pSpin->setValue(value);
    else
        pSlider->setValue(value);
    QCOMPARE(pSpin->value(), value);
    QCOMPARE(pSlider->value(), value);
    QCOMPARE(Argb(objDialog.color()), color);
    QCOMPARE(HexEdit(objDialog)->text(), color);
    // A slider sets its spin box silently: no second round of updates.
    QCOMPARE(objSpinChanges.count(), control == "spin" ? 1 : 0);
}

void TstColorDialogs::getColorAnswersInitialOnCancel_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("series");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("result");

    QTest::newRow("OK with a series colour") << "#FF112233" << "#FF0000" << true << "#FFFF0000";
    QTest::newRow("OK unchanged") << "#80112233" << "" << true << "#80112233";
    // The pick has already changed the colour inside the dialog, yet the caller must get the
    // initial one back.
    QTest::newRow("cancel after picking") << "#FF112233" << "#FF0000" << false << "#FF112233";
}

void TstColorDialogs::getColorAnswersInitialOnCancel()
{
    QFETCH(QString, initial);
    QFETCH(QString, series);
    QFETCH(bool, accept);
    QFETCH(QString, result);

    ScriptedPrompts objPrompts;
    // Queued first, because getColor() returns only after the dialog has closed.
    ScriptColorDialog(objPrompts, series, accept);
    QCOMPARE(Argb(CustomColorDialog::getColor(QColor(initial))), result);
    // Shows that the dialog really opened. Rows that expect the initial colour could otherwise
    // pass without one.
    QCOMPARE(objPrompts.pending(), 0);
}

void TstColorDialogs::fieldPicksClampedColours_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("drag"); // (-1000, -1000): no drag
    QTest::addColumn<QString>("color");

    const QPoint objNoDrag(-1000, -1000);
    // On a field of 200 by 100, hue runs along x and brightness falls along y. Column 100 is half
    // of the hue circle, 180 degrees, hence cyan. Row 99 keeps about a hundredth of 255, hence 03.
    // Column 199 stops just short of a full circle, hence red with a trace of blue, 08.
    QTest::newRow("top left is red at full brightness") << QPoint(0, 0) << objNoDrag << "#FFFF0000";
    QTest::newRow("beyond the top left") << QPoint(-30, -30) << objNoDrag << "#FFFF0000";
    QTest::newRow("middle column is cyan") << QPoint(100, 0) << objNoDrag << "#FF00FFFF";
    QTest::newRow("bottom row is nearly black") << QPoint(0, 99) << objNoDrag << "#FF030000";
    QTest::newRow("drag below the bottom keeps the bottom row") << QPoint(0, 50) << QPoint(0, 400) << "#FF030000";
    QTest::newRow("drag beyond the right edge") << QPoint(10, 0) << QPoint(900, 0) << "#FFFF0008";
}

void TstColorDialogs::fieldPicksClampedColours()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, drag);
    QFETCH(QString, color);

    ColorPickerWidget objField;
    // The expected colours and the limits 199 and 99 below depend on this size.
    objField.resize(200, 100);
    objField.show();
    QSignalSpy objPicked(&objField, &ColorPickerWidget::colorPicked);
    // Sent directly: QTest would take the point (0, 0) for the centre.
    const auto fnSend = [&objField](QEvent::Type enType, const QPoint &objPos, Qt::MouseButton enButton,
                                    Qt::MouseButtons objHeld) {
        QMouseEvent objEvent(enType, objPos, objField.mapToGlobal(objPos), enButton, objHeld, {});
        QApplication::sendEvent(&objField, &objEvent);
    };
    fnSend(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // Qt reports a move with no causing button and the held one in the button state. Only x marks
    // a missing drag.
    if (drag.x() != -1000)
        fnSend(QEvent::MouseMove, drag, Qt::NoButton, Qt::LeftButton);
    // The release repeats the last position and must not count as a pick: the signal count below
    // allows one for the press and one for the drag.
    fnSend(QEvent::MouseButtonRelease, drag.x() != -1000 ? drag : press, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(Argb(objField.color()), color);
    QCOMPARE(objPicked.count(), drag.x() != -1000 ? 2 : 1);
    QCOMPARE(Argb(objPicked.last().at(0).value<QColor>()), color);
    // The picked colour is the one the field shows there.
    const QPoint objInside(qBound(0, objPicked.count() > 1 ? drag.x() : press.x(), 199),
                           qBound(0, objPicked.count() > 1 ? drag.y() : press.y(), 99));
    // The position is clamped as the field does it, so a drag to (900, 0) is looked up at (199,
    // 0).
    QCOMPARE(Argb(objField.image().pixelColor(objInside)), color);
}

void TstColorDialogs::fieldIsRebuiltOnResize()
{
    CustomColorDialog objDialog;
    objDialog.show();
    auto *pTabs = objDialog.findChild<QTabWidget *>();
    // The field sits on the second tab, and its page has to be visible and laid out before its
    // size means anything.
    pTabs->setCurrentIndex(1);
    auto *pField = objDialog.findChild<ColorPickerWidget *>();
    QApplication::processEvents();
    QCOMPARE(pField->image().size(), pField->size());
    // Changes both dimensions by different amounts. No events are processed before the comparison,
    // so the image must be rebuilt by the resize itself and not by a later repaint.
    pField->resize(pField->width() - 40, pField->height() + 10);
    QCOMPARE(pField->image().size(), pField->size());
}

void TstColorDialogs::rowColourDialog_data()
{
    QTest::addColumn<QString>("initial");  // empty: the row has no colour
    QTest::addColumn<QStringList>("steps"); // "select:#RRGGBB", "select-cancel", "reset"
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("color");    // empty: no colour
    QTest::addColumn<QString>("background");

    QTest::newRow("no colour, OK at once") << "" << QStringList{} << true << "" << "";
    QTest::newRow("a colour, OK at once") << "#FF3498DB" << QStringList{} << true << "#FF3498DB" << "#FF3498DB";
    QTest::newRow("select a colour") << "" << QStringList{"select:#FF0000"} << true << "#FFFF0000" << "#FFFF0000";
    QTest::newRow("select cancelled keeps the colour")
        << "#FF0000FF" << QStringList{"select-cancel"} << true << "#FF0000FF" << "#FF0000FF";
    QTest::newRow("reset removes the colour") << "#FFFF0000" << QStringList{"reset"} << true << "" << "";
    QTest::newRow("reset, then select") << "#FFFF0000" << QStringList{"reset", "select:#00FF00"} << true
                                        << "#FF00FF00" << "#FF00FF00";
    // The background shows the picked colour even though the dialog is then cancelled. The colour
    // column is not compared in this row.
    QTest::newRow("cancel after selecting")
        << "#FFFF0000" << QStringList{"select:#00FF00"} << false << "" << "#FF00FF00";
}

void TstColorDialogs::rowColourDialog()
{
    QFETCH(QString, initial);
    QFETCH(QStringList, steps);
    QFETCH(bool, accept);
    QFETCH(QString, color);
    QFETCH(QString, background);

    CDlgDataColor objDialog(initial.isEmpty() ? QColor() : QColor(initial));
    ScriptedPrompts objPrompts;
    QString strBackground;
    // The handler runs inside ExecDialog() below, so capturing locals by reference is fine here.
    // It also queues further scripts while it is running itself.
    objPrompts.onDialog([&](QDialog *pDialog) {
        pDialog->show();
        for (const QString &strStep : steps) {
            if (strStep == "reset") {
                QTest::mouseClick(ButtonOf(pDialog, MSG_RESET_COLOR), Qt::LeftButton);
                continue;
            }
            // Must precede the click, which opens the nested colour dialog and returns once that
            // has closed. section() takes what follows the colon: "select:#FF0000" gives
            // "#FF0000", and "select-cancel" gives empty text, so no series button is clicked.
            ScriptColorDialog(objPrompts, strStep.section(':', 1), strStep != "select-cancel");
            QTest::mouseClick(ButtonOf(pDialog, MSG_SELECT_COLOR), Qt::LeftButton);
        }
        // What the dialog shows as its background before it closes.
        const QColor objWindow = pDialog->palette().color(QPalette::Window);
        // The application's default window colour stands for "no colour", so a row colour equal to
        // it could not be told apart.
        strBackground = objWindow == QPalette().color(QPalette::Window) ? QString() : Argb(objWindow);
        QTest::mouseClick(ButtonOf(pDialog, accept ? MSG_OK : MSG_CANCEL), Qt::LeftButton);
        return pDialog->result();
    });
    const int nCode = ExecDialog(&objDialog);
    QCOMPARE(nCode, int(accept ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(objPrompts.pending(), 0);
    QCOMPARE(objPrompts.unexpected(), 0);
    // After Cancel the caller reads nothing.
    if (accept)
        QCOMPARE(Argb(objDialog.GetColor()), color);
    QCOMPARE(strBackground, background);
}

void TstColorDialogs::screenshots()
{
    // The dialogs are built inside the language scope so that each picture carries the texts of
    // its language.
    for (int nLang : {0, 1}) {
        LanguageScope objLang(nLang);
        CustomColorDialog objDialog;
        objDialog.setColor(QColor("#C0E67E22"));
        QVERIFY(!SaveScreenshot(&objDialog, "devcfg", "colordialog-series").isEmpty());
        objDialog.findChild<QTabWidget *>()->setCurrentIndex(1);
        QVERIFY(!SaveScreenshot(&objDialog, "devcfg", "colordialog-rgb").isEmpty());
        // The ten series rows must fit the fixed dialog height.
        objDialog.findChild<QTabWidget *>()->setCurrentIndex(0);
        // Lets the layout settle after the tab change, before positions are read.
        QApplication::processEvents();
        QPushButton *pLast = SeriesButton(objDialog, "#FFFFFF");
        // Both rectangles must use the same coordinates. geometry() is relative to the tab
        // widget's parent, so the check holds as long as that parent is the dialog itself.
        const QRect objLast(pLast->mapTo(&objDialog, QPoint(0, 0)), pLast->size());
        QVERIFY2(objDialog.findChild<QTabWidget *>()->geometry().contains(objLast), "series clipped");

        CDlgDataColor objRowColor(QColor("#FF3498DB"));
        QVERIFY(!SaveScreenshot(&objRowColor, "devcfg", "datacolor").isEmpty());
        // Braces are needed: with parentheses this line would declare a function instead of an
        // object.
        CDlgDataColor objNoColor{QColor()};
        QVERIFY(!SaveScreenshot(&objNoColor, "devcfg", "datacolor-none").isEmpty());
    }
    ColorPickerWidget objField;
    objField.resize(360, 200);
    QVERIFY(!SaveScreenshot(&objField, "devcfg", "colorpicker").isEmpty());
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstColorDialogs)
#include "tst_colordialogs.moc"
