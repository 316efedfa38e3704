// Value texts of the flow, the math nodes' results and guards, their
// announce rules, the rounding modes and the comparator base's outputs.

#include "app/syspara.h"
#include "flow/decimaldata.h"
#include "flow/flowmodelcmpbase.h"
#include "flow/flowmodelrounding.h"
#include "flow/flowvalues.h"
#include "flow/ndbitdata.h"
#include "flow/registerflowmodels.h"
#include "nodes/dataflowgraphmodel.h"

#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using QtNodes::NodeDelegateModel;
using QtNodes::PortIndex;

namespace {

// An infinite operand is written as text and read back like other numbers, so the rows use it to
// probe overflow and range handling.
constexpr double INF = std::numeric_limits<double>::infinity();
// Negating this value flips just its sign bit, which is how the rows below obtain a NaN with a
// minus sign.
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// A > B on the comparator base: enough to show how the base stores, states
// and announces.
class GreaterFixture : public CFlowModelCmpBase
{
public:
    QString caption() const override { return QStringLiteral("A > B"); }
    QString name() const override { return QStringLiteral("GreaterFixture"); }

protected:
    // The returned number is the state that State() reports and also the index of the output port
    // to announce: 0 for the first output when A > B holds, 1 for the second when it fails, -1
    // while there is nothing to compare.
    int Compute() override
    {
        // This check has to come before the reading, because ReadFlowNumber turns an empty text
        // into 0. Without it A = 3 with B unconnected would compare 3 > 0 and report that the
        // condition holds.
        if (InputA().isEmpty() || InputB().isEmpty())
            return -1;
        // The comparison is strict, so equal operands such as 2 and 2 give state 1.
        return ReadFlowNumber(InputA()) > ReadFlowNumber(InputB()) ? 0 : 1;
    }
};

} // namespace

// Tests come in pairs. Qt Test calls the slot ending in _data first to fill a table, then runs the
// slot of the same name once per row. QFETCH looks a column up by its name and needs exactly the
// declared type, so both halves must be changed together.
class TestFlowMath : public QObject
{
    Q_OBJECT

private:
    // Filled once in initTestCase and then shared: Make() creates single nodes from it and the
    // chain test hands it to a graph model.
    std::shared_ptr<QtNodes::NodeDelegateModelRegistry> m_pRegistry;

    // Gives the caller sole ownership of a newly created node, so stored inputs cannot leak from
    // one table row into the next.
    std::unique_ptr<NodeDelegateModel> Make(const QString &strModelName)
    {
        auto pNode = m_pRegistry->create(strModelName);
        // QVERIFY expands to a plain return and cannot be used in a function that returns a value.
        // qFatal ends the whole run instead and prints the name that was not registered.
        if (!pNode)
            qFatal("no model %s", qPrintable(strModelName));
        return pNode;
    }

private slots:
    // Qt Test runs this slot by its reserved name before the other tests, which is what lets
    // Make() rely on the registry.
    void initTestCase()
    {
        // Set before the registry is built, so that node creation and caption checks all run under
        // one language setting.
        g_stSysPara.Language = 1;
        m_pRegistry = RegisterFlowModels();
    }

    // The cross checks run in both directions because each class answers sameType for itself. A
    // mistake in one of them would show on one side alone.
    void portTypesMatchByIdOnly()
    {
        const DecimalData objDecimal;
        const CNDBITData objBit;
        QCOMPARE(objDecimal.type().id, QStringLiteral("decimal"));
        QCOMPARE(objDecimal.type().name, QStringLiteral("Decimal"));
        QCOMPARE(objBit.type().id, QStringLiteral("bool"));
        QCOMPARE(objBit.type().name, QStringLiteral("Bool"));
        QVERIFY(objDecimal.sameType(DecimalData()));
        QVERIFY(objBit.sameType(CNDBITData()));
        QVERIFY(!objDecimal.sameType(objBit));
        QVERIFY(!objBit.sameType(objDecimal));
    }

