// The node type table, the palette tables built from it, and the registry:
// every type's place, label, caption and model name, the categories, the
// groups in display order with their fold states.

#include "app/msgtable.h"
#include "app/syspara.h"
#include "flow/flownodetypes.h"
#include "flow/registerflowmodels.h"
#include "support/languagescope.h"
#include "widgets/treecontents.h"

#include <QSet>
#include <QtTest>

// Checks the flow node table against a written-out copy of it, then the palette tables, the
// registry and the palette tree built from the same data. Most cases are data-driven: a _data slot
// lists the expected values and the slot of the same name fetches one row at a time. The type id
// ties the parts together, as the key of the table, the entry id of the palette and, written in
// decimal, the category of the registered model. initTestCase fills the shared registry and picks
// the language that the later slots count on.
class TestFlowRegistry : public QObject
{
    Q_OBJECT

private:
    // Filled once in initTestCase and only read afterwards, so the slots can run in whatever order
    // or singly.
    std::shared_ptr<QtNodes::NodeDelegateModelRegistry> m_pRegistry;

private slots:
    // Qt Test runs this before the other slots. Language 1 gives the English texts; the palette
    // group test compares English labels without a LanguageScope of its own, so it depends on this
    // setting.
    void initTestCase()
    {
        g_stSysPara.Language = 1;
        m_pRegistry = RegisterFlowModels();
    }

