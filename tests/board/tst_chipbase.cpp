/*
 * Checks how a chip's stored record becomes a working chip: the "key::value;" text of its
 * parameters, the registry that gives each type its defaults and widget, and the bring-up that
 * applies a record in a fixed order. Parameter texts are parsed into lists, merged over defaults
 * or set on a chip, and formatted back, and the tests compare a compact form of the result. A
 * recording chip stands in for a real one where the order of calls or the effect on the stored
 * project matters. The tests share the global project configuration, which is cleared before each
 * of them, and a static log list.
 */
#include "app/msgtable.h"
#include "board/chipbringup.h"
#include "board/chipdata.h"
#include "board/chipregistry.h"
#include "model/pagestore.h"
#include "model/projectstore.h"
#include "support/buildtree.h"
#include "support/languagescope.h"

#include <QFile>
#include <QVector>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// "k=v|k=v" of a list, for compact expectations.
QString PairsOf(const CHIP_EXTRO_PARA_LIST &lstParas)
{
    // The "=" and "|" belong to the expectations only, so a mistake in the "::" and ";" handling
    // cannot hide in this helper. List order and duplicates are kept.
    QStringList lstPairs;
    for (const CHIP_EXTRO_PARA_S &stPara : lstParas)
        lstPairs << stPara.strKey + "=" + stPara.strValue;
    return lstPairs.join('|');
}

// Gives each key the value "0", so a test can tell an untouched parameter from one that was set or
// emptied.
CHIP_EXTRO_PARA_LIST KeysWithValues(const QStringList &lstKeys)
{
    CHIP_EXTRO_PARA_LIST lstParas;
    for (const QString &strKey : lstKeys) {
        CHIP_EXTRO_PARA_S stPara;
        stPara.strKey = strKey;
        stPara.strValue = "0";
        lstParas << stPara;
    }
    return lstParas;
}

// A chip that writes down the order in which the board's calls reach it.
class CRecordingChip : public QWidget, public CChipData
{
public:
    // Calls are noted in the order they arrive. strParasAtBind holds the parameters as they stood
    // when the bindings came, which shows whether they had been applied by then.
    QStringList lstCalls;
    QString strParasAtBind;

    // Edit mode and lock are only noted, not passed on to the base class. The binding and
    // parameter overrides do pass on, because the tests read those values back.
    void SetEditMode(bool bIsEdit) override { lstCalls << QString("edit:%1").arg(bIsEdit); }
    void SetLock(bool bLock) override { lstCalls << QString("lock:%1").arg(bLock); }
    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBinds) override
    {
        lstCalls << QString("binds:%1").arg(lstBinds.size());
        // Taken before the base call, so it shows the state that the bindings meet.
        strParasAtBind = GetExtroParas();
        CChipData::SetBindDatas(lstBinds);
    }
    void setExtroParaValue(const QString &strKey, const QString &strValue) override
    {
        lstCalls << "para:" + strKey;
        CChipData::setExtroParaValue(strKey, strValue);
    }
    bool NeedMoveLabel() override
    {
        lstCalls << "label";
        // The return value asks for a move label; the tests look only at when the question is put.
        return true;
    }
};

// Message handlers are plain functions without a context pointer, so the handler to restore and
// the collected lines have to be static.
QtMessageHandler s_fnPrevHandler = nullptr;
QStringList s_lstLog;
void RecordLog(QtMsgType enType, const QMessageLogContext &objContext, const QString &strMsg)
{
    // Messages are kept and not forwarded, so they do not appear in the test output while this
    // handler is installed.
    s_lstLog << strMsg;
    Q_UNUSED(enType)
    Q_UNUSED(objContext)
}

} // namespace