    // The expected texts follow the rules of the printf %g format: six significant digits,
    // trailing zeros dropped, and exponent form for very large or very small values.
    void numbersAreWrittenInSixSignificantDigits_data()
    {
        QTest::addColumn<double>("fValue");
        QTest::addColumn<QString>("strText");
        // The double sum is slightly above 0.3; rounding to six digits hides the difference.
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.3";
        QTest::newRow("1/3") << 1.0 / 3.0 << "0.333333";
        // The decimal exponent here is 6, which reaches the precision of six, so the text switches
        // to exponent form and the last digit is lost. 123456 below has exponent 5 and stays
        // plain.
        QTest::newRow("1234567") << 1234567.0 << "1.23457e+06";
        QTest::newRow("100") << 100.0 << "100";
        QTest::newRow("123456") << 123456.0 << "123456";
        QTest::newRow("small") << 0.00001 << "1e-05";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("inf") << INF << "inf";
        QTest::newRow("-inf") << -INF << "-inf";
        QTest::newRow("nan") << NOT_A_NUMBER << "nan";
        // The sign of a NaN must not reach the text, otherwise two equal results could look like
        // different values to nodes that compare texts.
        QTest::newRow("-nan") << -NOT_A_NUMBER << "nan";
    }
    void numbersAreWrittenInSixSignificantDigits()
    {
        QFETCH(double, fValue);
        QFETCH(QString, strText);
        QCOMPARE(FormatFlowNumber(fValue), strText);
    }

    void textsThatAreNoNumberReadAsZero_data()
    {
        QTest::addColumn<QString>("strText");
        QTest::addColumn<double>("fValue");
        QTest::newRow("abc") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        // The whole text has to be a number. A reader that stops at the first bad character would
        // give 12 here.
        QTest::newRow("trailing junk") << "12abc" << 0.0;
        // The decimal separator is the point, whatever the regional settings; a comma makes the
        // text unreadable and gives 0.
        QTest::newRow("decimal comma") << "1,5" << 0.0;
        QTest::newRow("exponent") << "1.5e3" << 1500.0;
        QTest::newRow("negative") << "-7.25" << -7.25;
    }
    void textsThatAreNoNumberReadAsZero()
    {
        QFETCH(QString, strText);
        QFETCH(double, fValue);
        QCOMPARE(ReadFlowNumber(strText), fValue);
    }

    // A bit is compared as text, not as a number: 1.0, 01 and a 1 with a blank around it are all
    // numerically one, yet count as not set.
    void bitsAreSetOnlyByExactlyOne_data()
    {
        QTest::addColumn<QString>("strText");
        QTest::addColumn<bool>("bSet");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("1.0") << "1.0" << false;
        QTest::newRow("leading blank") << " 1" << false;
        QTest::newRow("trailing blank") << "1 " << false;
        QTest::newRow("01") << "01" << false;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("empty") << "" << false;
    }
    void bitsAreSetOnlyByExactlyOne()
    {
        QFETCH(QString, strText);
        QFETCH(bool, bSet);
        QCOMPARE(IsFlowBitSet(strText), bSet);
    }

    // The accepted range is -2^63 up to, but not including, 2^63. Converting a double outside it
    // to a 64-bit integer is undefined in C++, so the range has to be tested before the cast.
    void truncationRefusesWhatNoInt64Holds_data()
    {
        QTest::addColumn<double>("fValue");
        QTest::addColumn<bool>("bOk");
        QTest::addColumn<qint64>("nValue");
        QTest::newRow("2.7") << 2.7 << true << qint64(2);
        QTest::newRow("-2.7") << -2.7 << true << qint64(-2);
        // The lower bound is a power of two, so a double holds it exactly and it is still a valid
        // qint64.
        QTest::newRow("-2^63") << -9.223372036854775808e18 << true << std::numeric_limits<qint64>::min();
        // Doubles just below 2^63 lie 1024 apart, so the nearest one is 9223372036854775808 - 1024
        // = 9223372036854774784.
        QTest::newRow("largest below 2^63") << std::nextafter(9.223372036854775808e18, 0.0) << true
                                            << qint64(9223372036854774784LL);
        // The largest qint64 is 2^63 - 1, which rounds up to 2^63 as a double. A check written as
        // "not greater than the maximum" would therefore let this value through.
        QTest::newRow("2^63") << 9.223372036854775808e18 << false << qint64(0);
        QTest::newRow("below -2^63") << std::nextafter(-9.223372036854775808e18, -INF) << false << qint64(0);
        QTest::newRow("1e300") << 1e300 << false << qint64(0);
        QTest::newRow("inf") << INF << false << qint64(0);
        QTest::newRow("-inf") << -INF << false << qint64(0);
        QTest::newRow("nan") << NOT_A_NUMBER << false << qint64(0);
    }
    void truncationRefusesWhatNoInt64Holds()
    {
        QFETCH(double, fValue);
        QFETCH(bool, bOk);
        QFETCH(qint64, nValue);
        qint64 nResult = 0;
        QCOMPARE(TruncateToInt64(fValue, nResult), bOk);
        // For refused values the nValue column is a mere filler, so the result is compared on
        // success alone.
        if (bOk)
            QCOMPARE(nResult, nValue);
    }

