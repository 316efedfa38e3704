// Screenshots of every painted widget of this group at 200 x 200 and
// 400 x 400, enabled and disabled, of the curve widget with both cursors,
// a value tip and the reference line, and of the buttons, the painted
// switch and the state lamp at the sizes the dashboard gives them, in both
// languages.

#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "widgets/colorbutton.h"
#include "widgets/ctlstatelight.h"
#include "widgets/gaugecompasspan.h"
#include "widgets/gaugepanel.h"
#include "widgets/gaugespeed.h"
#include "widgets/kvswitchbutton.h"
#include "widgets/progressshadow.h"
#include "widgets/switchbutton.h"
#include "widgets/vrxcursor.h"
#include "widgets/vrxreferline.h"
#include "widgets/vrxuicurve.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <memory>

namespace {
using WidgetMaker = std::function<QWidget *()>;

// Delivers the event straight to pWidget and returns after its handler has run, with no hit test
// and no event queue. enButton is the button that caused the event, objButtons those held after
// it, so a press names the left button in both and a release only in enButton.
void SendMouse(QWidget *pWidget, QEvent::Type enType, const QPointF &objPos, Qt::MouseButton enButton,
               Qt::MouseButtons objButtons)
{
    // mapToGlobal is given a whole-pixel point, so only the global position is rounded; the
    // handler still gets the local position as passed in.
    QMouseEvent objEvent(enType, objPos, pWidget->mapToGlobal(objPos.toPoint()), enButton, objButtons,
                         Qt::NoModifier);
    QApplication::sendEvent(pWidget, &objEvent);
}

// The program's time axes hold milliseconds; the library's date-time ticker counts seconds.
class MSecsTicker : public QCPAxisTickerDateTime
{
protected:
    // The base class picks a step for a range in seconds, so the range goes down by 1000 and the
    // step comes back up by 1000. A range of 120000 ms is handed on as 120 s, and a step of 30 s
    // returns as 30000 ms. Changing only one side would put the ticks a thousand times too close
    // or too far apart.
    double getTickStep(const QCPRange &objRange) override
    {
        return QCPAxisTickerDateTime::getTickStep(QCPRange(objRange.lower / 1000, objRange.upper / 1000)) * 1000;
    }
    // The tick is a millisecond position on the axis, while the base reads it as seconds since the
    // epoch. Without the division the label would show a date thousands of years ahead.
    QString getTickLabel(double fTick, const QLocale &objLocale, QChar cFormat, int nPrecision) override
    {
        return QCPAxisTickerDateTime::getTickLabel(fTick / 1000, objLocale, cFormat, nPrecision);
    }
};
} // namespace

// addColumn and QFETCH carry the maker through Qt's meta-type system, which has to know the type.
// The macro specialises a global Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(WidgetMaker)

