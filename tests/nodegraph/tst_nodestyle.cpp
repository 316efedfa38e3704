// Reading the node editor's style file: value rules, the per-class handling
// of absent keys, the connection-style override, the built-in copy used
// when the file is missing or broken, and the data-type colours.

#include "logcapture.h"
#include "nodes/connectionstyle.h"
#include "nodes/graphicsviewstyle.h"
#include "nodes/nodestyle.h"
#include "nodes/stylefile.h"
#include "nodes/styleset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace QtNodes;

namespace {

// Text that does not parse, or whose top level is not an object, comes back as an empty object and
// no error is reported. A caller that must tell a bad fixture from an empty one has to check
// isEmpty() itself.
QJsonObject ParseObject(const QByteArray &objText)
{
    return QJsonDocument::fromJson(objText).object();
}

// Succeeds only when the file opened and the whole array was accepted. An empty array also
// succeeds, since write() returns 0 and the size is 0, which the "empty file" row relies on. An
// existing file is replaced, and the file is closed when objFile goes out of scope.
bool WriteFile(const QString &strPath, const QByteArray &objBytes)
{
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return objFile.write(objBytes) == objBytes.size();
}

} // namespace

class TestNodeStyle : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the class and deleted with its contents when the test object is
    // destroyed, so tests that write files use distinct names in it.
    QTemporaryDir m_objDir;