class TestChipBase : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each test and before each row of its table, so records added by
    // one row are gone for the next.
    void init() { ClearProjectCfg(); }

    void textReadsIntoPairs_data();
    void textReadsIntoPairs();
    void textAppliedToChipKeepsLaterDuplicate_data();
    void textAppliedToChipKeepsLaterDuplicate();
    void formatWritesSemicolonAfterEveryItem_data();
    void formatWritesSemicolonAfterEveryItem();
    void bindingTextGetsKeyInChipAndRecord_data();
    void bindingTextGetsKeyInChipAndRecord();
    void refreshDueOnEveryPeriodthVisibleTick_data();
    void refreshDueOnEveryPeriodthVisibleTick();
    void registryRowsMatchTheirTypes_data();
    void registryRowsMatchTheirTypes();
    void typesOutsideRegistryGiveNothing_data();
    void typesOutsideRegistryGiveNothing();
    void droppedChipStoresEveryDefaultInTableOrder_data();
    void droppedChipStoresEveryDefaultInTableOrder();
    void everyDefaultRowMatchesSecondTranscription();
    void recordIsAppliedInBoardOrder();
    void unknownTypeInProfileLoggedOnce();
};

// The text is split at ";", and a part counts only when "::" divides it into exactly two pieces.
// Both pieces may be empty, nothing is trimmed, and this step does not remove duplicates.
void TestChipBase::textReadsIntoPairs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pairs");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("empty part dropped") << "a::1;;b::2" << "a=1|b=2";
    QTest::newRow("empty value") << "a::" << "a=";
    QTest::newRow("no separator ignored") << "a" << "";
    QTest::newRow("three pieces ignored") << "a::1::2" << "";
    // A value cannot hold a semicolon: the part "2" has no "::" and is dropped, which leaves x
    // with "1".
    QTest::newRow("value cut at semicolon") << "x::1;2;" << "x=1";
    QTest::newRow("duplicates kept in order") << "a::1;a::2;" << "a=1|a=2";
    QTest::newRow("blank stays in key") << " a::1" << " a=1";
    QTest::newRow("empty key is a pair") << "::v" << "=v";
}

void TestChipBase::textReadsIntoPairs()
{
    QFETCH(QString, text);
    QFETCH(QString, pairs);
    CHIP_EXTRO_PARA_LIST lstParas;
    ParseExtroParas(text, lstParas);
    QCOMPARE(PairsOf(lstParas), pairs);
}

// Setting a text changes only keys that the chip already has, compared exactly. Pairs are applied
// in text order, so with "a::1;a::2;" the second one stays.
void TestChipBase::textAppliedToChipKeepsLaterDuplicate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pairs");
    // The chip holds keys a, b and x, all "0".
    QTest::newRow("later duplicate wins") << "a::1;a::2;" << "a=2|b=0|x=0";
    // An empty value is still a value and replaces the "0"; only a part that is not a pair leaves
    // the key alone.
    QTest::newRow("empty value set") << "b::;" << "a=0|b=|x=0";
    QTest::newRow("unknown key adds nothing") << "zz::9;" << "a=0|b=0|x=0";
    QTest::newRow("three pieces change nothing") << "a::1::2;" << "a=0|b=0|x=0";
    QTest::newRow("leading blank matches nothing") << " a::5;" << "a=0|b=0|x=0";
    QTest::newRow("value cut at semicolon") << "x::1;2;" << "a=0|b=0|x=1";
    QTest::newRow("keys are case-sensitive") << "A::7;" << "a=0|b=0|x=0";
}

void TestChipBase::textAppliedToChipKeepsLaterDuplicate()
{
    QFETCH(QString, text);
    QFETCH(QString, pairs);

    CRecordingChip objChip;
    const QVector<CHIP_EXTRO_PARA_S> vecTable = KeysWithValues({"a", "b", "x"}).toVector();
    // The table fixes which keys the chip has and in which order they are written back.
    objChip.InitExtroParas(vecTable.constData(), vecTable.size());
    objChip.SetExtroParas(text);
    QCOMPARE(PairsOf(objChip.GetExtroParaList()), pairs);

    // The merge that the parameter panel uses reads a text the same way.
    CHIP_EXTRO_PARA_LIST lstMerged = KeysWithValues({"a", "b", "x"});
    // Both ways must agree, or the panel would show something other than what the chip uses.
    MergeExtroParas(text, lstMerged);
    QCOMPARE(PairsOf(lstMerged), pairs);

    CHIP_EXTRO_PARA_LIST lstEmpty;
    MergeExtroParas(text, lstEmpty);
    // Merging never adds keys, so an empty list stays empty whatever the text holds. A list
    // therefore has to be filled with the type's defaults before a stored text is merged in.
    QVERIFY(lstEmpty.isEmpty());
}