class TstPaintedShots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

    // The rows hold functions that make a widget, not widgets, because the test needs a new one
    // for each size and state. The first column becomes the start of the file name, so it has to
    // differ from row to row.
    void eachWidgetAtTwoSizesEnabledAndDisabled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<WidgetMaker>("make");
        QTest::newRow("dial") << "gaugepanel" << WidgetMaker([]() {
            auto *pGauge = new GaugePanel;
            pGauge->setPrecision(1);
            pGauge->setValue(63.4);
            return pGauge;
        });
        QTest::newRow("speed") << "gaugespeed" << WidgetMaker([]() {
            auto *pGauge = new GaugeSpeed;
            pGauge->setValue(42.5);
            return pGauge;
        });
        QTest::newRow("compass") << "gaugecompasspan" << WidgetMaker([]() {
            auto *pCompass = new GaugeCompassPan;
            pCompass->setPrecision(1);
            pCompass->setValue(225.5);
            return pCompass;
        });
        QTest::newRow("shadow ring") << "progressshadow" << WidgetMaker([]() {
            auto *pRing = new ProgressShadow;
            pRing->setValue(50);
            return pRing;
        });
        QTest::newRow("colour button") << "colorbutton" << WidgetMaker([]() {
            auto *pButton = new ColorButton;
            pButton->setText("Pump 1");
            pButton->setShowSuperText(true);
            pButton->setSuperText("12");
            pButton->setBorderRadius(8);
            pButton->setNormalColor(QColor("#2E86C1"));
            pButton->setColorMode(ColorButton::ColorMode_Shade);
            // Checkable comes before checked: a Qt button that is not checkable ignores
            // setChecked(true).
            pButton->setCheckable(true);
            pButton->setChecked(true);
            return pButton;
        });
        QTest::newRow("two-state button") << "kvswitchbutton" << WidgetMaker([]() {
            auto *pButton = new CKvSwitchButton;
            pButton->setBorderRadius(8);
            pButton->setOpenTitle("RUN");
            pButton->setCloseTitle("STOP");
            pButton->setOpenState(true);
            return pButton;
        });
    }
    // Takes four pictures per row, two sizes by two states, under names such as
    // "gaugepanel-200-enabled" and "gaugepanel-400-disabled".
    void eachWidgetAtTwoSizesEnabledAndDisabled()
    {
        QFETCH(QString, name);
        QFETCH(WidgetMaker, make);
        for (int nSide : {200, 400}) {
            for (bool bEnabled : {true, false}) {
                // A new widget for every picture keeps the state of one from showing in the next.
                // It has no parent, so the unique_ptr owns it and frees it even when QVERIFY2
                // returns early.
                std::unique_ptr<QWidget> pWidget(make());
                pWidget->resize(nSide, nSide);
                pWidget->setEnabled(bEnabled);
                const QString strName =
                    QString("%1-%2-%3").arg(name).arg(nSide).arg(bEnabled ? "enabled" : "disabled");
                const QString strPath = SaveScreenshot(pWidget.get(), "painted", strName);
                QVERIFY2(QFileInfo::exists(strPath), qPrintable(strName));
            }
        }
    }

    // Name: widget-size, then the language the screenshot helper adds.
    void buttonsSwitchesAndLampsAtDashboardSizes()
    {
        // Adds the widget's present size to the name, so "colorbutton" at 200 x 50 is saved as
        // "colorbutton-200x50"; resize the widget before calling. A failed QVERIFY2 returns from
        // the lambda only: the failure is recorded and the loops around it go on.
        auto fnShoot = [](QWidget *pWidget, const QString &strName) {
            const QString strPath = SaveScreenshot(
                pWidget, "painted", QString("%1-%2x%3").arg(strName).arg(pWidget->width()).arg(pWidget->height()));
            QVERIFY2(QFileInfo::exists(strPath), qPrintable(strName));
        };
        for (int nLanguage : {0, 1}) {
            // Stands before the widgets of the pass, so they are built after the language is
            // chosen and destroyed before the scope ends. In this test 0 goes with the Chinese
            // texts and 1 with the English ones.
            LanguageScope objLanguage(nLanguage);
            const bool bZh = nLanguage == 0;
            for (const QSize &objSize : {QSize(200, 50), QSize(100, 50), QSize(60, 30), QSize(30, 30)}) {
                for (bool bChecked : {false, true}) {
                    ColorButton objButton;
                    objButton.resize(objSize);
                    // Starts from the button's own text font and changes the pixel size alone, so
                    // family and weight stay as the widget has them.
                    QFont objFont = objButton.textFont();
                    objFont.setPixelSize(20);
                    objButton.setTextFont(objFont);
                    objButton.setText(bZh ? QString::fromUtf8("一号泵启动") : QString("Start pump 1"));
                    objButton.setShowSuperText(true);
                    objButton.setSuperText("12");
                    objButton.setBorderRadius(4);
                    objButton.setNormalColor(QColor("#2E86C1"));
                    objButton.setCheckable(true);
                    objButton.setChecked(bChecked);
                    fnShoot(&objButton, bChecked ? "colorbutton-checked" : "colorbutton");
                }
            }
            // Only the open state is shot here, so the open title is the only one that needs a
            // text in the language of the pass.
            for (const QSize &objSize : {QSize(150, 50), QSize(60, 30), QSize(30, 30)}) {
                CKvSwitchButton objButton;
                objButton.resize(objSize);
                QFont objFont = objButton.font();
                objFont.setPixelSize(20);
                objButton.setTextFont(objFont);
                objButton.setBorderRadius(6);
                objButton.setOpenTitle(bZh ? QString::fromUtf8("运行中") : QString("RUNNING"));
                objButton.setOpenState(true);
                fnShoot(&objButton, "kvswitchbutton");
            }
            // Pairs each style with the word that stands for it in the file name; two styles with
            // the same word would write to the same name.
            const QList<QPair<SwitchButton::ButtonStyle, QString>> objStyles{
                {SwitchButton::ButtonStyle_Rect, "rect"}, {SwitchButton::ButtonStyle_CircleIn, "capsule"}};
            // Two styles, four sizes and two states give sixteen pictures per language, for
            // example "switchbutton-capsule-on-60x30".
            for (const auto &objStyle : objStyles) {
                for (const QSize &objSize : {QSize(100, 50), QSize(60, 30), QSize(40, 20), QSize(30, 30)}) {
                    for (bool bChecked : {false, true}) {
                        SwitchButton objSwitch;
                        objSwitch.resize(objSize);
                        objSwitch.setButtonStyle(objStyle.first);
                        // The English pass sets no texts, so its pictures show the ones the switch
                        // starts with.
                        if (bZh) {
                            objSwitch.setTextOn(QString::fromUtf8("开启"));
                            objSwitch.setTextOff(QString::fromUtf8("关闭"));
                        }
                        objSwitch.setChecked(bChecked);
                        fnShoot(&objSwitch, QString("switchbutton-%1-%2").arg(objStyle.second, bChecked ? "on" : "off"));
                    }
                }
            }
            // Size and text position. The size 110 x 40 appears twice, and the position in the
            // name keeps the two apart: "statelight-pos0-110x40" and "statelight-pos1-110x40".
            const QList<QPair<QSize, int>> objLamps{
                {QSize(110, 40), 0}, {QSize(220, 150), 0}, {QSize(50, 50), 0}, {QSize(110, 40), 1}, {QSize(80, 70), 2}};
            for (const auto &objLampSize : objLamps) {
                // The lamp is shot through a white host, so the picture shows it on a known
                // background. The host is the lamp's parent and deletes it at the end of the pass.
                QWidget objHost;
                objHost.setStyleSheet("background: white;");
                objHost.resize(objLampSize.first);
                auto *pLamp = new CCtlStateLight(&objHost);
                QFont objFont = pLamp->font();
                objFont.setPixelSize(15);
                pLamp->setFont(objFont);
                pLamp->SetTextPosition(objLampSize.second);
                // Eight digits are read as alpha, red, green, blue: FF, FF, 00, 33 is an opaque
                // red with a little blue.
                pLamp->SetStateColor(QColor("#FFFF0033"));
                pLamp->SetText(bZh ? QString::fromUtf8("一号泵运行状态") : QString("Pump 1 running"));
                pLamp->setGeometry(QRect(QPoint(0, 0), objLampSize.first));
                objHost.show();
                // The host has to be on screen before its picture is taken. This check stands in
                // the test function itself, so a window that never appears ends the test.
                QVERIFY(QTest::qWaitForWindowExposed(&objHost));
                fnShoot(&objHost, QString("statelight-pos%1").arg(objLampSize.second));
            }
        }
    }

    void curveWithCursorsTipAndReferenceLine_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("zh") << 0;
        QTest::newRow("en") << 1;
    }
    // The steps build on one another: data and axes first, then a shown and laid-out plot, then
    // the cursor and its drags, then the reference line, and last the value tip. Mouse positions
    // are pixels of the 800 x 500 plot, so another size or axis layout puts them over other data.
    void curveWithCursorsTipAndReferenceLine()
    {
        QFETCH(int, language);
        LanguageScope objLanguage(language);
        CVrxUICurve objPlot;
        objPlot.resize(800, 500);
        // Eight o'clock local time in milliseconds. The ticker shows local time by default too, so
        // the labels do not shift with the machine's time zone.
        const double fStart = double(QDateTime(QDate(2026, 3, 1), QTime(8, 0)).toMSecsSinceEpoch());
        const QColor aColors[] = {QColor("#E74C3C"), QColor("#2E86C1"), QColor("#27AE60")};
        for (int g = 0; g < 3; ++g) {
            // The first two curves stay within 20 to 90 and use the left axis with its 0 to 100
            // range; the third runs from 200 to 800 and needs the right axis with 0 to 1000.
            QCPGraph *pGraph = objPlot.addGraph(objPlot.xAxis, g == 2 ? objPlot.yAxis2 : objPlot.yAxis);
            pGraph->setName(QString("T%1").arg(g + 1));
            pGraph->setPen(QPen(aColors[g], 1.5));
            // 121 points one second apart, so the last lies at fStart + 120000, the right end of
            // the axis range set below.
            for (int i = 0; i <= 120; ++i)
                pGraph->addData(fStart + i * 1000.0, g == 2 ? 500 + 300 * std::cos(i / 15.0)
                                                            : 50 + 30 * std::sin(i / (10.0 + 5 * g)) + 10 * g);
        }
        QSharedPointer<MSecsTicker> pTicker(new MSecsTicker);
        pTicker->setDateTimeFormat("hh:mm:ss");
        objPlot.xAxis->setTicker(pTicker);
        objPlot.xAxis->setRange(fStart, fStart + 120000);
        objPlot.yAxis->setRange(0, 100);
        // QCustomPlot starts with its second axes hidden; without this the third curve would have
        // no scale in the picture.
        objPlot.yAxis2->setVisible(true);
        objPlot.yAxis2->setRange(0, 1000);
        objPlot.legend->setVisible(true);
        objPlot.SetAxisY1Para({0, 0, 100, 1, 90, 1, 10});
        // Showing, handling events and replotting lay the axes out before the mouse positions
        // below are turned into cursor places.
        objPlot.show();
        QCoreApplication::processEvents();
        objPlot.replot();

        auto *pCursor = new CVrxCursor(&objPlot);
        pCursor->ResetPoints();
        // Two full drags, one ending at x = 620 and one at x = 180, so their end points lie well
        // apart. As in a real drag, the move names no causing button but reports the left one as
        // held.
        SendMouse(&objPlot, QEvent::MouseButtonPress, QPointF(200, 200), Qt::LeftButton, Qt::LeftButton);
        SendMouse(&objPlot, QEvent::MouseMove, QPointF(620, 330), Qt::NoButton, Qt::LeftButton);
        SendMouse(&objPlot, QEvent::MouseButtonRelease, QPointF(620, 330), Qt::LeftButton, Qt::NoButton);
        SendMouse(&objPlot, QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton);
        SendMouse(&objPlot, QEvent::MouseMove, QPointF(180, 140), Qt::NoButton, Qt::LeftButton);
        SendMouse(&objPlot, QEvent::MouseButtonRelease, QPointF(180, 140), Qt::LeftButton, Qt::NoButton);
        QCoreApplication::processEvents();

        // Created after the drags, so none of their events reach it. The move that follows has no
        // button down: it is a hover, not a third drag.
        new CVrxReferLine(&objPlot);
        SendMouse(&objPlot, QEvent::MouseMove, QPointF(260, 250), Qt::NoButton, Qt::NoButton);

        QMouseEvent objClick(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // Emits the plot's click signal by hand, which needs no exact hit on a curve. Index 45 of
        // the first curve is the point at 08:00:45 with the value 50 + 30 * sin(4.5), about 20.7.
        emit objPlot.plottableClick(objPlot.graph(0), 45, &objClick);
        objPlot.replot();
        // The last check only asks whether the file exists, so a picture without the tip would
        // pass if this were not tested first.
        QVERIFY(objPlot.tip()->visible());
        const QString strPath = SaveScreenshot(&objPlot, "painted", "vrxuicurve-tools");
        QVERIFY(QFileInfo::exists(strPath));
    }
};

// Builds a main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstPaintedShots)
#include "tst_paintedshots.moc"
