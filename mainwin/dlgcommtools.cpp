/*
 * Converts values between notations as the user types, and bytes or files on a button press.
 * BuildUI makes the widgets, sets their start values and connects the signals last; after that a
 * slot reads the widget that changed, converts through the helpers of the included headers and
 * writes the related widgets. The date-time and epoch fields also answer each other's changes made
 * by code. The state kept outside the widgets is m_strSrcFile: the file import sets it and the
 * hexadecimal export needs it.
 */
#include "mainwin/dlgcommtools.h"

#include "app/byteorder.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/platform/desktopopener.h"
#include "app/prompt.h"
#include "comm/modbuscodec.h"
#include "mainwin/commtoolrules.h"
#include "mainwin/dlgfilesel.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int MSG_DATETIME = 108;
constexpr int MSG_STRING = 152;
constexpr int MSG_EPOCH = 153;
constexpr int MSG_IMPORT = 377;
constexpr int MSG_BOX_EPOCH = 396;
constexpr int MSG_BOX_DATA = 397;
constexpr int MSG_BOX_BYTES = 398;
constexpr int MSG_BYTES = 399;
constexpr int MSG_BOX_FILE = 400;
constexpr int MSG_SOURCE_FILE = 401;
constexpr int MSG_FILE_HEX = 402;
constexpr int MSG_BOX_RESULTS = 403;
constexpr int MSG_DATA_SIZE = 404;
constexpr int MSG_CREATE_FAILED = 407;
constexpr int MSG_SELECT_FILE = 411;
constexpr int MSG_TOO_LONG = 412;
constexpr int MSG_LONG_WAIT = 413;
constexpr int MSG_COMM_TOOLS_TITLE = 729;

constexpr int FIELD_WIDTH = 200;
constexpr int RESULT_WIDTH = 100;
constexpr int ROW_HEIGHT = 30;
constexpr int BUTTON_WIDTH = 100;

QGroupBox *NewBox(int nTitleMsg)
{
    auto *pBox = new QGroupBox(GetMsgText(nTitleMsg));
    pBox->setAlignment(Qt::AlignHCenter);
    return pBox;
}

QGridLayout *NewBoxGrid(QGroupBox *pBox)
{
    auto *pGrid = new QGridLayout(pBox);
    pGrid->setContentsMargins(5, 30, 5, 5);
    return pGrid;
}

QLineEdit *NewField(const QString &strName, const QString &strText, int nWidth = FIELD_WIDTH)
{
    auto *pEdit = new QLineEdit(strText);
    pEdit->setObjectName(strName);
    pEdit->setFixedSize(nWidth, ROW_HEIGHT);
    return pEdit;
}

QPushButton *NewButton(const QString &strName, const QString &strText)
{
    auto *pButton = new QPushButton(strText);
    pButton->setObjectName("greenButton");
    pButton->setProperty("role", strName);
    pButton->setFixedSize(BUTTON_WIDTH, ROW_HEIGHT);
    return pButton;
}

// Labels fill row 0, one column per text in list order, so the callers put the matching controls
// in row 1 at the same column.
void AddLabels(QGridLayout *pGrid, const QStringList &lstTexts)
{
    for (int i = 0; i < lstTexts.size(); ++i)
        pGrid->addWidget(new QLabel(lstTexts.at(i)), 0, i, Qt::AlignCenter);
}

} // namespace

CDlgCommTools::CDlgCommTools(QWidget *pParent) : QWidget(pParent)
{
    setWindowTitle(GetMsgText(MSG_COMM_TOOLS_TITLE));
    setWindowIcon(QIcon(":/img/tool"));
    // BuildUI is virtual, but during construction C++ calls this class's own version, so an
    // override in a subclass is not reached from here.
    BuildUI();
}

