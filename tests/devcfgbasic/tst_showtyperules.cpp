/*
 * Checks which display types a data point may use, given its size and transmission type. Qt Test
 * fills a table from each slot ending in _data, then calls the slot of the same name once per row,
 * where QFETCH reads the columns by name. One pair sends a single stored type through
 * CheckShowType and hands the corrected type on to IsCurveSupported. The other compares the whole
 * list from GetValidShowTypes. Both tables describe the same rules from two sides, so a changed
 * rule may need new rows in both.
 */
#include "devcfg/showtyperules.h"
#include "model/configrecords.h"

#include <QTest>

// Display types by name, so the table reads like the rules.
namespace {
constexpr int FLT = SHOW_TYPE_FLOAT;
constexpr int BIN = SHOW_TYPE_BINARY;
constexpr int DEC = SHOW_TYPE_DEC;
constexpr int HEX = SHOW_TYPE_HEX;
constexpr int BYT = SHOW_TYPE_BYTES;
constexpr int STR = SHOW_TYPE_STRING;
constexpr int EPO = SHOW_TYPE_EPOCH_SEC;
constexpr int ENU = SHOW_TYPE_ENUM;
} // namespace

class TstShowTypeRules : public QObject
{
    Q_OBJECT

private slots:
    void displayTypeRules_data();
    void displayTypeRules();
    void everyTransmissionTypeOffersExactlyItsList_data();
    void everyTransmissionTypeOffersExactlyItsList();
};

// One row per rule: what a data point of this size and transmission type
// stored with this display type keeps or is corrected to, and whether a
// curve can draw the display type it ends with.
void TstShowTypeRules::displayTypeRules_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("prtcType");
    QTest::addColumn<int>("showType");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("validType");
    QTest::addColumn<bool>("curve");

    QTest::newRow("UINT size 2 may show epoch seconds") << 2 << int(PRTC_TYPE_UINT) << EPO << true << EPO << false;
    QTest::newRow("UINT size 1 epoch becomes Float") << 1 << int(PRTC_TYPE_UINT) << EPO << false << FLT << true;
    QTest::newRow("UINT size 4 epoch becomes Float") << 4 << int(PRTC_TYPE_UINT) << EPO << false << FLT << true;
    // 65538 is 65536 + 2, so a size cut to 16 bits would read as 2 and let epoch seconds through.
    QTest::newRow("UINT size 65538 is no size 2") << 65538 << int(PRTC_TYPE_UINT) << EPO << false << FLT << true;
    QTest::newRow("UINT may show String") << 1 << int(PRTC_TYPE_UINT) << STR << true << STR << true;
    QTest::newRow("UINT may not show Bytes") << 2 << int(PRTC_TYPE_UINT) << BYT << false << FLT << true;
    QTest::newRow("INT keeps HEX") << 1 << int(PRTC_TYPE_INT) << HEX << true << HEX << true;
    QTest::newRow("INT keeps Enum") << 1 << int(PRTC_TYPE_INT) << ENU << true << ENU << true;
    QTest::newRow("INT String becomes Float") << 1 << int(PRTC_TYPE_INT) << STR << false << FLT << true;
    QTest::newRow("INT size 2 epoch becomes Float") << 2 << int(PRTC_TYPE_INT) << EPO << false << FLT << true;
    QTest::newRow("Float HEX becomes Float") << 2 << int(PRTC_TYPE_FLOAT) << HEX << false << FLT << true;
    QTest::newRow("Float keeps Float") << 2 << int(PRTC_TYPE_FLOAT) << FLT << true << FLT << true;
    // A refused type is corrected to the first entry of the list the second table gives for that
    // transmission type: Binary for BIT, Bytes for Bytes, Float for the others.
    QTest::newRow("BIT Float becomes Binary") << 1 << int(PRTC_TYPE_BIT) << FLT << false << BIN << true;
    QTest::newRow("BIT keeps Enum") << 1 << int(PRTC_TYPE_BIT) << ENU << true << ENU << true;
    QTest::newRow("Bytes may show String") << 4 << int(PRTC_TYPE_BYTES) << STR << true << STR << true;
    QTest::newRow("Bytes Float becomes Bytes") << 4 << int(PRTC_TYPE_BYTES) << FLT << false << BYT << false;
    // An unknown transmission type has no list to correct from, so the answer is false but the
    // stored display type stays.
    QTest::newRow("unknown transmission keeps HEX") << 1 << 5 << HEX << false << HEX << true;
    QTest::newRow("negative transmission keeps Bytes") << 1 << -1 << BYT << false << BYT << false;
    QTest::newRow("unknown display type on INT") << 1 << int(PRTC_TYPE_INT) << 9 << false << FLT << true;
}

void TstShowTypeRules::displayTypeRules()
{
    QFETCH(int, size);
    QFETCH(int, prtcType);
    QFETCH(int, showType);
    QFETCH(bool, valid);
    QFETCH(int, validType);
    QFETCH(bool, curve);

    // No row expects -100, so a call that leaves the output unset fails the compare below.
    int nValidType = -100;
    QCOMPARE(CheckShowType(size, prtcType, showType, nValidType), valid);
    QCOMPARE(nValidType, validType);
    // The curve answer belongs to the corrected type, not the stored one: UINT stored as Bytes
    // ends as Float and can be drawn.
    QCOMPARE(IsCurveSupported(nValidType), curve);
}

void TstShowTypeRules::everyTransmissionTypeOffersExactlyItsList_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("prtcType");
    QTest::addColumn<QList<int>>("types");

    QTest::newRow("INT") << 1 << int(PRTC_TYPE_INT) << QList<int>{FLT, DEC, HEX, ENU, BIN};
    QTest::newRow("UINT size 1") << 1 << int(PRTC_TYPE_UINT) << QList<int>{FLT, DEC, HEX, ENU, BIN, STR};
    QTest::newRow("UINT size 2") << 2 << int(PRTC_TYPE_UINT) << QList<int>{FLT, DEC, HEX, ENU, BIN, STR, EPO};
    QTest::newRow("Float") << 2 << int(PRTC_TYPE_FLOAT) << QList<int>{FLT};
    QTest::newRow("Bytes") << 8 << int(PRTC_TYPE_BYTES) << QList<int>{BYT, STR};
    QTest::newRow("BIT") << 1 << int(PRTC_TYPE_BIT) << QList<int>{BIN, ENU};
    QTest::newRow("unknown") << 2 << 7 << QList<int>{};
}

void TstShowTypeRules::everyTransmissionTypeOffersExactlyItsList()
{
    QFETCH(int, size);
    QFETCH(int, prtcType);
    QFETCH(QList<int>, types);
    // List comparison includes the order, so moving an entry in the offered list fails here even
    // if the set stays the same.
    QCOMPARE(GetValidShowTypes(quint16(size), prtcType), types);
}

QTEST_APPLESS_MAIN(TstShowTypeRules)
#include "tst_showtyperules.moc"