// The last item gets its semicolon too, and an empty list gives an empty text, not a lone
// separator.
void TestChipBase::formatWritesSemicolonAfterEveryItem_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty list") << QStringList() << "";
    QTest::newRow("one item") << QStringList{"k"} << "k::0;";
    QTest::newRow("two items") << QStringList{"bodercolor", "boderwidth"} << "bodercolor::0;boderwidth::0;";
}

void TestChipBase::formatWritesSemicolonAfterEveryItem()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, text);
    QCOMPARE(FormatExtroParas(KeysWithValues(keys)), text);
}

// Unlike a chip's own parameters, a binding's text has no fixed set of keys, so an unknown key is
// appended. The old text is parsed and written anew, which is why "junk" disappears while "a::1;"
// stays.
void TestChipBase::bindingTextGetsKeyInChipAndRecord_data()
{
    QTest::addColumn<QString>("bindText");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("recordHasBinding");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty text") << "" << "k" << "v" << true << "k::v;";
    QTest::newRow("key replaced") << "a::1;" << "a" << "2" << true << "a::2;";
    QTest::newRow("key appended") << "a::1;" << "b" << "3" << true << "a::1;b::3;";
    QTest::newRow("junk part dropped") << "junk;a::1;" << "k" << "v" << true << "a::1;k::v;";
    // The chip's own binding changes, but none is added to the stored record, which keeps its
    // single other binding.
    QTest::newRow("record without the binding") << "" << "k" << "v" << false << "k::v;";
}

void TestChipBase::bindingTextGetsKeyInChipAndRecord()
{
    QFETCH(QString, bindText);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, recordHasBinding);
    QFETCH(QString, expected);

    CHIP_DATA_BIND_S stBind;
    stBind.DeviceID = 7;
    stBind.DataID = 3;
    stBind.ExtroPara = bindText;
    CHIP_DATA_BIND_S stOther;
    // Shares the device with stBind and differs only in DataID. It also comes first in the list,
    // so a search by device alone would change the wrong binding.
    stOther.DeviceID = 7;
    stOther.DataID = 4;
    stOther.ExtroPara = "o::1;";

    CHIP_PARA_S stChip;
    stChip.Type = 26;
    stChip.DeviceData << stOther;
    if (recordHasBinding)
        stChip.DeviceData << stBind;
    QVERIFY(AddChipCfg(stChip));

    CRecordingChip objChip;
    // The ID links the chip to its stored record. SetBindExtroParaValue needs it to write the new
    // text there as well as in the chip.
    objChip.SetChipID(stChip.ID);
    objChip.SetBindDatas({stOther, stBind});
    objChip.SetBindExtroParaValue(stBind, key, value);

    QCOMPARE(objChip.GetBindDatas().at(1).ExtroPara, expected);
    QCOMPARE(objChip.GetBindDatas().at(0).ExtroPara, QString("o::1;"));
    CHIP_PARA_S stStored;
    QVERIFY(GetChipCfg(stChip.ID, stStored));
    // The neighbour must be untouched in the record as well, not only in the chip.
    QCOMPARE(stStored.DeviceData.at(0).ExtroPara, QString("o::1;"));
    if (recordHasBinding)
        QCOMPARE(stStored.DeviceData.at(1).ExtroPara, expected);
    else
        QCOMPARE(stStored.DeviceData.size(), 1);
}