    // Every example of the math nodes, with bad and extreme operands. An
    // empty B marks a one-input node.
    void mathNodesComputeTheirResults_data()
    {
        QTest::addColumn<QString>("strModel");
        QTest::addColumn<QString>("strA");
        QTest::addColumn<QString>("strB");
        QTest::addColumn<QString>("strResult");
        auto row = [](const char *pszTag, const char *pszModel, const char *pszA, const char *pszB,
                      const char *pszResult) {
            QTest::newRow(pszTag) << pszModel << pszA << pszB << QString::fromUtf8(pszResult);
        };
        row("add 0.1+0.2", "Addition", "0.1", "0.2", "0.3");
        row("add six digits", "Addition", "1234567", "0", "1.23457e+06");
        row("add abc reads 0", "Addition", "abc", "1", "1");
        row("sub", "Subtraction", "5", "7", "-2");
        row("mlt", "Multiplication", "3", "4", "12");
        // The product 1e600 is beyond the range of a double and becomes infinity. That is passed
        // on as text, while guarded cases such as a zero divisor give an empty output.
        row("mlt overflow", "Multiplication", "1e300", "1e300", "inf");
        row("div third", "Division", "1", "3", "0.333333");
        // The divisor guard works on a small threshold and not on exact zero: 1e-17 is refused,
        // 1e-15 in the next row still divides.
        row("div by 1e-17", "Division", "1", "1e-17", "");
        row("div by 1e-15", "Division", "2", "1e-15", "2e+15");
        row("div by 0", "Division", "1", "0", "");
        // An unreadable divisor is read as 0 and so ends in the same guard as a real zero.
        row("div by abc", "Division", "1", "abc", "");
        // Both operands are truncated to integers first: 7.9 and 2.5 become 7 and 2, and 7 % 2 is
        // 1. The sign of the result follows the dividend, as the rows with -7 and -10 show.
        row("rmd 7.9 2.5", "Remainder", "7.9", "2.5", "1");
        row("rmd -7 2", "Remainder", "-7", "2", "-1");
        // The divisor is not zero as typed, but truncates to 0, so the zero check has to look at
        // the truncated value.
        row("rmd 10 0.5", "Remainder", "10", "0.5", "");
        row("rmd 10 -3", "Remainder", "10", "-3", "1");
        row("rmd -10 3", "Remainder", "-10", "3", "-1");
        row("rmd by 1e-17", "Remainder", "10", "1e-17", "");
        row("rmd nan", "Remainder", "nan", "3", "");
        row("rmd by nan", "Remainder", "10", "nan", "");
        // Operands that no 64-bit integer can hold, including infinity and NaN, leave the output
        // empty, on either port.
        row("rmd 1e300", "Remainder", "1e300", "7", "");
        row("rmd by 1e300", "Remainder", "5", "1e300", "");
        row("rmd inf", "Remainder", "inf", "7", "");
        // The quotient 2^63 does not fit into 64 bits, so the plain % operator is undefined for
        // this pair and traps on some processors. The mathematical remainder 0 is expected, also
        // when -1.5 truncates to -1.
        row("rmd min by -1", "Remainder", "-9.223372036854775808e18", "-1", "0");
        row("rmd min by -1.5", "Remainder", "-9.223372036854775808e18", "-1.5", "0");
        row("rmd min by 7", "Remainder", "-9.223372036854775808e18", "7", "-1");
        // Unlike Remainder this node keeps fractions: -7.5 is -3 * 2 - 1.5, so the result is -1.5
        // with the sign of the dividend.
        row("mod -7.5 2", "Math_Mod", "-7.5", "2", "-1.5");
        row("mod 7.5 -2", "Math_Mod", "7.5", "-2", "1.5");
        row("mod by 1e-17", "Math_Mod", "1", "1e-17", "");
        row("pow", "Math_Power", "2", "10", "1024");
        // Power has no guard for these operands; infinity here and NaN in the next row come out as
        // text.
        row("pow 0 negative", "Math_Power", "0", "-1", "inf");
        row("pow negative fraction", "Math_Power", "-8", "0.5", "nan");
        // A is the base and B the argument: 2 to the power of 3 is 8.
        row("log 2 8", "Math_Log", "2", "8", "3");
        row("log base 0", "Math_Log", "0", "8", "");
        row("log of -1", "Math_Log", "2", "-1", "");
        // Base 1 passes the guard that refuses 0 and negative values. The quotient of the two
        // logarithms is then 0 / 0, hence nan and not an empty text.
        row("log base 1", "Math_Log", "1", "1", "nan");
        row("abs", "Mtri_abs", "-1", "", "1");
        row("abs abc", "Mtri_abs", "abc", "", "0");
        row("neg", "Mtri_neg", "5", "", "-5");
        row("sin 0", "Mtri_Sin", "0", "", "0");
        row("sin pi/2", "Mtri_Sin", "1.5707963267948966", "", "1");
        row("cos 0", "Mtri_Cos", "0", "", "1");
        row("tan pi/4", "Mtri_Tan", "0.7853981633974483", "", "1");
        row("cot 0", "Mtri_Cot", "0", "", "-inf");
        row("cot pi/4", "Mtri_Cot", "0.7853981633974483", "", "1");
        row("asin 1", "Mtri_ASin", "1", "", "1.5708");
        // Outside -1 to 1 the arc functions have no result and show nan, in contrast to the
        // logarithms below, which leave the output empty.
        row("asin 2", "Mtri_ASin", "2", "", "nan");
        row("acos 1", "Mtri_ACos", "1", "", "0");
        row("acos -2", "Mtri_ACos", "-2", "", "nan");
        row("atan 1", "Mtri_ATan", "1", "", "0.785398");
        row("degrees pi", "Mtri_DEGREES", "3.14159265358979", "", "180");
        row("radian 180", "Mtri_RADIAN", "180", "", "3.14159");
        row("sqrt 2", "Math_Sqrt", "2", "", "1.41421");
        row("sqrt -1", "Math_Sqrt", "-1", "", "nan");
        row("log10 1000", "Math_Log10", "1000", "", "3");
        row("log10 0", "Math_Log10", "0", "", "");
        // NaN is refused along with 0. Since comparisons with NaN are false, a guard that rejects
        // x <= 0 would miss it, while one that demands x > 0 catches it.
        row("log10 nan", "Math_Log10", "nan", "", "");
        row("ln e", "Math_Ln", "2.718281828459045", "", "1");
        row("ln 0", "Math_Ln", "0", "", "");
        row("ln abc", "Math_Ln", "abc", "", "");
        // A new rounding node starts in mode 0, Truncate, so 2.7 gives 2 and not 3. This mode goes
        // through a 64-bit integer, which is why nan, 1e300 and -inf give an empty output.
        row("round truncates", "Mtri_round", "2.7", "", "2");
        row("round truncates negative", "Mtri_round", "-2.7", "", "-2");
        row("round truncate nan", "Mtri_round", "nan", "", "");
        row("round truncate 1e300", "Mtri_round", "1e300", "", "");
        row("round truncate -inf", "Mtri_round", "-inf", "", "");
        row("round truncate -2^63", "Mtri_round", "-9.223372036854775808e18", "", "-9.22337e+18");
    }
    void mathNodesComputeTheirResults()
    {
        QFETCH(QString, strModel);
        QFETCH(QString, strA);
        QFETCH(QString, strB);
        QFETCH(QString, strResult);
        auto pNode = Make(strModel);
        pNode->setInputData(strA, 0);
        // An empty text would count as a delivery of its own, so port 1 is left alone for
        // one-input nodes.
        if (!strB.isEmpty())
            pNode->setInputData(strB, 1);
        QCOMPARE(pNode->outputData(0), strResult);
    }