void CDlgCommTools::BuildUI()
{
    m_pDateTimeEdit = new QDateTimeEdit;
    m_pDateTimeEdit->setObjectName("dateTimeEdit");
    // Epoch seconds count from midnight UTC. In local time the same shown date would stand for
    // another number of seconds, by the zone's offset.
    m_pDateTimeEdit->setTimeSpec(Qt::UTC);
    m_pDateTimeEdit->setDisplayFormat("yyyy-MM-dd hh:mm:ss");
    // Unsigned 32-bit epoch seconds hold exactly this span.
    m_pDateTimeEdit->setDateTimeRange(DateTimeOfEpoch(0), DateTimeOfEpoch(EPOCH_OUT_OF_RANGE));
    m_pDateTimeEdit->setDateTime(DateTimeOfEpoch(0));
    m_pDateTimeEdit->setFixedSize(FIELD_WIDTH, ROW_HEIGHT);
    m_pEpoch10Edit = NewField("epoch10Edit", "0");
    m_pEpoch16Edit = NewField("epoch16Edit", "0X00000000");
    m_pFloatEdit = NewField("floatEdit", "0.0");
    m_pValue16Edit = NewField("value16Edit", "0X00000000");
    m_pValue10Edit = NewField("value10Edit", "0");
    m_pBytesEdit = new QTextEdit;
    m_pBytesEdit->setObjectName("bytesEdit");
    m_pBytesEdit->setAcceptRichText(false);
    m_pBytesEdit->setMinimumSize(650, 160);
    m_pBytesBtn = NewButton("bytes", GetMsgText(MSG_BYTES));
    m_pSizeEdit = NewField("sizeEdit", "0", RESULT_WIDTH);
    m_pCrc10Edit = NewField("crc10Edit", "0", RESULT_WIDTH);
    m_pCrc16Edit = NewField("crc16Edit", "0X0000", RESULT_WIDTH);
    for (QLineEdit *pResult : {m_pSizeEdit, m_pCrc10Edit, m_pCrc16Edit})
        pResult->setReadOnly(true);

    QGroupBox *pEpochBox = NewBox(MSG_BOX_EPOCH);
    QGridLayout *pEpochGrid = NewBoxGrid(pEpochBox);
    AddLabels(pEpochGrid, {GetMsgText(MSG_DATETIME) + "(UTC)", GetMsgText(MSG_EPOCH) + "(DEC)",
                           GetMsgText(MSG_EPOCH) + "(HEX)"});
    pEpochGrid->addWidget(m_pDateTimeEdit, 1, 0, Qt::AlignCenter);
    pEpochGrid->addWidget(m_pEpoch10Edit, 1, 1, Qt::AlignCenter);
    pEpochGrid->addWidget(m_pEpoch16Edit, 1, 2, Qt::AlignCenter);

    QGroupBox *pDataBox = NewBox(MSG_BOX_DATA);
    QGridLayout *pDataGrid = NewBoxGrid(pDataBox);
    AddLabels(pDataGrid, {"Float", "HEX", "DEC"});
    pDataGrid->addWidget(m_pFloatEdit, 1, 0, Qt::AlignCenter);
    pDataGrid->addWidget(m_pValue16Edit, 1, 1, Qt::AlignCenter);
    pDataGrid->addWidget(m_pValue10Edit, 1, 2, Qt::AlignCenter);

    QGroupBox *pBytesBox = NewBox(MSG_BOX_BYTES);
    QGridLayout *pBytesGrid = NewBoxGrid(pBytesBox);
    QPushButton *pStringBtn = NewButton("string", GetMsgText(MSG_STRING));
    QPushButton *pCrcBtn = NewButton("crc", "CRC / Size");
    auto *pButtonColumn = new QVBoxLayout;
    pButtonColumn->setSpacing(10);
    pButtonColumn->addWidget(pStringBtn);
    pButtonColumn->addWidget(m_pBytesBtn);
    pButtonColumn->addWidget(pCrcBtn);
    pButtonColumn->addStretch();
    pBytesGrid->addWidget(m_pBytesEdit, 0, 0);
    pBytesGrid->addLayout(pButtonColumn, 0, 1);

    QGroupBox *pFileBox = NewBox(MSG_BOX_FILE);
    QGridLayout *pFileGrid = NewBoxGrid(pFileBox);
    AddLabels(pFileGrid, {GetMsgText(MSG_SOURCE_FILE), GetMsgText(MSG_FILE_HEX)});
    QPushButton *pImportBtn = NewButton("import", GetMsgText(MSG_IMPORT));
    QPushButton *pExportBtn = NewButton("export", GetMsgText(MSG_EXPORT));
    pFileGrid->addWidget(pImportBtn, 1, 0, Qt::AlignCenter);
    pFileGrid->addWidget(pExportBtn, 1, 1, Qt::AlignCenter);

    QGroupBox *pResultBox = NewBox(MSG_BOX_RESULTS);
    QGridLayout *pResultGrid = NewBoxGrid(pResultBox);
    AddLabels(pResultGrid, {GetMsgText(MSG_DATA_SIZE), "CRC(DEC)", "CRC(HEX)"});
    pResultGrid->addWidget(m_pSizeEdit, 1, 0, Qt::AlignCenter);
    pResultGrid->addWidget(m_pCrc10Edit, 1, 1, Qt::AlignCenter);
    pResultGrid->addWidget(m_pCrc16Edit, 1, 2, Qt::AlignCenter);

    // Every box spans the window, the two small ones side by side, so no
    // bare strip is left beside them; the byte editor takes what is left.
    auto *pSmallRow = new QHBoxLayout;
    pSmallRow->setSpacing(10);
    pSmallRow->addWidget(pFileBox, 1);
    pSmallRow->addWidget(pResultBox, 2);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setSpacing(10);
    pLayout->addWidget(pEpochBox);
    pLayout->addWidget(pDataBox);
    pLayout->addWidget(pBytesBox, 1);
    pLayout->addLayout(pSmallRow);

    // The connections come last, so the start values set above run no slot. The three epoch
    // widgets form a ring in which each slot sets the other two; it comes to rest because Qt sends
    // no change signal when a widget is given the value it already holds. A slot that wrote a
    // different value on each pass would keep the ring going.
    connect(m_pDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &CDlgCommTools::slDateTimeChanged);
    connect(m_pEpoch10Edit, &QLineEdit::textChanged, this, &CDlgCommTools::slEpochTime10Changed);
    connect(m_pEpoch16Edit, &QLineEdit::textChanged, this, &CDlgCommTools::slEpochTime16Changed);
    connect(m_pFloatEdit, &QLineEdit::textEdited, this, &CDlgCommTools::slDVFloatChanged);
    connect(m_pValue16Edit, &QLineEdit::textEdited, this, &CDlgCommTools::slDV16Changed);
    connect(m_pValue10Edit, &QLineEdit::textEdited, this, &CDlgCommTools::slDV10Changed);
    connect(pStringBtn, &QPushButton::clicked, this, &CDlgCommTools::slConvToString);
    connect(m_pBytesBtn, &QPushButton::clicked, this, &CDlgCommTools::slConvToBytes);
    connect(pCrcBtn, &QPushButton::clicked, this, &CDlgCommTools::slCountCRCSizeFromBytes);
    connect(pImportBtn, &QPushButton::pressed, this, &CDlgCommTools::slCountCRCSizeFromFile);
    connect(pExportBtn, &QPushButton::pressed, this, &CDlgCommTools::slConvToBytesFile);
}