// Only calls made while visible are counted, and every period-th of them is due. A hidden call is
// never due and does not reset the count.
void TestChipBase::refreshDueOnEveryPeriodthVisibleTick_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("visibility"); // one call per letter: V visible, h hidden
    QTest::addColumn<QString>("due");        // one letter per call: D due, . not
    const QString strThirty(30, 'V');
    QString strDue;
    // Counting starts at 1, so the calls 10, 20 and 30 are due and the very first one is not.
    for (int i = 1; i <= 30; ++i)
        strDue += i % 10 == 0 ? 'D' : '.';
    QTest::newRow("period 10 visible") << 10 << strThirty << strDue;
    // The visible calls are 1, 4, 6, 7, 8 and 9. The third of them is call 6 and the sixth is call
    // 9, so these two are due.
    QTest::newRow("hidden calls do not count") << 3 << "VhhVhVVVV" << ".....D..D";
    QTest::newRow("period 1 every call") << 1 << "VVVh" << "DDD.";
    // Zero and negative periods act like a period of 1, so a bad stored value still refreshes.
    QTest::newRow("period 0 every call") << 0 << "VVV" << "DDD";
    QTest::newRow("negative period every call") << -4 << "VhV" << "D.D";
}

void TestChipBase::refreshDueOnEveryPeriodthVisibleTick()
{
    QFETCH(int, period);
    QFETCH(QString, visibility);
    QFETCH(QString, due);
    CRecordingChip objChip;
    objChip.SetRefreshPeriod(period);
    QString strSeen;
    for (const QChar &chCall : visibility)
        strSeen += objChip.IsRefreshDue(chCall == 'V') ? 'D' : '.';
    QCOMPARE(strSeen, due);
}

void TestChipBase::registryRowsMatchTheirTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("nameMsg");
    QTest::addColumn<int>("maxBind");
    QTest::addColumn<int>("paraCount");
    QTest::addColumn<QSize>("size");
    // The fields are type, name message, most bindings, parameter count, then default width and
    // height.
    struct Row { int t, msg, bind, paras, w, h; };
    const Row arrRows[] = {
        {0, 90, 1000, 7, 200, 300},   {1, 104, 3, 9, 500, 200},    {2, 106, 0, 0, 400, 200},
        {3, 93, 0, 2, 400, 40},       {4, 103, 0, 2, 200, 200},    {5, 108, 500, 4, 300, 50},
        {6, 97, 1, 6, 200, 200},      {7, 98, 1, 6, 200, 200},     {8, 99, 1, 8, 200, 200},
        {9, 100, 1, 11, 200, 200},    {10, 101, 1, 2, 200, 200},   {11, 92, 1, 6, 100, 50},
        {12, 95, 1, 5, 200, 100},     {13, 102, 1, 5, 100, 300},   {14, 105, 1, 3, 500, 200},
        {15, 87, 1, 13, 200, 50},     {16, 96, 1, 7, 100, 100},    {17, 94, 1, 7, 200, 200},
        {18, 89, 0, 5, 200, 50},      {19, 91, 1, 6, 300, 50},     {20, 107, 0, 5, 200, 100},
        {21, 109, 1, 9, 80, 80},      {22, 110, 0, 8, 200, 50},    {23, 111, 100, 13, 200, 50},
        {24, 112, 1, 12, 50, 50},     {25, 741, 300, 8, 200, 50},  {26, 784, 100, 7, 200, 300},
        {27, 836, 10, 7, 300, 200},   {28, 838, 1, 14, 300, 60},   {29, 842, 1, 3, 300, 200},
        {30, 846, 2, 4, 500, 200},    {31, 848, 1, 4, 200, 50},    {32, 854, 300, 13, 200, 50},
        {33, 743, 300, 10, 200, 50},  {34, 113, 1, 15, 50, 50},    {35, 744, 0, 5, 200, 200},
        {36, 88, 1, 11, 200, 100},    {37, 742, 1, 12, 150, 50},   {38, 785, 100, 7, 200, 300},
    };
    // The type number goes into the row name, so a failure points at the type. The parameter
    // counts in this table add up to 281, the total that everyDefaultRowMatchesSecondTranscription
    // expects; a new parameter has to be entered in both.
    for (const Row &stRow : arrRows)
        QTest::addRow("type %d", stRow.t) << stRow.t << stRow.msg << stRow.bind << stRow.paras
                                          << QSize(stRow.w, stRow.h);
}