    // Deliveries to one node in turn; how many announcements follow and
    // what the output holds at the end.
    void mathNodesAnnounceByTheirInputRule_data()
    {
        QTest::addColumn<QString>("strModel");
        QTest::addColumn<QStringList>("objDeliveries"); // "port:text"
        QTest::addColumn<int>("nAnnounced");
        QTest::addColumn<QString>("strOutput");
        // A non-empty text equal to the stored one is dropped without an announcement.
        QTest::newRow("abs same text twice") << "Mtri_abs" << QStringList{"0:-5", "0:-5"} << 1 << "5";
        // The rule compares input texts, not results: both inputs give 1, yet both are announced.
        QTest::newRow("abs -1 then 1") << "Mtri_abs" << QStringList{"0:-1", "0:1"} << 2 << "1";
        QTest::newRow("abs input removed") << "Mtri_abs" << QStringList{"0:3", "0:"} << 2 << "";
        // Empty deliveries are exempt from the repeat rule and are announced even when the input
        // was empty before.
        QTest::newRow("abs empty twice") << "Mtri_abs" << QStringList{"0:", "0:"} << 2 << "";
        // The empty delivery replaces the stored text, so the second 3 counts as new.
        QTest::newRow("abs same text after empty") << "Mtri_abs" << QStringList{"0:3", "0:", "0:3"} << 3 << "3";
        // The first operand is announced although the sum is still empty, so downstream nodes may
        // receive an empty text first.
        QTest::newRow("add A only") << "Addition" << QStringList{"0:1"} << 1 << "";
        QTest::newRow("add A then B") << "Addition" << QStringList{"0:1", "1:2"} << 2 << "3";
        QTest::newRow("add B repeated") << "Addition" << QStringList{"0:1", "1:2", "1:2"} << 2 << "3";
        // Repeats are judged per port. The 2 on B is new even though A already holds the same
        // text.
        QTest::newRow("add same text on the other port")
            << "Addition" << QStringList{"0:2", "1:2"} << 2 << "4";
        QTest::newRow("add B removed") << "Addition" << QStringList{"0:1", "1:2", "1:"} << 3 << "";
        // Port 5 lands in B, so the sum is 1 + 2 = 3.
        QTest::newRow("add other port index is B")
            << "Addition" << QStringList{"0:1", "5:2"} << 2 << "3";
        QTest::newRow("guarded result announces") << "Division" << QStringList{"0:1", "1:0"} << 2 << "";
    }
    void mathNodesAnnounceByTheirInputRule()
    {
        QFETCH(QString, strModel);
        QFETCH(QStringList, objDeliveries);
        QFETCH(int, nAnnounced);
        QFETCH(QString, strOutput);
        auto pNode = Make(strModel);
        QSignalSpy objSpy(pNode.get(), &NodeDelegateModel::dataUpdated);
        for (const QString &strDelivery : objDeliveries) {
            // The delivery is split at its first colon: "0:-5" gives port 0 and text -5, while
            // "1:" gives port 1 and an empty text, which stands for a removed connection.
            const int nColon = strDelivery.indexOf(':');
            pNode->setInputData(strDelivery.mid(nColon + 1), strDelivery.left(nColon).toUInt());
        }
        QCOMPARE(objSpy.count(), nAnnounced);
        for (const QList<QVariant> &objArgs : objSpy)
            QCOMPARE(objArgs.at(0).value<PortIndex>(), PortIndex(0));
        QCOMPARE(pNode->outputData(0), strOutput);
    }