    // One row for each node type, in order of type id, with 18 left out. nRow is the place in the
    // palette table counted from 1, so it must be unique and run from 1 to 82. The rows also
    // follow the groups: group 0 has rows 1 to 11, group 1 rows 12 to 20, group 2 rows 21 to 43. A
    // type inserted in the middle therefore shifts the nRow of those behind it.
    void everyNodeTypeHasItsRow_data()
    {
        QTest::addColumn<int>("nTypeID");
        QTest::addColumn<int>("nGroupID");
        QTest::addColumn<int>("nRow");
        QTest::addColumn<int>("nMsgID");
        QTest::addColumn<QString>("strLabel");
        QTest::addColumn<QString>("strCaption");
        QTest::addColumn<QString>("strModelName");
        // The model name doubles as the name of the test row, so a failure report tells which node
        // type is wrong. The texts go through fromUtf8 because some captions, such as the one for
        // multiplication, hold characters outside ASCII.
        auto row = [](int nTypeID, int nGroupID, int nRow, int nMsgID, const char *pszLabel,
                      const char *pszCaption, const char *pszModelName) {
            QTest::newRow(pszModelName) << nTypeID << nGroupID << nRow << nMsgID << QString::fromUtf8(pszLabel)
                                        << QString::fromUtf8(pszCaption) << QString::fromUtf8(pszModelName);
        };
        // Type id and row differ here: type 0 sits in row 3, behind types 1 and 2, so it is entry
        // 2 of the palette array.
        row(0, 0, 3, 877, "Fixed Data", "DATA", "NumberSource");
        row(1, 0, 1, 878, "Analog Input", "AI", "Dev_AI");
        row(2, 0, 2, 879, "Digital Input", "DI", "Dev_DI");
        row(3, 0, 4, 880, "Timer", "TIMER", "Timer");
        row(4, 1, 16, 882, "Data Tag", "TAG", "Result");
        row(5, 1, 12, 883, "Analog Output", "AO", "Dev_AO");
        row(6, 1, 13, 884, "Digital Output", "DO", "Dev_DO");
        row(7, 4, 44, 887, "Addition", "A+B", "Addition");
        row(8, 4, 45, 888, "Subtraction", "A-B", "Subtraction");
        row(9, 4, 46, 889, "Multiplication", "A×B", "Multiplication");
        row(10, 4, 47, 890, "Division", "A÷B", "Division");
        row(11, 1, 17, 893, "End Flow", "END", "EndFlow");
        row(12, 1, 18, 894, "Meter", "METER", "Meter");
        row(13, 2, 22, 895, "Delay", "DELAY", "Delay");
        row(14, 6, 67, 897, "Comparator(>)", "A > B", "Bigger1");
        row(15, 6, 68, 898, "Comparator(>=)", "A>=B", "Bigger2");
        row(16, 6, 69, 899, "Comparator(=)", "A==B", "Equal");
        row(17, 6, 70, 900, "Comparator(Between)", "A≤C≤B", "Between");
        row(19, 3, 71, 902, "AND", "AND", "S_AND");
        row(20, 3, 72, 903, "OR", "OR", "S_OR");
        row(21, 2, 43, 909, "Check Bit", "BIT", "S_BIT");
        row(22, 0, 7, 910, "Switch", "SWITCH", "Switch");
        row(23, 2, 23, 911, "Wait", "WAIT", "mp_wait");
        row(24, 2, 24, 912, "Event Count", "EventCount", "EventCount");
        row(25, 4, 48, 891, "Mod(INT)", "A%B", "Remainder");
        row(26, 2, 26, 913, "Data Mux", "DATA-MUX", "DataMux");
        row(27, 2, 27, 914, "Bit Mux", "BIT-MUX", "BitMux");
        row(28, 2, 25, 915, "Add Up", "ADD-UP", "DataAddUp");
        row(29, 2, 28, 916, "Data Buffer", "BUFFER", "DataBuffer");
        row(30, 4, 49, 892, "Mod(FLOAT)", "mod(A,B)", "Math_Mod");
        row(31, 4, 53, 917, "sin(x)", "sin(x)", "Mtri_Sin");
        row(32, 4, 54, 918, "cos(x)", "cos(x)", "Mtri_Cos");
        row(33, 4, 55, 919, "tan(x)", "tan(x)", "Mtri_Tan");
        row(34, 4, 56, 920, "cot(x)", "cot(x)", "Mtri_Cot");
        row(35, 4, 62, 926, "sqrt(x)", "sqrt(x)", "Math_Sqrt");
        row(36, 4, 63, 927, "pow(x,y)", "A^B", "Math_Power");
        row(37, 4, 64, 928, "log(x,y)", "log(A,B)", "Math_Log");
        row(38, 4, 65, 929, "log10(x)", "log10(x)", "Math_Log10");
        row(39, 4, 66, 930, "ln(x)", "ln(x)", "Math_Ln");
        row(40, 5, 75, 931, "Positional PID", "PID(Pos)", "Alg_PID(Pos)");
        row(41, 5, 76, 932, "Incremental PID", "PID(Incr)", "Alg_PID(Incr)");
        row(42, 2, 29, 936, "DAC", "DAC", "DAConvt");
        row(43, 1, 19, 89, "Static Text", "TEXT", "Text");
        row(44, 3, 73, 904, "NOT", "NOT", "S_NOT");
        row(45, 3, 74, 905, "XOR", "XOR", "S_XOR");
        row(46, 2, 36, 906, "SET Preference", "SET-P", "S_SET_P");
        row(47, 2, 37, 907, "RESET Preference", "RESET-P", "S_RESET_P");
        row(48, 2, 35, 908, "Digital Switch", "SW-D", "S_SW_D");
        row(49, 2, 38, 935, "On Delay", "DELAY-ON", "S_on_delay");
        row(50, 2, 39, 938, "Off Delay", "DELAY-OFF", "S_off_delay");
        row(51, 2, 40, 939, "Wipe Delay", "DELAY-C", "S_wipe_delay");
        row(52, 2, 41, 940, "Trigger On", "RISE-P", "S_rise_pulse");
        row(53, 2, 42, 941, "Trigger Off", "FALL-P", "S_fall_pulse");
        row(54, 5, 77, 942, "Over Limit", "H/L", "OverLimitMt");
        row(55, 5, 78, 943, "Rate Change", "RATE-M", "RateChangeMt");
        row(56, 5, 79, 946, "Redundancy Control", "M/N", "RdCtrl");
        row(57, 4, 50, 947, "ABS", "ABS(x)", "Mtri_abs");
        row(58, 4, 52, 953, "Negative", "-X", "Mtri_neg");
        row(59, 2, 31, 954, "High Selector", ">H", "DS_Hight");
        row(60, 2, 32, 955, "Low Selector", ">L", "DS_Low");
        row(61, 2, 33, 956, "Median Selector", "MED", "DS_Med");
        row(62, 2, 34, 957, "Analog Switch", "SW-A", "S_SW_A");
        row(63, 5, 80, 961, "Limiter", "LIMITER", "ag_limiter");
        row(64, 5, 81, 962, "Ramp Controller", "RATE-C", "RateChangeCtrl");
        row(65, 5, 82, 963, "Polyline", "FX", "PolyCtrl");
        row(66, 1, 20, 959, "Alarm", "ALARM", "tag_alarm");
        row(67, 0, 8, 958, "Pulse Button", "BTN-P", "PulseBtn");
        row(68, 0, 9, 972, "Pulse Generator", "GEN-P", "PulseGen");
        row(69, 0, 5, 881, "Clock", "CLOCK", "Clock");
        row(70, 0, 6, 108, "DateTime", "DATE_TIME", "DateTime");
        row(71, 4, 51, 952, "Rounding", "ROUND(x)", "Mtri_round");
        row(72, 4, 57, 921, "asin(x)", "asin(x)", "Mtri_ASin");
        row(73, 4, 58, 922, "acos(x)", "acos(x)", "Mtri_ACos");
        row(74, 4, 59, 923, "atan(x)", "atan(x)", "Mtri_ATan");
        row(75, 4, 60, 924, "DEGREE", "degrees(x)", "Mtri_DEGREES");
        row(76, 4, 61, 925, "RADIAN", "radian(x)", "Mtri_RADIAN");
        row(77, 2, 21, 896, " Lua Script", "LUA", "luascript");
        row(78, 2, 30, 937, "ADC", "ADC", "ADConvt");
        row(79, 0, 10, 973, "Trigger Pulse", "TP", "TriggerPulse");
        row(80, 0, 11, 974, "Random Number", "RAND", "RandomNum");
        row(81, 1, 15, 885, "Multi Output", "MCRTL", "multicrtl");
        row(82, 1, 14, 886, "Multi CMD", "MCMD", "multicmd");
    }
    // Follows one type through the node table, the message table, the palette entries and, if its
    // model is registered, a freshly created node. The checks go from table to node, so the first
    // failure points at the earliest place that disagrees.
    void everyNodeTypeHasItsRow()
    {
        QFETCH(int, nTypeID);
        QFETCH(int, nGroupID);
        QFETCH(int, nRow);
        QFETCH(int, nMsgID);
        QFETCH(QString, strLabel);
        QFETCH(QString, strCaption);
        QFETCH(QString, strModelName);

        const FLOW_NODE_TYPE_S *pType = FindFlowNodeType(nTypeID);
        QVERIFY(pType);
        // Compares addresses, not contents: the lookup by name must end at the same table row as
        // the lookup by id.
        QCOMPARE(FindFlowNodeType(strModelName), pType);
        QCOMPARE(pType->nGroupID, nGroupID);
        QCOMPARE(pType->nRow, nRow);
        QCOMPARE(pType->nNameMsgID, nMsgID);
        QCOMPARE(QString::fromUtf8(pType->pszCaption), strCaption);
        QCOMPARE(QString::fromUtf8(pType->pszModelName), strModelName);
        {
            // The expected labels are the English ones, so the language is set for this block only
            // and the text is fetched inside it.
            const LanguageScope objEnglish(1);
            QCOMPARE(GetMsgText(nMsgID), strLabel);
        }

        int nCount = 0;
        const TREE_ENTRY_CFG_S *pEntries = GetFlowPaletteItems(nCount);
        QCOMPARE(nCount, 82);
        // Rows count from 1 and the array from 0: row 44, Addition, is pEntries[43]. The count is
        // checked first, so a table that has shrunk fails there before it is indexed.
        const TREE_ENTRY_CFG_S &objEntry = pEntries[nRow - 1];
        QCOMPARE(objEntry.nEntryID, nTypeID);
        QCOMPARE(objEntry.nGroupID, nGroupID);
        QCOMPARE(objEntry.nNameMsgID, nMsgID);
        QCOMPARE(objEntry.strIcon, QStringLiteral(":/img/send"));

        // Node families land one by one; a registered type must match its row.
        if (!m_pRegistry->modelCategories().contains(strModelName))
            return;
        // The category of a model is its type id as text, which is how a registered name leads
        // back to its table row: "Addition" must give "7".
        QCOMPARE(m_pRegistry->modelCategories().value(strModelName), QString::number(nTypeID));
        auto pNode = m_pRegistry->create(strModelName);
        QVERIFY(pNode);
        QCOMPARE(pNode->name(), strModelName);
        QCOMPARE(pNode->caption(), strCaption);
        // className() gives the name of the node's own class only if that class declares Q_OBJECT;
        // without it the name of the nearest base that does would come back and the comparison
        // would fail.
        QCOMPARE(QString::fromLatin1(pNode->metaObject()->className()), QString::fromLatin1(pType->pszClass));
    }