void TestChipBase::registryRowsMatchTheirTypes()
{
    QFETCH(int, type);
    QFETCH(int, nameMsg);
    QFETCH(int, maxBind);
    QFETCH(int, paraCount);
    QFETCH(QSize, size);

    const CHIP_TYPE_INFO_S *pInfo = FindChipTypeInfo(type);
    QVERIFY(pInfo != nullptr);
    QCOMPARE(pInfo->nChipType, type);
    QCOMPARE(pInfo->nNameMsgID, nameMsg);
    QCOMPARE(GetChipMaxBindCount(type), maxBind);
    QCOMPARE(pInfo->nParaCount, paraCount);
    QCOMPARE(QSize(pInfo->nDefWidth, pInfo->nDefHeight), size);

    // The board must be declared before the unique_ptr. Locals are destroyed in reverse order, so
    // the chip goes first and leaves its parent; the other way round the board would delete it and
    // the pointer would delete it again.
    QWidget objBoard;
    std::unique_ptr<QWidget> pWidget(CreateChipByType(type, &objBoard));
    QVERIFY(pWidget != nullptr);
    QCOMPARE(pWidget->parentWidget(), &objBoard);
    QVERIFY(!pWidget->isVisible());
    // QWidget and CChipData are separate bases of a chip, so getting from one to the other needs a
    // dynamic_cast.
    auto *pChip = dynamic_cast<CChipData *>(pWidget.get());
    QVERIFY(pChip != nullptr);
    QCOMPARE(pChip->GetChipType(), type);
    QCOMPARE(pChip->GetExtroParaList().size(), paraCount);
    CHIP_EXTRO_PARA_LIST lstDefaults;
    GetChipDefaultParas(type, lstDefaults);
    // A fresh chip must hold the same keys, values and order as the registry's defaults, since
    // records are made from those defaults without a widget.
    QCOMPARE(pChip->GetExtroParas(), FormatExtroParas(lstDefaults));
}

void TestChipBase::typesOutsideRegistryGiveNothing_data()
{
    QTest::addColumn<int>("type");
    // 39 is the first number after the highest type in registryRowsMatchTheirTypes; the others lie
    // below the range and far above it.
    QTest::newRow("39") << 39;
    QTest::newRow("-1") << -1;
    QTest::newRow("1000") << 1000;
}

void TestChipBase::typesOutsideRegistryGiveNothing()
{
    QFETCH(int, type);
    QWidget objBoard;
    QVERIFY(CreateChipByType(type, &objBoard) == nullptr);
    // Not even a half-made child may stay behind on the board.
    QVERIFY(objBoard.children().isEmpty());
    QVERIFY(FindChipTypeInfo(type) == nullptr);
    QCOMPARE(GetChipMaxBindCount(type), 0);
    // The list starts with a leftover entry to show that GetChipDefaultParas empties it even for a
    // type it does not know.
    CHIP_EXTRO_PARA_LIST lstParas = KeysWithValues({"stale"});
    GetChipDefaultParas(type, lstParas);
    QVERIFY(lstParas.isEmpty());
}