    // The mode numbers are the selector's indexes. Round takes halves away from zero, so 2.5 gives
    // 3 and -0.5 gives -1; floor and ceil go towards minus and plus infinity.
    void roundingModesRound_data()
    {
        QTest::addColumn<int>("nMode");
        QTest::addColumn<QString>("strX");
        QTest::addColumn<QString>("strY");
        QTest::newRow("round 2.5") << 1 << "2.5" << "3";
        QTest::newRow("round -2.5") << 1 << "-2.5" << "-3";
        QTest::newRow("round -0.5") << 1 << "-0.5" << "-1";
        QTest::newRow("round 2.4") << 1 << "2.4" << "2";
        // Modes 1 to 3 stay in floating point, so huge values, infinity and NaN pass through here
        // although Truncate refuses them.
        QTest::newRow("round 1e300") << 1 << "1e300" << "1e+300";
        QTest::newRow("round nan") << 1 << "nan" << "nan";
        QTest::newRow("floor 2.5") << 2 << "2.5" << "2";
        QTest::newRow("floor -2.5") << 2 << "-2.5" << "-3";
        QTest::newRow("ceil 2.5") << 3 << "2.5" << "3";
        QTest::newRow("ceil -2.5") << 3 << "-2.5" << "-2";
        QTest::newRow("ceil inf") << 3 << "inf" << "inf";
    }
    void roundingModesRound()
    {
        QFETCH(int, nMode);
        QFETCH(QString, strX);
        QFETCH(QString, strY);
        CFlowModelRounding objNode;
        qobject_cast<QComboBox *>(objNode.embeddedWidget())->setCurrentIndex(nMode);
        objNode.setInputData(strX, 0);
        QCOMPARE(objNode.outputData(0), strY);
    }

    void roundingSelectorOffersTheModes()
    {
        CFlowModelRounding objNode;
        auto *pCombo = qobject_cast<QComboBox *>(objNode.embeddedWidget());
        QVERIFY(pCombo);
        QCOMPARE(objNode.embeddedWidget(), pCombo);
        QCOMPARE(pCombo->size(), QSize(120, 30));
        QCOMPARE(pCombo->currentIndex(), 0);
        QStringList objItems;
        for (int i = 0; i < pCombo->count(); ++i)
            objItems << pCombo->itemText(i);
        // The order is part of the contract: the index is the mode number and is also what gets
        // saved as "type". Moving an entry would change the meaning of saved graphs.
        QCOMPARE(objItems, (QStringList{"Truncate", "Round", "Floor", "Ceil"}));
    }

