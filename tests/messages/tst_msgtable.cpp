/*
 * Checks the text lookup GetMsgText against the table file and against fixed texts, and with it
 * GetEnumItemName and GetDesktopPath. GetMsgText takes only an id and answers in the language in
 * force, so the tests set that with a LanguageScope, 0 for Chinese and 1 for English.
 * ReadTableFile parses the file anew into rows whose index is meant to equal their id; two tests
 * compare the lookup with those rows, the others need no file. The desktop test changes
 * environment variables of the whole process and puts them back before it compares.
 */
#include "app/enumitem.h"
#include "app/msgtable.h"
#include "app/syspara.h"
#include "support/languagescope.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <climits>

namespace {

// The table file read independently of the build-time generator, so a fault
// in either shows as a difference.
struct MsgRow
{
    // Stays -1 for a line that does not have three fields; such a row can match no index, so the
    // comparison with the table fails on it.
    int nMsgID = -1;
    QString strText[MSG_LANGUAGE_NUM];
    // False for rows added to fill a gap, which lets a test tell an id the file leaves out from
    // one it lists with empty texts.
    bool bInFile = true;
};

// A line holds one row and tabs part its fields, so line breaks and tabs inside a text are written
// as \n and \t. The four characters a, backslash, n, b come out as three, with a line break in the
// middle. Any other character after a backslash stands for itself, so a doubled backslash gives
// one.
QString Unescape(const QString &strField)
{
    QString strOut;
    for (int i = 0; i < strField.size(); ++i) {
        // A backslash at the very end is kept as it is; without the size check the next read would
        // go past the end.
        if (strField[i] != '\\' || i + 1 == strField.size()) {
            strOut += strField[i];
            continue;
        }
        const QChar chNext = strField[++i];
        strOut += chNext == 'n' ? QChar('\n') : chNext == 't' ? QChar('\t') : chNext;
    }
    return strOut;
}

QVector<MsgRow> ReadTableFile()
{
    QVector<MsgRow> vecRows;
    // With the variable unset the path starts at /resources. A file that cannot be opened gives no
    // rows, so callers must check the size before they index.
    QFile objFile(qEnvironmentVariable("KORVANT_SOURCE_DIR") + "/resources/messages.tsv");
    if (!objFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return vecRows;
    QTextStream objStream(&objFile);
    // Set before the first read, so the Chinese texts do not depend on the system's own encoding.
    objStream.setCodec("UTF-8");
    while (!objStream.atEnd()) {
        const QString strLine = objStream.readLine();
        // Lines starting with # are skipped, but a blank line is not: it has one field and adds a
        // row with id -1.
        if (strLine.startsWith('#'))
            continue;
        const QStringList objFields = strLine.split('\t');
        MsgRow stRow;
        if (objFields.size() == 3) {
            stRow.nMsgID = objFields[0].toInt();
            stRow.strText[0] = Unescape(objFields[1]);
            stRow.strText[1] = Unescape(objFields[2]);
        }
        // Ids the file leaves out stand empty in the table.
        while (vecRows.size() < stRow.nMsgID) {
            // Example: after id 5 there are 6 rows; if id 8 comes next, rows 6 and 7 are added
            // here and 8 lands at index 8.
            MsgRow stGap;
            stGap.nMsgID = vecRows.size();
            stGap.bInFile = false;
            vecRows.append(stGap);
        }
        // An id that repeats or goes backwards adds no gap and lands at an index other than its
        // own, so the id check in compiledTableMatchesTableFile fails.
        vecRows.append(stRow);
    }
    return vecRows;
}

// Ids without a text in either language.
const QList<int> &EmptyIds()
{
    static const QList<int> s_objIds = {1, 355, 391, 474, 514, 515, 516, 517, 518, 519,
                                        520, 521, 522, 671, 672, 731, 761};
    return s_objIds;
}

} // namespace

class MsgTableTest : public QObject
{
    Q_OBJECT

private slots:
    void tellingRowsInBothLanguages_data();
    void tellingRowsInBothLanguages();
    void compiledTableMatchesTableFile();
    void emptyIdsAreEmptyInBothLanguages();
    void everyEnglishTextHasChineseWithSameLineBreaks();
    void titleAndAddressFollowTheirRules();
    void languageChangeAppliesToNextLookup();
    void outOfRangeIdOrLanguageGivesEmptyText_data();
    void outOfRangeIdOrLanguageGivesEmptyText();
    void enumItemNamePrefersNameThenMessage_data();
    void enumItemNamePrefersNameThenMessage();
    void nullEnumItemGivesEmptyText();
    void choosersStartOnTheDesktopElseAtHome_data();
    void choosersStartOnTheDesktopElseAtHome();
};

void MsgTableTest::tellingRowsInBothLanguages_data()
{
    QTest::addColumn<int>("nMsgID");
    QTest::addColumn<QString>("strChinese");
    QTest::addColumn<QString>("strEnglish");
    QTest::newRow("invalid") << 0 << QString("无效") << QString("INVALID");
    QTest::newRow("empty") << 1 << QString() << QString();
    QTest::newRow("ok") << 3 << QString("确定") << QString("OK");
    QTest::newRow("cancel") << 4 << QString("取消") << QString("Cancel");
    QTest::newRow("yes") << 243 << QString("是") << QString("YES");
    QTest::newRow("no") << 244 << QString("否") << QString("NO");
    QTest::newRow("language") << 277 << QString("语言/Language") << QString("语言/Language");
    QTest::newRow("save failed") << 624 << QString("系统配置存储失败，建议使用管理员权限运行本软件！")
                                 << QString("Failed to save key arguments. It's recommended to use "
                                            "administrator to run this software!");
    QTest::newRow("language switch") << 697 << QString("语言切换需要重启软件，请确认是否立即重启？")
                                     << QString("After language switching, the software needs to be "
                                                "restarted. Are you sure to restart right now?");
    // These entries are not wording but Qt resource paths. The English ones end in _en, so a
    // change of language also changes the picture the path leads to.
    QTest::newRow("dline image") << 747 << QString(":/curve/dline") << QString(":/curve/dline_en");
    QTest::newRow("parabola image") << 748 << QString(":/curve/parabola") << QString(":/curve/parabola_en");
    QTest::newRow("sin image") << 749 << QString(":/curve/sin") << QString(":/curve/sin_en");
    QTest::newRow("swave image") << 750 << QString(":/curve/swave") << QString(":/curve/swave_en");
    QTest::newRow("demo profile") << 763 << QString("cfg_demo.kel") << QString("cfg_demo_en.kel");
    // English texts whose blanks, dashes and line breaks callers rely on.
    QTest::newRow("leading blank") << 682 << QString("水平") << QString(" Horizontally");
    QTest::newRow("en dash") << 361 << QString("条件1–2关系") << QString("Condition 1–2 Relation");
    QTest::newRow("leading line break") << 317 << QString("\n时间：") << QString("\nTime:");
    QTest::newRow("inner line break") << 618 << QString("更新工程文件成功！\n 路径：")
                                      << QString("Successfully Update Profile! \n Path:");
    QTest::newRow("odd spacing") << 460 << QString("复制数据配置失败，设备名称：")
                                 << QString("Failed to copy data configuration , device name:");
    QTest::newRow("placeholder") << 1128 << QString("XXX") << QString("XXX");
}

void MsgTableTest::tellingRowsInBothLanguages()
{
    QFETCH(int, nMsgID);
    QFETCH(QString, strChinese);
    QFETCH(QString, strEnglish);
    {
        LanguageScope objLang(0);
        QCOMPARE(GetMsgText(nMsgID), strChinese);
    }
    LanguageScope objLang(1);
    QCOMPARE(GetMsgText(nMsgID), strEnglish);
}

void MsgTableTest::compiledTableMatchesTableFile()
{
    const QVector<MsgRow> vecRows = ReadTableFile();
    QVERIFY2(!vecRows.isEmpty(), "resources/messages.tsv not readable under KORVANT_SOURCE_DIR");
    QCOMPARE(vecRows.size(), MSG_ID_NUM);
    for (int nMsgID = 0; nMsgID < MSG_ID_NUM; ++nMsgID) {
        QCOMPARE(vecRows[nMsgID].nMsgID, nMsgID);
        for (int nLanguage = 0; nLanguage < MSG_LANGUAGE_NUM; ++nLanguage) {
            LanguageScope objLang(nLanguage);
            QCOMPARE(GetMsgText(nMsgID), vecRows[nMsgID].strText[nLanguage]);
        }
    }
}

void MsgTableTest::emptyIdsAreEmptyInBothLanguages()
{
    const QVector<MsgRow> vecRows = ReadTableFile();
    QCOMPARE(vecRows.size(), MSG_ID_NUM);
    for (int nLanguage = 0; nLanguage < MSG_LANGUAGE_NUM; ++nLanguage) {
        LanguageScope objLang(nLanguage);
        for (int nMsgID = 0; nMsgID < MSG_ID_NUM; ++nMsgID) {
            // Works both ways: a listed id or a gap must be empty, and every other id must have a
            // text in this language.
            QCOMPARE(GetMsgText(nMsgID).isEmpty(), EmptyIds().contains(nMsgID) || !vecRows[nMsgID].bInFile);
        }
    }
}

void MsgTableTest::everyEnglishTextHasChineseWithSameLineBreaks()
{
    for (int nMsgID = 0; nMsgID < MSG_ID_NUM; ++nMsgID) {
        QString strText[MSG_LANGUAGE_NUM];
        for (int nLanguage = 0; nLanguage < MSG_LANGUAGE_NUM; ++nLanguage) {
            LanguageScope objLang(nLanguage);
            strText[nLanguage] = GetMsgText(nMsgID);
        }
        const QByteArray objWhere = QByteArray::number(nMsgID);
        // English without Chinese fails here. Chinese without English passes this line, and
        // emptyIdsAreEmptyInBothLanguages catches it.
        QVERIFY2(strText[1].isEmpty() || !strText[0].isEmpty(), objWhere);
        // Callers join these texts to values, so a line break at either end
        // must survive translation.
        QVERIFY2(strText[0].count('\n') == strText[1].count('\n'), objWhere);
        // An equal count is not enough: a text with its one break in front and a text with it at
        // the end both count 1.
        QVERIFY2(strText[0].startsWith('\n') == strText[1].startsWith('\n'), objWhere);
        QVERIFY2(strText[0].endsWith('\n') == strText[1].endsWith('\n'), objWhere);
        QVERIFY2(!strText[0].contains("%1") && !strText[1].contains("%1"), objWhere);
    }
}

void MsgTableTest::titleAndAddressFollowTheirRules()
{
    QString strTitle[MSG_LANGUAGE_NUM];
    QString strSite[MSG_LANGUAGE_NUM];
    for (int nLanguage = 0; nLanguage < MSG_LANGUAGE_NUM; ++nLanguage) {
        LanguageScope objLang(nLanguage);
        strTitle[nLanguage] = GetMsgText(2);
        strSite[nLanguage] = GetMsgText(764);
    }
    QCOMPARE(strTitle[0], strTitle[1]);
    QVERIFY(strTitle[1].startsWith("Korvant "));
    // Split at each blank, so the title has exactly two of them; in a title of three words a
    // doubled blank would give four parts.
    QCOMPARE(strTitle[1].split(' ').size(), 3);
    QVERIFY(!strSite[0].contains("://"));
    QCOMPARE(strSite[1], strSite[0] + "/en");
}

void MsgTableTest::languageChangeAppliesToNextLookup()
{
    LanguageScope objLang(0);
    QCOMPARE(GetMsgText(3), QString("确定"));
    // Written straight to the setting while objLang is in force: the lookup has to read the
    // language each time and keep no text from before.
    g_stSysPara.Language = 1;
    QCOMPARE(GetMsgText(3), QString("OK"));
}

void MsgTableTest::outOfRangeIdOrLanguageGivesEmptyText_data()
{
    QTest::addColumn<int>("nMsgID");
    QTest::addColumn<int>("nLanguage");
    QTest::newRow("id -1") << -1 << 1;
    QTest::newRow("id INT_MIN") << INT_MIN << 0;
    // MSG_ID_NUM is the number of ids, so the last valid one is MSG_ID_NUM - 1.
    QTest::newRow("id one past the end") << MSG_ID_NUM << 1;
    QTest::newRow("id INT_MAX") << INT_MAX << 0;
    // Id 3 has a text in both languages, so an empty result can only come from the language.
    QTest::newRow("language -1") << 3 << -1;
    QTest::newRow("language 2") << 3 << 2;
    QTest::newRow("language INT_MAX") << 3 << INT_MAX;
}

void MsgTableTest::outOfRangeIdOrLanguageGivesEmptyText()
{
    QFETCH(int, nMsgID);
    QFETCH(int, nLanguage);
    LanguageScope objLang(nLanguage);
    QVERIFY(GetMsgText(nMsgID).isEmpty());
}

void MsgTableTest::enumItemNamePrefersNameThenMessage_data()
{
    QTest::addColumn<QString>("strName");
    QTest::addColumn<int>("nMsgID");
    QTest::addColumn<int>("nLanguage");
    QTest::addColumn<QString>("strExpected");
    QTest::newRow("name wins over message") << "MQ_V5.0" << 244 << 1 << "MQ_V5.0";
    QTest::newRow("message in English") << "" << 244 << 1 << "NO";
    QTest::newRow("message in Chinese") << "" << 244 << 0 << "否";
    // Id 0 is a real message and not a mark for none, so an item with neither name nor message
    // reads INVALID.
    QTest::newRow("neither name nor message") << "" << 0 << 1 << "INVALID";
    QTest::newRow("negative message id") << "" << -5 << 1 << "";
    QTest::newRow("message id past the end") << "" << MSG_ID_NUM << 0 << "";
}

void MsgTableTest::enumItemNamePrefersNameThenMessage()
{
    QFETCH(QString, strName);
    QFETCH(int, nMsgID);
    QFETCH(int, nLanguage);
    QFETCH(QString, strExpected);
    LanguageScope objLang(nLanguage);
    const DATA_ENUM_ITEM_S stItem{7, strName, nMsgID};
    QCOMPARE(GetEnumItemName(&stItem), strExpected);
}

void MsgTableTest::nullEnumItemGivesEmptyText()
{
    QVERIFY(GetEnumItemName(nullptr).isEmpty());
}

void MsgTableTest::choosersStartOnTheDesktopElseAtHome_data()
{
    QTest::addColumn<QString>("strMade");
    QTest::addColumn<QString>("strStart");
    QTest::newRow("desktop folder present") << "Desktop" << "Desktop";
    QTest::newRow("no desktop folder") << "" << "";
    // A matching name is not enough: Desktop must be a folder, or the home folder is taken.
    QTest::newRow("a file where the desktop should be") << "Desktop as file" << "";
}

void MsgTableTest::choosersStartOnTheDesktopElseAtHome()
{
    QFETCH(QString, strMade);
    QFETCH(QString, strStart);
    QTemporaryDir objHome;
    QVERIFY(objHome.isValid());
    const QByteArray objOldHome = qgetenv("HOME");
    const QByteArray objOldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", objHome.path().toUtf8());
    // No user-dirs file there: the desktop is <home>/Desktop.
    qputenv("XDG_CONFIG_HOME", objHome.filePath("config").toUtf8());
    if (strMade == "Desktop")
        QVERIFY(QDir(objHome.path()).mkdir("Desktop"));
    if (strMade == "Desktop as file") {
        QFile objFile(objHome.filePath("Desktop"));
        QVERIFY(objFile.open(QIODevice::WriteOnly));
    }
    const QString strGot = GetDesktopPath();
    qputenv("HOME", objOldHome);
    // A null array means the variable was not set, and setting it to an empty value would not be
    // the same as that.
    if (objOldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", objOldConfig);
    // Compared after the restore, as a failing QCOMPARE returns at once. An empty strStart gives
    // the home folder itself, and cleanPath removes any slash left at the end.
    QCOMPARE(QDir::cleanPath(strGot), QDir::cleanPath(objHome.filePath(strStart)));
}

int RunMsgTableTest(int argc, char *argv[])
{
    MsgTableTest objTest;
    return QTest::qExec(&objTest, argc, argv);
}

#include "tst_msgtable.moc"