// Defaults are stored as the table spells them. Colours are not normalised, so "#FF20c080" keeps
// its mixed case and "#007F7E" its six digits, and empty values such as "text::;" are written too.
void TestChipBase::droppedChipStoresEveryDefaultInTableOrder_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("data table")
        << 0 << "vcolmnHead::OFF;uint::ON;vrange::OFF;tlcolor::#FF000000;vlcolor::#FF000000;"
                "gdcolor::#FFCFCCC9;backcolor::#00000000;";
    QTest::newRow("alarm statistics has none") << 2 << "";
    QTest::newRow("command button keeps mixed case")
        << 25 << "bodercolor::#FF600060;boderwidth::2;rd_b::2;backcolor::#FF20c080;tlcolor::#FFFFFFFF;"
                 "fsize::20;text::;cmd::0;";
    QTest::newRow("data panel six-digit colours")
        << 36 << "bodercolor::#FFFFFFFF;boderwidth::0;rd_b::10;c_top::#007F7E;c_bom::#333365;"
                 "tlcolor::#FFFFFFFF;vlcolor::#FFFFFFFF;fs_t::20;fs_v::20;tlname::;uint::;";
}

void TestChipBase::droppedChipStoresEveryDefaultInTableOrder()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    CHIP_EXTRO_PARA_LIST lstParas;
    GetChipDefaultParas(type, lstParas);
    QCOMPARE(FormatExtroParas(lstParas), text);
}

void TestChipBase::everyDefaultRowMatchesSecondTranscription()
{
    QFile objFile(buildtree::SourceFile("tests/board/chipparamrows.txt"));
    QVERIFY2(objFile.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(objFile.fileName()));
    // The label texts are compared as well, so the message language has to be set before
    // GetMsgText is called.
    LanguageScope objEnglish(1);
    QMap<int, int> mapRowsPerType;
    int nRows = 0;
    while (!objFile.atEnd()) {
        const QString strLine = QString::fromUtf8(objFile.readLine()).trimmed();
        if (strLine.isEmpty() || strLine.startsWith('#'))
            continue;
        // The fields are type and row, then key, label number, label text, edit type, enum key,
        // value, minimum and maximum. An empty field is written as "-", because the trimming above
        // would otherwise swallow an empty last field and the count would not be 10.
        QStringList lstFields = strLine.split(" | ");
        QCOMPARE(lstFields.size(), 10);
        for (QString &strField : lstFields) {
            if (strField == "-")
                strField.clear();
        }
        const int nType = lstFields.at(0).toInt();
        const int nRow = lstFields.at(1).toInt();
        const QString strWhere = QString("type %1 row %2 (%3)").arg(nType).arg(nRow).arg(lstFields.at(2));
        CHIP_EXTRO_PARA_LIST lstParas;
        GetChipDefaultParas(nType, lstParas);
        // Checked before the access below, since at() must not be called with an index past the
        // end.
        QVERIFY2(nRow < lstParas.size(), qPrintable(strWhere));
        const CHIP_EXTRO_PARA_S &stPara = lstParas.at(nRow);
        const QStringList lstActual = {stPara.strKey,
                                       QString::number(stPara.nLabelMsgID),
                                       GetMsgText(stPara.nLabelMsgID),
                                       QString::number(stPara.nEditType),
                                       QString::number(stPara.nEnumKey),
                                       stPara.strValue,
                                       stPara.strMin,
                                       stPara.strMax};
        // The place is added to both sides, so it cannot cause a difference but appears in the
        // message when the texts differ.
        QCOMPARE(lstActual.join(" | ") + "  @ " + strWhere, lstFields.mid(2).join(" | ") + "  @ " + strWhere);
        ++mapRowsPerType[nType];
        ++nRows;
    }
    // Rows missing from the file would otherwise just not be compared.
    QCOMPARE(nRows, 281);
    for (int nType = 0; nType < CHIP_TYPE_NUM; ++nType) {
        CHIP_EXTRO_PARA_LIST lstParas;
        GetChipDefaultParas(nType, lstParas);
        // The other direction: a parameter that the registry has but the file lacks shows up as a
        // wrong count. A type without rows, such as 2, reads as 0 from the map.
        QCOMPARE(lstParas.size(), mapRowsPerType.value(nType));
    }
}