    // The node item owns a shown selector; one never shown goes with the node.
    void roundingSelectorOutlivesItsNodeOnlyWhenEmbedded()
    {
        QGraphicsScene objScene;
        // A QPointer becomes null when its widget is destroyed, which lets the test ask about the
        // selector after the node is gone.
        QPointer<QComboBox> pShown;
        {
            CFlowModelRounding objNode;
            pShown = qobject_cast<QComboBox *>(objNode.embeddedWidget());
            // Adding the widget wraps it in a proxy item that belongs to the scene. The node is
            // then destroyed at the end of this block while the scene lives on.
            objScene.addWidget(pShown);
        }
        QVERIFY(pShown);
        QCOMPARE(pShown->graphicsProxyWidget()->widget(), pShown.data());

        QPointer<QComboBox> pHidden;
        {
            CFlowModelRounding objNode;
            // Asked for but not placed in a scene, so the node is still responsible for deleting
            // it.
            pHidden = qobject_cast<QComboBox *>(objNode.embeddedWidget());
        }
        QVERIFY(!pHidden);
    }

    // A mode change recomputes from the stored input and announces at once.
    void roundingModeChangeRecomputesAndAnnounces_data()
    {
        QTest::addColumn<QString>("strX");
        QTest::addColumn<QList<int>>("objModes");
        QTest::addColumn<QStringList>("objOutputs");
        QTest::newRow("2.5 floor then ceil") << "2.5" << QList<int>{2, 3} << QStringList{"2", "3"};
        QTest::newRow("-2.5 round then truncate") << "-2.5" << QList<int>{1, 0} << QStringList{"-3", "-2"};
        // Without an input a mode change still announces, with an empty output.
        QTest::newRow("nothing connected") << "" << QList<int>{3} << QStringList{""};
        // Floor hands nan through, whereas Truncate cannot convert it and clears the output.
        QTest::newRow("nan leaves truncate empty") << "nan" << QList<int>{2, 0} << QStringList{"nan", ""};
    }
    void roundingModeChangeRecomputesAndAnnounces()
    {
        QFETCH(QString, strX);
        QFETCH(QList<int>, objModes);
        QFETCH(QStringList, objOutputs);
        CFlowModelRounding objNode;
        if (!strX.isEmpty())
            objNode.setInputData(strX, 0);
        auto *pCombo = qobject_cast<QComboBox *>(objNode.embeddedWidget());
        // Attached after the input is delivered, so that delivery is not counted and each mode
        // change should add exactly one.
        QSignalSpy objSpy(&objNode, &NodeDelegateModel::dataUpdated);
        for (int i = 0; i < objModes.size(); ++i) {
            pCombo->setCurrentIndex(objModes.at(i));
            // Checked inside the loop to show that the announcement arrives during
            // setCurrentIndex, without an event loop. No row repeats the current mode, since a
            // combo box does not signal an unchanged index.
            QCOMPARE(objSpy.count(), i + 1);
            QCOMPARE(objNode.outputData(0), objOutputs.at(i));
        }
    }

    void roundingModeIsSavedAndLoaded_data()
    {
        QTest::addColumn<int>("nStart");
        QTest::addColumn<QString>("strJson");
        QTest::addColumn<int>("nLoaded");
        QTest::addColumn<int>("nAnnounced");
        QTest::newRow("floor") << 0 << R"({"type": 2})" << 2 << 1;
        // Loading the mode that is already selected changes nothing and so announces nothing.
        QTest::newRow("same mode") << 2 << R"({"type": 2})" << 2 << 0;
        // A missing key keeps the current mode, unlike a present but unusable value, which falls
        // back to 0.
        QTest::newRow("key missing") << 3 << R"({"model-name": "Mtri_round"})" << 3 << 0;
        // Valid modes are 0 to 3. The rows with bad values start at 2, so the fallback to 0 is a
        // real change and shows up as one announcement.
        QTest::newRow("above 3") << 2 << R"({"type": 4})" << 0 << 1;
        QTest::newRow("below 0") << 2 << R"({"type": -1})" << 0 << 1;
        // Neither a fraction nor a number in quotes is rounded or parsed into a mode; both fall
        // back to 0.
        QTest::newRow("fraction") << 2 << R"({"type": 1.5})" << 0 << 1;
        QTest::newRow("text") << 2 << R"({"type": "3"})" << 0 << 1;
        QTest::newRow("huge") << 2 << R"({"type": 1e300})" << 0 << 1;
    }
    void roundingModeIsSavedAndLoaded()
    {
        QFETCH(int, nStart);
        QFETCH(QString, strJson);
        QFETCH(int, nLoaded);
        QFETCH(int, nAnnounced);
        CFlowModelRounding objNode;
        auto *pCombo = qobject_cast<QComboBox *>(objNode.embeddedWidget());
        pCombo->setCurrentIndex(nStart);
        objNode.setInputData(QStringLiteral("2.5"), 0);
        QSignalSpy objSpy(&objNode, &NodeDelegateModel::dataUpdated);
        objNode.load(QJsonDocument::fromJson(strJson.toUtf8()).object());
        QCOMPARE(pCombo->currentIndex(), nLoaded);
        QCOMPARE(objSpy.count(), nAnnounced);

        const QJsonObject objSaved = objNode.save();
        QCOMPARE(objSaved.value("model-name").toString(), QStringLiteral("Mtri_round"));
        // The default of -1 is no valid mode, so a missing or non-integer "type" cannot pass for a
        // saved 0.
        QCOMPARE(objSaved.value("type").toInt(-1), nLoaded);
        // The second node starts in its default mode, so reaching nLoaded shows that the saved
        // object alone carries the mode.
        CFlowModelRounding objReloaded;
        objReloaded.load(objSaved);
        QCOMPARE(qobject_cast<QComboBox *>(objReloaded.embeddedWidget())->currentIndex(), nLoaded);
    }