void CDlgCommTools::SetCrcResults(quint16 nCrc, qint64 nSize)
{
    m_pSizeEdit->setText(QString::number(nSize));
    m_pCrc10Edit->setText(QString::number(nCrc));
    // %.4X pads to four digits: a CRC of 75 is shown as 0X004B. The cast gives the variadic call
    // the unsigned int that %X expects, where a quint16 would be passed as int.
    m_pCrc16Edit->setText(QString::asprintf("0X%.4X", unsigned(nCrc)));
}

void CDlgCommTools::slDateTimeChanged()
{
    // If this changes the decimal field, slEpochTime10Changed runs at once and writes the
    // hexadecimal field, so the next line then finds its value in place. Midnight of 1970-01-02
    // gives 86400 seconds, hexadecimal 15180.
    m_pEpoch10Edit->setText(UnsignedText(EpochSecsOf(m_pDateTimeEdit->dateTime())));
    m_pEpoch16Edit->setText(EpochHexText(ReadEpochDec(m_pEpoch10Edit->text())));
}

void CDlgCommTools::slEpochTime10Changed()
{
    const quint32 nSecs = ReadEpochDec(m_pEpoch10Edit->text());
    m_pEpoch16Edit->setText(EpochHexText(nSecs));
    m_pDateTimeEdit->setDateTime(DateTimeOfEpoch(nSecs));
}

void CDlgCommTools::slEpochTime16Changed()
{
    quint32 nSecs = 0;
    // Text that ReadHex32 refuses counts as 0. If the decimal field changes to 0 with it,
    // slEpochTime10Changed writes the hexadecimal field too, so the refused text is replaced at
    // once.
    if (!ReadHex32(m_pEpoch16Edit->text(), nSecs))
        nSecs = 0;
    m_pEpoch10Edit->setText(UnsignedText(nSecs));
    m_pDateTimeEdit->setDateTime(DateTimeOfEpoch(nSecs));
}

// The value fields are set with setText, which their textEdited handlers do
// not hear: only the user's own edit converts.
void CDlgCommTools::slDVFloatChanged()
{
    // The other fields show the bits of the float, not its rounded value: 1.0 has the pattern
    // 3F800000, which is 1065353216 in decimal. The typed field is left alone, so half-finished
    // input is not rewritten.
    const quint32 nBits = FloatToBits(ReadFloat(m_pFloatEdit->text()));
    m_pValue16Edit->setText(BitsHexText(nBits));
    m_pValue10Edit->setText(UnsignedText(nBits));
}