void TestChipBase::recordIsAppliedInBoardOrder()
{
    CRecordingChip objChip;
    const QVector<CHIP_EXTRO_PARA_S> vecTable = KeysWithValues({"a", "b"}).toVector();
    // Filling the table does not go through setExtroParaValue, so the expected calls below begin
    // with the lock.
    objChip.InitExtroParas(vecTable.constData(), vecTable.size());
    CHIP_PARA_S stChip;
    stChip.ID = 12;
    stChip.lock = 1;
    stChip.Intvl = 5;
    // The text names b before a, the reverse of the table, so the test can tell text order from
    // table order.
    stChip.ExtroPara = "b::9;a::8;";
    stChip.DeviceData << CHIP_DATA_BIND_S{1, 2, ""};
    QVERIFY(ApplyChipRecord(&objChip, stChip, true));
    // The parameters must arrive before the bindings, so that a chip setting up its data already
    // has its final settings. They are set one by one in the order of the text.
    QCOMPARE(objChip.lstCalls,
             QStringList({"lock:1", "para:b", "para:a", "edit:1", "binds:1", "label"}));
    QCOMPARE(objChip.GetChipID(), 12u);
    QCOMPARE(objChip.GetRefreshPeriod(), 5);
    // Written back, the parameters are in table order, and both new values were there when the
    // bindings came.
    QCOMPARE(objChip.strParasAtBind, QString("a::8;b::9;"));
    QCOMPARE(objChip.GetBindDatas().size(), 1);
}

void TestChipBase::unknownTypeInProfileLoggedOnce()
{
    CHIP_PARA_S stUnknown;
    stUnknown.ID = 4;
    stUnknown.Type = 77;
    stUnknown.ExtroPara = "future::1;";
    // The project accepts a type that the registry does not know; only making the widget fails.
    QVERIFY(AddChipCfg(stUnknown));

    QWidget objBoard;
    // The list is static, so lines from earlier use have to go before counting.
    s_lstLog.clear();
    s_fnPrevHandler = qInstallMessageHandler(RecordLog);
    QWidget *pFirst = CreateChipFromRecord(stUnknown, &objBoard, false);
    // The same record is tried again, now in edit mode, to show that a repeated attempt adds no
    // second log line.
    QWidget *pSecond = CreateChipFromRecord(stUnknown, &objBoard, true);
    CHIP_PARA_S stKnown;
    stKnown.Type = 18;
    stKnown.ExtroPara = "text::hello;fsize::30;";
    // This record was never added to the project, so the chip is made from the passed record
    // alone. It belongs to objBoard, which deletes it at the end.
    QWidget *pKnown = CreateChipFromRecord(stKnown, &objBoard, false);
    // Restored before the checks: a failing QVERIFY or QCOMPARE returns at once and would leave
    // RecordLog installed for whatever runs next.
    qInstallMessageHandler(s_fnPrevHandler);

    QVERIFY(pFirst == nullptr);
    QVERIFY(pSecond == nullptr);
    QCOMPARE(s_lstLog.filter("Error Chip Data for Init").size(), 1);
    CHIP_PARA_S stStored;
    QVERIFY(GetChipCfg(stUnknown.ID, stStored));
    // A failed creation must leave the record as it was, so a profile with such a chip keeps its
    // data.
    QCOMPARE(stStored.ExtroPara, QString("future::1;"));
    QCOMPARE(stStored.Type, 77);

    QVERIFY(pKnown != nullptr);
    auto *pChip = dynamic_cast<CChipData *>(pKnown);
    QCOMPARE(pChip->GetExtroParaValue("text"), QString("hello"));
    QCOMPARE(pChip->GetExtroParaValue("fsize"), QString("30"));
    // The text did not name this key, so the chip keeps the default of its type.
    QCOMPARE(pChip->GetExtroParaValue("t_bd"), QString("OFF"));
}

// Chips are widgets and need the application object that this macro creates before the first test
// runs.
QTEST_MAIN(TestChipBase)
#include "tst_chipbase.moc"