    void mathNodesHaveDecimalPortsAndCaptions_data()
    {
        QTest::addColumn<QString>("strModel");
        QTest::addColumn<QStringList>("objInputs");
        QTest::addColumn<QStringList>("objOutputs");
        QTest::newRow("one input") << "Mtri_Sin" << QStringList{"x"} << QStringList{"y"};
        QTest::newRow("two inputs") << "Division" << QStringList{"A", "B"} << QStringList{"R"};
    }
    void mathNodesHaveDecimalPortsAndCaptions()
    {
        using QtNodes::PortType;
        QFETCH(QString, strModel);
        QFETCH(QStringList, objInputs);
        QFETCH(QStringList, objOutputs);
        auto pNode = Make(strModel);
        QCOMPARE(int(pNode->portCount(PortType::In)), objInputs.size());
        QCOMPARE(int(pNode->portCount(PortType::Out)), objOutputs.size());
        for (int i = 0; i < objInputs.size(); ++i) {
            QCOMPARE(pNode->portCaption(PortType::In, i), objInputs.at(i));
            QCOMPARE(pNode->dataType(PortType::In, i).id, QStringLiteral("decimal"));
        }
        QCOMPARE(pNode->portCaption(PortType::Out, 0), objOutputs.at(0));
        QCOMPARE(pNode->dataType(PortType::Out, 0).id, QStringLiteral("decimal"));
        // One index past the last port yields an empty caption instead of an error.
        QCOMPARE(pNode->portCaption(PortType::In, objInputs.size()), QString());
        QCOMPARE(pNode->portCaption(PortType::Out, 1), QString());
        QVERIFY(pNode->captionVisible());
        QVERIFY(pNode->portCaptionVisible(PortType::In, 0));
        QVERIFY(pNode->portCaptionVisible(PortType::Out, 0));
        QVERIFY(!pNode->resizable());
        // Comparing the whole object also makes sure that no further keys are saved for these
        // nodes.
        QCOMPARE(pNode->save(), (QJsonObject{{"model-name", strModel}}));
    }

    // Through the graph model: a chain settles, a removed connection empties
    // downstream outputs, a non-finite result travels on as text.
    void valuesTravelThroughAChain()
    {
        using namespace QtNodes;
        DataFlowGraphModel objGraph(m_pRegistry);
        const NodeId nAdd = objGraph.addNode("Addition");
        const NodeId nAbs = objGraph.addNode("Mtri_abs");
        const NodeId nLn = objGraph.addNode("Math_Ln");
        objGraph.addConnection(ConnectionId{nAdd, 0, nAbs, 0});
        objGraph.addConnection(ConnectionId{nAbs, 0, nLn, 0});
        auto *pLn = objGraph.delegateModel<NodeDelegateModel>(nLn);
        // Attached after both connections are made, so traffic caused by connecting is not part of
        // the counts below.
        QSignalSpy objLnSpy(pLn, &NodeDelegateModel::dataUpdated);

        objGraph.setPortData(nAdd, 0, "-3");
        objGraph.setPortData(nAdd, 1, "0.5");
        QCOMPARE(pLn->outputData(0), FormatFlowNumber(std::log(2.5)));
        QCOMPARE(objLnSpy.count(), 2); // the empty sum of A alone, then ln 2.5

        objGraph.setPortData(nAdd, 1, "-2"); // sum -5, ABS 5
        objGraph.setPortData(nAdd, 1, "-7"); // sum -10, ABS 10
        objGraph.setPortData(nAdd, 0, "17"); // sum 10: ABS gets its stored text and stops there
        // Two more than before, for the sums -5 and -10. The change to 17 turns the sum from -10
        // into 10, but the absolute value stays 10, so the last node receives the text it already
        // holds and does not announce.
        QCOMPARE(objLnSpy.count(), 4);
        QCOMPARE(pLn->outputData(0), QStringLiteral("2.30259"));

        objGraph.setPortData(nAdd, 0, "1e308");
        // 2e308 exceeds the largest double, about 1.8e308, so the sum is infinite. The logarithm
        // accepts it, since infinity is greater than 0, and gives inf again.
        objGraph.setPortData(nAdd, 1, "1e308");
        QCOMPARE(objGraph.delegateModel<NodeDelegateModel>(nAbs)->outputData(0), QStringLiteral("inf"));
        QCOMPARE(pLn->outputData(0), QStringLiteral("inf"));

        // Cutting the first link delivers an empty text to the second node, whose empty output
        // then clears the last one as well.
        objGraph.deleteConnection(ConnectionId{nAdd, 0, nAbs, 0});
        QCOMPARE(pLn->outputData(0), QString());
    }