private slots:
    // Runs once before the other tests. The path has to be set before the first StyleSet access,
    // because that access fixes the process-wide styles for the rest of the run.
    void initTestCase()
    {
        QVERIFY(m_objDir.isValid());
        // The process-wide set is built once; here it is built without any
        // style file, as on an installation that lost it.
        setStyleFilePath(m_objDir.filePath("no_such_ctrl_style"));
        // Constructed ahead of the access below so that the capture is already in place while the
        // styles are read from the missing path.
        LogCapture objLog;
        StyleSet::node();
    }

    // Qt Test calls this after each test function and after each data row, so a path chosen by one
    // row cannot leak into the next. Only the path is put back; values already applied to the
    // process-wide styles stay.
    void cleanup()
    {
        setStyleFilePath(m_objDir.filePath("no_such_ctrl_style"));
    }

    // The value column holds raw JSON text that is spliced in behind a key, so names carry their
    // own quotes. An expected QColor() stands for "no colour", that is, an invalid one.
    void colourValuesFollowTheFileRules_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("name") << QByteArray("\"red\"") << QColor(255, 0, 0);
        QTest::newRow("array equals the name") << QByteArray("[255, 0, 0]") << QColor("red");
        QTest::newRow("hex name") << QByteArray("\"#00ff00\"") << QColor(0, 255, 0);
        QTest::newRow("named colour") << QByteArray("\"deepskyblue\"") << QColor(0, 191, 255);
        QTest::newRow("elements after the third ignored") << QByteArray("[1, 2, 3, 4, 5]") << QColor(1, 2, 3);
        QTest::newRow("alpha of an array is 255") << QByteArray("[10, 20, 30, 0]") << QColor(10, 20, 30, 255);
        // Only the 7 is a number: the text and the true are each read as 0, which gives (0, 7, 0)
        // instead of rejecting the whole array.
        QTest::newRow("element no number counts 0") << QByteArray("[\"x\", 7, true]") << QColor(0, 7, 0);
        // A number that is not whole is neither rounded nor cut: 1.5 becomes 0, not 1 or 2.
        QTest::newRow("fraction counts 0") << QByteArray("[1.5, 8, 9]") << QColor(0, 8, 9);
        QTest::newRow("two elements name no colour") << QByteArray("[255, 0]") << QColor();
        QTest::newRow("empty array names no colour") << QByteArray("[]") << QColor();
        QTest::newRow("unknown name") << QByteArray("\"notacolour\"") << QColor();
        QTest::newRow("number") << QByteArray("5") << QColor();
        QTest::newRow("object") << QByteArray("{\"r\": 1}") << QColor();
        QTest::newRow("null") << QByteArray("null") << QColor();
    }

    void colourValuesFollowTheFileRules()
    {
        QFETCH(QByteArray, value);
        QFETCH(QColor, expected);
        // For the row "[10, 20, 30, 0]" this builds {"NodeStyle": {"FontColor": [10, 20, 30, 0]}}.
        const QJsonObject objJson = ParseObject("{\"NodeStyle\": {\"FontColor\": " + value + "}}");
        // A typing error in a row would parse to an empty object and leave the colour invalid, so
        // rows that expect no colour would pass for the wrong reason without this check.
        QVERIFY2(!objJson.isEmpty(), "fixture does not parse");
        const NodeStyle objStyle(objJson);
        // Validity is compared for all rows. The components are compared only where a colour is
        // expected, as an invalid colour has none that matter.
        QCOMPARE(objStyle.fontColor().isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(objStyle.fontColor(), expected);
    }

    // Each value is read once as a number and once as a flag, so a row holds both results. The two
    // kinds do not convert into each other: 3 is no true flag, and true is not the number 1.
    void numbersAndFlagsFollowTheFileRules_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<float>("number");
        QTest::addColumn<bool>("flag");
        QTest::newRow("float") << QByteArray("2.5") << 2.5f << false;
        QTest::newRow("integer") << QByteArray("3") << 3.0f << false;
        QTest::newRow("text of a number") << QByteArray("\"2.5\"") << 0.0f << false;
        QTest::newRow("bool true") << QByteArray("true") << 0.0f << true;
        QTest::newRow("bool false") << QByteArray("false") << 0.0f << false;
        QTest::newRow("array") << QByteArray("[1]") << 0.0f << false;
        QTest::newRow("text true") << QByteArray("\"true\"") << 0.0f << false;
    }

    void numbersAndFlagsFollowTheFileRules()
    {
        QFETCH(QByteArray, value);
        QFETCH(float, number);
        QFETCH(bool, flag);
        const NodeStyle objNode(ParseObject("{\"NodeStyle\": {\"Opacity\": " + value + "}}"));
        QCOMPARE(objNode.opacity(), number);
        // Starts with what its constructor loaded. No row uses null here, because a null would
        // keep that starting flag and the check below would then test the loaded style, not the
        // value.
        ConnectionStyle objConnection;
        objConnection.readJsonBytes("{\"ConnectionStyle\": {\"UseDataDefinedColors\": " + value + "}}");
        QCOMPARE(objConnection.useDataDefinedColors(), flag);
    }

    // Node and view styles read every key; the connection style keeps what
    // it had for a key that is absent or null, so a text can refine the file.
    void absentKeysPerStyleClass_data()
    {
        // The columns after the text give the state expected once "second" has been read over the
        // first text, not the result of reading it alone.
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QColor>("nodeFont");
        QTest::addColumn<float>("nodeOpacity");
        QTest::addColumn<QColor>("connectionNormal");
        QTest::addColumn<float>("connectionWidth");
        QTest::addColumn<QColor>("viewBackground");
        // Has to match objFirst in the test function, otherwise the "same text again" row would no
        // longer repeat the first text.
        const QByteArray objFull = "{\"NodeStyle\": {\"FontColor\": \"red\", \"Opacity\": 0.5},"
                                   " \"ConnectionStyle\": {\"NormalColor\": \"blue\", \"LineWidth\": 4},"
                                   " \"GraphicsViewStyle\": {\"BackgroundColor\": \"white\"}}";
        QTest::newRow("same text again") << objFull << QColor("red") << 0.5f << QColor("blue") << 4.0f << QColor("white");
        // Shows the split between the classes: node and view values drop to an invalid colour and
        // 0, while the connection keeps blue and 4 from the first text.
        QTest::newRow("sections empty") << QByteArray("{\"NodeStyle\": {}, \"ConnectionStyle\": {}, \"GraphicsViewStyle\": {}}")
                                        << QColor() << 0.0f << QColor("blue") << 4.0f << QColor();
        QTest::newRow("keys null") << QByteArray("{\"NodeStyle\": {\"FontColor\": null, \"Opacity\": null},"
                                                 " \"ConnectionStyle\": {\"NormalColor\": null, \"LineWidth\": null},"
                                                 " \"GraphicsViewStyle\": {\"BackgroundColor\": null}}")
                                   << QColor() << 0.0f << QColor("blue") << 4.0f << QColor();
        // A section of the wrong type acts like an empty one: the node and view values are reset
        // and the connection values stay.
        QTest::newRow("sections not objects") << QByteArray("{\"NodeStyle\": 1, \"ConnectionStyle\": [], \"GraphicsViewStyle\": \"x\"}")
                                              << QColor() << 0.0f << QColor("blue") << 4.0f << QColor();
        // Unreadable text is not skipped by the node and view styles; it resets them just as empty
        // sections do.
        QTest::newRow("no JSON") << QByteArray("not json") << QColor() << 0.0f << QColor("blue") << 4.0f << QColor();
        // A key that is present always counts, even with a useless value: "wide" is no number, so
        // the width becomes 0 and does not stay 4. The node and view sections are absent
        // altogether here, which resets those two styles.
        QTest::newRow("connection key present") << QByteArray("{\"ConnectionStyle\": {\"NormalColor\": \"black\", \"LineWidth\": \"wide\"}}")
                                                << QColor() << 0.0f << QColor("black") << 0.0f << QColor();
    }

    void absentKeysPerStyleClass()
    {
        QFETCH(QByteArray, second);
        QFETCH(QColor, nodeFont);
        QFETCH(float, nodeOpacity);
        QFETCH(QColor, connectionNormal);
        QFETCH(float, connectionWidth);
        QFETCH(QColor, viewBackground);
        const QByteArray objFirst = "{\"NodeStyle\": {\"FontColor\": \"red\", \"Opacity\": 0.5},"
                                    " \"ConnectionStyle\": {\"NormalColor\": \"blue\", \"LineWidth\": 4},"
                                    " \"GraphicsViewStyle\": {\"BackgroundColor\": \"white\"}}";
        // The node style is built from the first text, while the other two are built by default
        // and then read it. After the first reads all checked values are known, whatever the
        // default constructors loaded.
        NodeStyle objNode(ParseObject(objFirst));
        ConnectionStyle objConnection;
        GraphicsViewStyle objView;
        objConnection.readJsonBytes(objFirst);
        objView.readJsonBytes(objFirst);
        objNode.readJsonBytes(second);
        objConnection.readJsonBytes(second);
        objView.readJsonBytes(second);
        QCOMPARE(objNode.fontColor().isValid(), nodeFont.isValid());
        if (nodeFont.isValid())
            QCOMPARE(objNode.fontColor(), nodeFont);
        QCOMPARE(objNode.opacity(), nodeOpacity);
        // Needs no validity branch, since every row expects a real connection colour.
        QCOMPARE(objConnection.normalColor(), connectionNormal);
        QCOMPARE(objConnection.lineWidth(), connectionWidth);
        QCOMPARE(objView.backgroundColor().isValid(), viewBackground.isValid());
        if (viewBackground.isValid())
            QCOMPARE(objView.backgroundColor(), viewBackground);
    }

    // The flow window's text decides the connection style, key by key over
    // the file; keys the text leaves out keep the file's values.
    void connectionTextOverridesTheFile()
    {
        const QString strFile = m_objDir.filePath("override_ctrl_style");
        QVERIFY(WriteFile(strFile, "{\"ConnectionStyle\": {\"NormalColor\": \"red\", \"LineWidth\": 9,"
                                   " \"PointDiameter\": 6, \"UseDataDefinedColors\": false}}"));
        // The path must be set before the next line, because the style's constructor reads the
        // file it names.
        setStyleFilePath(strFile);
        // Proves that the file was really read: without red here, the black further down would not
        // show that the text beat the file.
        const ConnectionStyle objFileOnly;
        QCOMPARE(objFileOnly.normalColor(), QColor("red"));
        // Three of the file's four keys are replaced: red by black, 9 by 3.0 and false by true.
        // PointDiameter is left out, so the file's 6 must survive.
        const ConnectionStyle objStyle(QString("{\"ConnectionStyle\": {\"NormalColor\": \"black\", \"LineWidth\": 3.0,"
                                               " \"UseDataDefinedColors\": true}}"));
        QCOMPARE(objStyle.normalColor(), QColor("black"));
        QCOMPARE(objStyle.lineWidth(), 3.0f);
        QVERIFY(objStyle.useDataDefinedColors());
        QCOMPARE(objStyle.pointDiameter(), 6.0f);

        // Works on the process-wide connection style, which cleanup() does not restore, so later
        // tests cannot count on its earlier values. The text names all nine connection keys, which
        // is why the point diameter is now 10 and not the file's 6.
        ConnectionStyle::applyJsonStyle("{\"ConnectionStyle\": {\"ConstructionColor\": \"gray\", \"NormalColor\": \"black\","
                                        " \"SelectedColor\": \"gray\", \"SelectedHaloColor\": \"deepskyblue\","
                                        " \"HoveredColor\": \"deepskyblue\", \"LineWidth\": 3.0,"
                                        " \"ConstructionLineWidth\": 2.0, \"PointDiameter\": 10.0,"
                                        " \"UseDataDefinedColors\": true}}");
        QCOMPARE(StyleSet::connection().normalColor(), QColor("black"));
        QCOMPARE(StyleSet::connection().lineWidth(), 3.0f);
        QCOMPARE(StyleSet::connection().constructionColor(), QColor("gray"));
        QCOMPARE(StyleSet::connection().hoveredColor(), QColor("deepskyblue"));
        QCOMPARE(StyleSet::connection().pointDiameter(), 10.0f);
    }

    // Without a usable file the nodes would be transparent and their ports
    // too small to hit: the built-in copy stands in.
    void brokenStyleFileFallsBackToTheBuiltInCopy_data()
    {
        // The kind tells the test function what to put at the path; builtIn tells which set of
        // values must then show up.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("builtIn");
        QTest::newRow("missing file") << "missing" << true;
        QTest::newRow("a folder") << "folder" << true;
        QTest::newRow("empty file") << "empty" << true;
        QTest::newRow("not JSON") << "garbage" << true;
        QTest::newRow("JSON array") << "array" << true;
        QTest::newRow("truncated JSON") << "truncated" << true;
        QTest::newRow("own file used") << "own" << false;
    }

    void brokenStyleFileFallsBackToTheBuiltInCopy()
    {
        QFETCH(QString, kind);
        QFETCH(bool, builtIn);
        // A name for each kind keeps the rows apart in the shared folder. "missing" matches no
        // branch below, so nothing is created at its path.
        const QString strPath = m_objDir.filePath("case_" + kind);
        // A folder exists at the path but cannot be read as a file, so a plain check for existence
        // would not catch this row.
        if (kind == "folder")
            QVERIFY(QDir().mkpath(strPath));
        else if (kind == "empty")
            QVERIFY(WriteFile(strPath, QByteArray()));
        else if (kind == "garbage")
            QVERIFY(WriteFile(strPath, "\x01\x02 not json"));
        else if (kind == "array")
            QVERIFY(WriteFile(strPath, "[1, 2, 3]"));
        else if (kind == "truncated")
            QVERIFY(WriteFile(strPath, builtInStyleContent().left(200)));
        else if (kind == "own")
            QVERIFY(WriteFile(strPath, "{\"NodeStyle\": {\"Opacity\": 0.25, \"ConnectionPointDiameter\": 3}}"));
        // Comes after the file is in place and before the styles are constructed, as they read it
        // in their constructors.
        setStyleFilePath(strPath);

        // Must exist before the two styles, or their messages would be missed by the counts below.
        LogCapture objLog;
        const NodeStyle objNode;
        const GraphicsViewStyle objView;
        if (builtIn) {
            QCOMPARE(objNode.opacity(), 1.0f);
            QCOMPARE(objNode.connectionPointDiameter(), 8.0f);
            QVERIFY(objNode.fontColor().isValid());
            QVERIFY(objView.backgroundColor().isValid());
            // One message for each of the two styles constructed above, so the fallback is
            // reported on every load and not just the first time.
            QCOMPARE(objLog.count("built-in styles"), 2);
        } else {
            QCOMPARE(objNode.opacity(), 0.25f);
            QCOMPARE(objNode.connectionPointDiameter(), 3.0f);
            // The fallback covers the file as a whole, not single keys: a readable file without
            // FontColor leaves the colour invalid and logs no warning.
            QVERIFY(!objNode.fontColor().isValid());
            QCOMPARE(objLog.warnings().size(), 0);
        }
    }

    // Relies on initTestCase() having built the set without a file, so these values come from the
    // built-in copy. It reads only the node and view styles, which the connection override test
    // does not touch.
    void processWideStylesWithoutAFileStayVisible()
    {
        QCOMPARE(StyleSet::node().opacity(), 1.0f);
        QVERIFY(StyleSet::node().connectionPointDiameter() > 0.0f);
        QVERIFY(StyleSet::view().backgroundColor().isValid());
    }

    // The file beside the program (and these tests) and the built-in copy
    // are the same, and hold every key of the three sections.
    void shippedStyleFileHoldsEveryKey()
    {
        // Looks beside the test program, so the build has to put ctrl_style there.
        QFile objFile(QCoreApplication::applicationDirPath() + "/ctrl_style");
        QVERIFY2(objFile.open(QIODevice::ReadOnly), qPrintable(objFile.fileName()));
        const QByteArray objShipped = objFile.readAll();
        // Compares bytes, not parsed values: a different line ending or indentation in one of the
        // two copies already fails.
        QCOMPARE(objShipped, builtInStyleContent());
        const QJsonObject objJson = ParseObject(objShipped);
        const QStringList objNodeKeys = {"NormalBoundaryColor", "SelectedBoundaryColor", "GradientColor0",
                                         "GradientColor1", "GradientColor2", "GradientColor3", "ShadowColor",
                                         "FontColor", "FontColorFaded", "ConnectionPointColor",
                                         "FilledConnectionPointColor", "WarningColor", "ErrorColor", "PenWidth",
                                         "HoveredPenWidth", "ConnectionPointDiameter", "Opacity"};
        const QStringList objConnectionKeys = {"ConstructionColor", "NormalColor", "SelectedColor",
                                               "SelectedHaloColor", "HoveredColor", "LineWidth",
                                               "ConstructionLineWidth", "PointDiameter", "UseDataDefinedColors"};
        const QStringList objViewKeys = {"BackgroundColor", "FineGridColor", "CoarseGridColor"};
        // 17 node keys, 9 connection keys and 3 view keys make 29. Together with the contains()
        // loops below, this also rules out extra keys, so a new key needs both its list and this
        // number changed.
        QCOMPARE(objJson.value("NodeStyle").toObject().keys().size() + objJson.value("ConnectionStyle").toObject().keys().size()
                     + objJson.value("GraphicsViewStyle").toObject().keys().size(),
                 29);
        for (const QString &strKey : objNodeKeys)
            QVERIFY2(objJson.value("NodeStyle").toObject().contains(strKey), qPrintable(strKey));
        for (const QString &strKey : objConnectionKeys)
            QVERIFY2(objJson.value("ConnectionStyle").toObject().contains(strKey), qPrintable(strKey));
        for (const QString &strKey : objViewKeys)
            QVERIFY2(objJson.value("GraphicsViewStyle").toObject().contains(strKey), qPrintable(strKey));

        // Every colour of the shipped file is one the reader understands.
        const NodeStyle objNode(objJson);
        // The 13 colour keys of the node section. A misspelt colour name would still pass the key
        // checks above and only show up here as an invalid colour.
        const QList<QColor> objColours = {objNode.normalBoundaryColor(), objNode.selectedBoundaryColor(),
                                          objNode.gradientColor0(), objNode.gradientColor1(),
                                          objNode.gradientColor2(), objNode.gradientColor3(),
                                          objNode.shadowColor(), objNode.fontColor(), objNode.fontColorFaded(),
                                          objNode.connectionPointColor(), objNode.filledConnectionPointColor(),
                                          objNode.warningColor(), objNode.errorColor()};
        for (const QColor &objColour : objColours)
            QVERIFY(objColour.isValid());
    }

    // Written colours lose their alpha on the way to the painter.
    void writtenStyleDropsAlpha()
    {
        // The eight-digit form is #AARRGGBB, so 80 is the alpha (128) and the rest is pure red.
        // The reader keeps that alpha, as the next line checks.
        const NodeStyle objStyle(ParseObject("{\"NodeStyle\": {\"FontColor\": \"#80ff0000\", \"Opacity\": 0.75}}"));
        QCOMPARE(objStyle.fontColor().alpha(), 0x80);
        // A round trip through writeJson() and the JSON constructor: the red comes back with alpha
        // 255, while the opacity, a separate key, passes unchanged.
        const NodeStyle objPainted(objStyle.writeJson());
        QCOMPARE(objPainted.fontColor(), QColor(255, 0, 0, 255));
        QCOMPARE(objPainted.opacity(), 0.75f);
    }

    void dataTypeColoursAreStable_data()
    {
        // Besides the two ids the flow uses, an empty id and one outside Latin script must give a
        // usable colour too.
        QTest::addColumn<QString>("typeId");
        QTest::newRow("decimal") << "decimal";
        QTest::newRow("bool") << "bool";
        QTest::newRow("empty") << "";
        QTest::newRow("unicode") << QString::fromUtf8("温度");
    }

    void dataTypeColoursAreStable()
    {
        QFETCH(QString, typeId);
        const QColor objFirst = ConnectionStyle::colorForType(typeId);
        // A second call with the same id must agree with the first, so the colour may not depend
        // on a counter or on the order in which types are met.
        QCOMPARE(ConnectionStyle::colorForType(typeId), objFirst);
        QVERIFY(objFirst.isValid());
        // Qt reports a hue of -1 for greys, so the lower bound also demands a real hue. With
        // saturation from 120 to 248 and a fixed lightness of 160, no type ends up grey, black or
        // white.
        QVERIFY(objFirst.hslHue() >= 0 && objFirst.hslHue() <= 255);
        QVERIFY(objFirst.hslSaturation() >= 120 && objFirst.hslSaturation() <= 248);
        QCOMPARE(objFirst.lightness(), 160);
        QCOMPARE(objFirst.alpha(), 255);
    }

    void theFlowsTwoTypesGetDifferentColours()
    {
        // Lightness and alpha are the same for both ids, so the difference has to come from hue or
        // saturation.
        QVERIFY(ConnectionStyle::colorForType("decimal") != ConnectionStyle::colorForType("bool"));
    }
};

// The guiless main creates a QCoreApplication, which applicationDirPath() needs, and requires no
// display. The moc include below is needed because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestNodeStyle)
#include "tst_nodestyle.moc"