    // The row test passes over a model that isn't registered, so a math node dropped from the
    // registry would go unnoticed there. This slot names the 23 types of group 4 and demands them.
    void theMathNodesAreRegistered()
    {
        const QList<int> objMathIDs{7, 8, 9, 10, 25, 30, 31, 32, 33, 34, 35, 36,
                                    37, 38, 39, 57, 58, 71, 72, 73, 74, 75, 76};
        // One category for each registered model, repeats included, which the size comparison
        // below needs.
        const QList<QString> objCategories = m_pRegistry->modelCategories().values();
        for (int nTypeID : objMathIDs)
            QVERIFY2(objCategories.contains(QString::number(nTypeID)), qPrintable(QString::number(nTypeID)));
        // Every registered name is a row of the table, and none is there twice.
        const QSet<QString> objUnique(objCategories.begin(), objCategories.end());
        // A set drops repeats, so two models registered under the same type id make it smaller
        // than the list.
        QCOMPARE(objUnique.size(), objCategories.size());
        for (auto it = m_pRegistry->modelCategories().cbegin(); it != m_pRegistry->modelCategories().cend(); ++it)
            QVERIFY2(FindFlowNodeType(it.key()), qPrintable(it.key()));
    }

    // Pins the hole in the numbering and the uniqueness of the three keys. A new type must not
    // fill 18, and adding one at the end means changing the counts and the upper bound here.
    void typeId18IsNotUsed()
    {
        QVERIFY(!FindFlowNodeType(18));
        QVERIFY(!m_pRegistry->modelCategories().values().contains(QStringLiteral("18")));
        int nCount = 0;
        const FLOW_NODE_TYPE_S *pTypes = GetFlowNodeTypes(nCount);
        QCOMPARE(nCount, 82);
        QSet<int> objIDs;
        QSet<QString> objNames;
        QSet<QString> objCaptions;
        for (int i = 0; i < nCount; ++i) {
            objIDs.insert(pTypes[i].nTypeID);
            objNames.insert(QString::fromUtf8(pTypes[i].pszModelName));
            objCaptions.insert(QString::fromUtf8(pTypes[i].pszCaption));
        }
        // The sets are as large as the table only if no id, model name or caption occurs twice.
        QCOMPARE(objIDs.size(), 82);
        QCOMPARE(objNames.size(), 82);
        QCOMPARE(objCaptions.size(), 82);
        // The ids 0 to 82 are 83 numbers, less 18 makes 82. As the set holds exactly 82 ids and
        // those 82 are found, there is no room for an id outside the range.
        for (int nTypeID = 0; nTypeID <= 82; ++nTypeID)
            QCOMPARE(objIDs.contains(nTypeID), nTypeID != 18);
        QVERIFY(!FindFlowNodeType(83));
        QVERIFY(!FindFlowNodeType(-1));
        // The lookup by name is case-sensitive: "Addition" is type 7, "addition" is nothing.
        QVERIFY(!FindFlowNodeType(QStringLiteral("addition")));
    }