    // When the condition holds, the first output carries 1 and the second is empty; when it fails,
    // the second carries 0 and the first is empty. Just the port that carries a text is announced.
    void comparatorBaseAnnouncesTheActiveOutputOnly_data()
    {
        QTest::addColumn<QStringList>("objDeliveries"); // "port:text"
        QTest::addColumn<QList<int>>("objAnnounced");
        QTest::addColumn<int>("nState");
        QTest::addColumn<QString>("strT");
        QTest::addColumn<QString>("strF");
        QTest::newRow("A only") << QStringList{"0:3"} << QList<int>{} << -1 << "" << "";
        QTest::newRow("holds") << QStringList{"0:3", "1:2"} << QList<int>{0} << 0 << "1" << "";
        QTest::newRow("fails") << QStringList{"0:2", "1:2"} << QList<int>{1} << 1 << "" << "0";
        // Unlike the math nodes, the comparator announces again when the same text arrives twice.
        QTest::newRow("unchanged holds again") << QStringList{"0:3", "1:2", "1:2"} << QList<int>{0, 0} << 0
                                               << "1" << "";
        QTest::newRow("true then false") << QStringList{"0:3", "1:2", "1:5"} << QList<int>{0, 1} << 1 << ""
                                         << "0";
        // Removing an input empties both outputs and sets the state to -1 without an announcement,
        // so the list still holds just the earlier port 0.
        QTest::newRow("input removed") << QStringList{"0:3", "1:2", "1:"} << QList<int>{0} << -1 << "" << "";
        // A delivery to port 3 is dropped before any evaluation; otherwise the repeated result
        // would add a second announcement.
        QTest::newRow("port beyond C ignored") << QStringList{"0:3", "1:2", "3:9"} << QList<int>{0} << 0
                                               << "1" << "";
    }
    void comparatorBaseAnnouncesTheActiveOutputOnly()
    {
        QFETCH(QStringList, objDeliveries);
        QFETCH(QList<int>, objAnnounced);
        QFETCH(int, nState);
        QFETCH(QString, strT);
        QFETCH(QString, strF);
        GreaterFixture objNode;
        QSignalSpy objSpy(&objNode, &NodeDelegateModel::dataUpdated);
        for (const QString &strDelivery : objDeliveries) {
            const int nColon = strDelivery.indexOf(':');
            objNode.setInputData(strDelivery.mid(nColon + 1), strDelivery.left(nColon).toUInt());
        }
        // The ports are collected in the order of their signals, so the comparison covers sequence
        // as well as number.
        QList<int> objPorts;
        for (const QList<QVariant> &objArgs : objSpy)
            objPorts << int(objArgs.at(0).value<PortIndex>());
        QCOMPARE(objPorts, objAnnounced);
        QCOMPARE(objNode.State(), nState);
        QCOMPARE(objNode.outputData(0), strT);
        QCOMPARE(objNode.outputData(1), strF);
        QCOMPARE(objNode.dataType(QtNodes::PortType::In, 0).id, QStringLiteral("decimal"));
        QCOMPARE(objNode.dataType(QtNodes::PortType::Out, 1).id, QStringLiteral("bool"));
        QCOMPARE(objNode.portCaption(QtNodes::PortType::Out, 1), QStringLiteral("F"));
        QVERIFY(objNode.portCaptionVisible(QtNodes::PortType::Out, 1));
    }
};

// Widgets and the graphics scene need a QApplication, which this macro creates before running the
// tests. The moc include after it is required because the Q_OBJECT class is declared in a source
// file and not in a header.
QTEST_MAIN(TestFlowMath)
#include "tst_flowmath.moc"