void CDlgCommTools::slDV16Changed()
{
    quint32 nBits = 0;
    // The pattern is read both as an unsigned number and as a float: C0000000 gives 3221225472 and
    // -2. Refused text sets the other two fields to zero and leaves the typed one as it is.
    if (ReadHex32(m_pValue16Edit->text(), nBits)) {
        m_pValue10Edit->setText(UnsignedText(nBits));
        m_pFloatEdit->setText(FloatText(BitsToFloat(nBits)));
    } else {
        m_pValue10Edit->setText("0");
        m_pFloatEdit->setText("0.0");
    }
}

void CDlgCommTools::slDV10Changed()
{
    quint32 nBits = 0;
    if (!ReadDec32(m_pValue10Edit->text(), nBits))
        nBits = 0;
    // The number is taken as a bit pattern: 1073741824 is 40000000 in hexadecimal and 2 as a
    // float, while typing 1 gives the smallest positive float and not 1.0.
    m_pValue16Edit->setText(BitsHexText(nBits));
    m_pFloatEdit->setText(FloatText(BitsToFloat(nBits)));
}

void CDlgCommTools::slConvToString()
{
    // The result replaces the input in the same editor, and setPlainText clears the undo history,
    // so undo cannot bring the bytes back.
    m_pBytesEdit->setPlainText(HexBytesToText(m_pBytesEdit->toPlainText()));
}

void CDlgCommTools::slConvToBytes()
{
    // The button stays off until the work is done, so each way out of this slot has to enable it
    // again.
    m_pBytesBtn->setEnabled(false);
    const QString strText = m_pBytesEdit->toPlainText();
    // A text of exactly the limit is refused and stays in the editor, while the warning below
    // needs more than TEXT_TO_BYTES_WARN. QString::size counts UTF-16 units, so an emoji counts as
    // two or more.
    if (strText.size() >= TEXT_TO_BYTES_LIMIT) {
        ShowToastOver(this, GetMsgText(MSG_TOO_LONG));
        m_pBytesBtn->setEnabled(true);
        return;
    }
    if (strText.size() > TEXT_TO_BYTES_WARN)
        ShowToastOver(this, GetMsgText(MSG_LONG_WAIT));
    m_pBytesEdit->setPlainText(TextToHexBytes(strText));
    m_pBytesBtn->setEnabled(true);
}

void CDlgCommTools::slCountCRCSizeFromBytes()
{
    // The size shown is the number of decoded bytes, not of characters in the editor.
    const QByteArray objBytes = HexStrToByteArray(m_pBytesEdit->toPlainText());
    SetCrcResults(ModbusCRC16(objBytes), objBytes.size());
}

void CDlgCommTools::slCountCRCSizeFromFile()
{
    CDlgFileSel objDlg(this, GetMsgText(MSG_SELECT_FILE), QString(), QString());
    // A cancelled dialog or an empty path leaves the earlier source file and results in place.
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    const QString strPath = objDlg.GetSrcPath();
    if (strPath.isEmpty())
        return;
    // The path is stored before the file is read, so a later export uses it even when this read
    // fails. A failed read also goes on to write the struct's values to the result fields.
    m_strSrcFile = strPath;
    const FILE_CRC_S stResult = ComputeFileCrc(strPath);
    if (!stResult.bRead)
        ShowToastOver(this, GetMsgText(MSG_FILE_OPEN_FAILED));
    SetCrcResults(stResult.nCrc, stResult.nSize);
}

void CDlgCommTools::slConvToBytesFile()
{
    if (m_strSrcFile.isEmpty()) {
        ShowToastOver(this, GetMsgText(MSG_NO_SOURCE));
        return;
    }
    const QString strTarget = HexDumpPath(m_strSrcFile);
    // The target comes from HexDumpPath alone, without asking the user. Both failures return here,
    // and HEX_DUMP_OK goes on to open the dump.
    switch (WriteHexDump(m_strSrcFile, strTarget)) {
    case HEX_DUMP_NO_SOURCE:
        ShowToastOver(this, GetMsgText(MSG_OPEN_FAILED));
        return;
    case HEX_DUMP_NO_TARGET:
        ShowToastOver(this, GetMsgText(MSG_CREATE_FAILED));
        return;
    case HEX_DUMP_OK:
        break;
    }
    // A file address, never a command line built from the path.
    OpenDesktopPath(strTarget);
}