    // Both ends of the id range and two between them. The text is plain decimal without padding,
    // so 7 gives "7" and not "07".
    void categoriesAreDecimalIds_data()
    {
        QTest::addColumn<int>("nTypeID");
        QTest::addColumn<QString>("strCategory");
        QTest::newRow("0") << 0 << "0";
        QTest::newRow("7") << 7 << "7";
        QTest::newRow("25") << 25 << "25";
        QTest::newRow("82") << 82 << "82";
    }
    void categoriesAreDecimalIds()
    {
        QFETCH(int, nTypeID);
        QFETCH(QString, strCategory);
        QCOMPARE(FlowNodeCategory(nTypeID), strCategory);
    }

    // nPosition is the place in the tree from the top, nGroupID the group's own number, and the
    // two part ways from position 3 on. objTypeIDs lists the children from top to bottom.
    void paletteShowsSevenGroupsInDisplayOrder_data()
    {
        QTest::addColumn<int>("nPosition");
        QTest::addColumn<int>("nGroupID");
        QTest::addColumn<int>("nMsgID");
        QTest::addColumn<QString>("strLabel");
        QTest::addColumn<bool>("bExpanded");
        QTest::addColumn<QList<int>>("objTypeIDs");
        // The children follow the rows of the palette table, not the ids: types 1, 2 and 0 have
        // rows 1, 2 and 3, so Fixed Data comes third.
        QTest::newRow("Input") << 0 << 0 << 872 << "Input" << true
                               << QList<int>{1, 2, 0, 3, 69, 70, 22, 67, 68, 79, 80};
        QTest::newRow("Output") << 1 << 1 << 874 << "Output" << true << QList<int>{5, 6, 82, 81, 4, 11, 12, 43, 66};
        QTest::newRow("Process") << 2 << 2 << 875 << "Process" << true
                                 << QList<int>{77, 13, 23, 24, 28, 26, 27, 29, 42, 78, 59, 60,
                                               61, 62, 48, 46, 47, 49, 50, 51, 52, 53, 21};
        // Position 3 shows group 5, then come groups 3, 4 and 6. The entries table keeps another
        // order, with group 4 in rows 44 to 66 before group 3 in rows 71 to 74, so the tree has to
        // place an entry by its group id.
        QTest::newRow("Advanced") << 3 << 5 << 871 << "Advanced" << false
                                  << QList<int>{40, 41, 54, 55, 56, 63, 64, 65};
        QTest::newRow("Logic Gate") << 4 << 3 << 934 << "Logic Gate" << false << QList<int>{19, 20, 44, 45};
        QTest::newRow("Calculation") << 5 << 4 << 873 << "Calculation" << false
                                     << QList<int>{7, 8, 9, 10, 25, 30, 57, 71, 58, 31, 32, 33,
                                                   34, 72, 73, 74, 75, 76, 35, 36, 37, 38, 39};
        QTest::newRow("Relation") << 6 << 6 << 876 << "Relation" << false << QList<int>{14, 15, 16, 17};
    }
    // Checks the group table first, then builds a real tree from both tables and reads back what
    // it shows, so an entry filed under the wrong group or in the wrong order is found as well.
    void paletteShowsSevenGroupsInDisplayOrder()
    {
        QFETCH(int, nPosition);
        QFETCH(int, nGroupID);
        QFETCH(int, nMsgID);
        QFETCH(QString, strLabel);
        QFETCH(bool, bExpanded);
        QFETCH(QList<int>, objTypeIDs);

        int nGroupCount = 0;
        const TREE_GROUP_CFG_S *pGroups = GetFlowPaletteGroups(nGroupCount);
        QCOMPARE(nGroupCount, 7);
        // The group table is already in display order, so the position in the tree is also the
        // index here.
        const TREE_GROUP_CFG_S &objGroup = pGroups[nPosition];
        QCOMPARE(objGroup.nGroupID, nGroupID);
        QCOMPARE(objGroup.nNameMsgID, nMsgID);
        QCOMPARE(objGroup.strIcon, QStringLiteral(":/img/ctrlt_io"));
        QCOMPARE(objGroup.bExpanded, bExpanded);

        // What the palette tree shows from the two tables.
        int nEntryCount = 0;
        const TREE_ENTRY_CFG_S *pEntries = GetFlowPaletteItems(nEntryCount);
        CTreeContents objTree;
        objTree.BuildTree(pGroups, nGroupCount, pEntries, nEntryCount);
        QCOMPARE(objTree.topLevelItemCount(), 7);
        const QTreeWidgetItem *pGroupItem = objTree.topLevelItem(nPosition);
        QCOMPARE(pGroupItem->text(0), strLabel);
        QCOMPARE(pGroupItem->isExpanded(), bExpanded);
        // Column 0 of a tree item holds the label, column 1 the type id as text. Comparing ids
        // keeps this check independent of the language.
        QList<int> objShown;
        for (int i = 0; i < pGroupItem->childCount(); ++i)
            objShown << pGroupItem->child(i)->text(1).toInt();
        QCOMPARE(objShown, objTypeIDs);
    }

    // The space is part of the English message text, so a trim anywhere between the message table
    // and the tree would fail the first row. The Chinese text has none.
    void scriptEntryKeepsItsLeadingSpace_data()
    {
        QTest::addColumn<int>("nLanguage");
        QTest::addColumn<QString>("strLabel");
        QTest::newRow("en") << 1 << " Lua Script";
        QTest::newRow("zh") << 0 << QString::fromUtf8("Lua脚本");
    }
    void scriptEntryKeepsItsLeadingSpace()
    {
        QFETCH(int, nLanguage);
        QFETCH(QString, strLabel);
        // Must come before BuildTree, as the tree is expected to carry the labels of the language
        // in force when it was built.
        const LanguageScope objLanguage(nLanguage);
        int nGroupCount = 0;
        int nEntryCount = 0;
        const TREE_GROUP_CFG_S *pGroups = GetFlowPaletteGroups(nGroupCount);
        const TREE_ENTRY_CFG_S *pEntries = GetFlowPaletteItems(nEntryCount);
        CTreeContents objTree;
        objTree.BuildTree(pGroups, nGroupCount, pEntries, nEntryCount);
        // Item 2 is the Process group, and its first child is type 77, which holds row 21, the
        // first row of group 2. The id is checked before the label so that a reordered palette
        // isn't mistaken for a wrong text.
        const QTreeWidgetItem *pProcess = objTree.topLevelItem(2);
        QCOMPARE(pProcess->child(0)->text(1), QStringLiteral("77"));
        QCOMPARE(pProcess->child(0)->text(0), strLabel);
        QCOMPARE(pProcess->child(0)->toolTip(0), strLabel);
    }
};

// Supplies main() with the application object that the tree and node widgets need. The class with
// Q_OBJECT is declared in this .cpp, so its generated moc code has to be included below or the
// link fails.
QTEST_MAIN(TestFlowRegistry)
#include "tst_flowregistry.moc"
