#include "widgets/dataxls.h"

#include "app/utility.h"
#include "widgets/datarowfeed.h"
#include "widgets/exporterror.h"
#include "widgets/xlstext.h"

#include <QMutexLocker>

namespace {

// Runs 0..9 across rows and across exports; never reset.
int s_nColorIndex = 0;

} // namespace

DataXls::DataXls(QObject *pParent) : QThread(pParent)
{
}

DataXls::~DataXls()
{
    stop();
    wait();
    if (m_objFile.isOpen())
        m_objFile.cancelWriting();
}

int DataXls::colorIndex()
{
    return s_nColorIndex;
}

void DataXls::appendHead()
{
    m_objStream << XlsHeadText();
}

void DataXls::appendDocument()
{
    m_objStream << XlsDocumentText(GetCurrTimeText());
}

void DataXls::appendBorder()
{
    m_objStream << XlsBorderText(m_stJob);
}

void DataXls::appendStyle()
{
    m_objStream << XlsStyleText(m_stJob);
}

void DataXls::appendTable()
{
    m_objStream << XlsTableText(m_stJob);
}

void DataXls::appendColumn()
{
    m_objStream << XlsColumnRowText(m_stJob);
}

void DataXls::appendEnd()
{
    m_objStream << XlsEndText(m_stJob);
}

void DataXls::appendContent(const QStringList &listContent)
{
    m_objStream << XlsDataRowsText(m_stJob, listContent, s_nColorIndex);
}

void DataXls::takeContent()
{
    DATA_ROWS_S stRows;
    if (!TakeJobRows(m_objMutex, m_stJob, stRows))
        return;
    m_objTime.start();
    m_objStream << XlsCellRowsText(m_stJob, stRows.rows, s_nColorIndex);
    if (IsGroupedContent(stRows.subTitle1, stRows.subTitle2))
        m_objStream << XlsGroupRowsText(m_stJob, stRows.content, stRows.subTitle1, stRows.subTitle2, s_nColorIndex);
    else
        appendContent(stRows.content);
    emit appendFinshed(stRows.rows.size() + stRows.content.size(), int(m_objTime.elapsed()));
}

void DataXls::setDataContent(const DATA_CONTENT_S &dataContent)
{
    QMutexLocker objLock(&m_objMutex);
    m_stJob = dataContent;
}

void DataXls::init()
{
    m_bStopped = false;
}

bool DataXls::open()
{
    m_strError.clear();
    m_nColumnCount = m_stJob.columnNames.size();
    if (m_nColumnCount == 0 || m_stJob.columnWidths.size() != m_nColumnCount || m_stJob.fileName.isEmpty())
        return false;
    if (m_objFile.isOpen())
        m_objFile.cancelWriting();
    m_objStream.setDevice(nullptr);
    m_objFile.setFileName(m_stJob.fileName);
    if (!m_objFile.open(QIODevice::WriteOnly | QIODevice::Text)) {
        m_strError = m_objFile.errorString();
        return false;
    }
    m_objStream.setDevice(&m_objFile);
    m_objStream.setCodec("UTF-8");
    m_objStream.setGenerateByteOrderMark(false);
    appendHead();
    appendDocument();
    appendStyle();
    appendTable();
    if (m_stJob.subTitle1.isEmpty())
        appendColumn();
    return true;
}

bool DataXls::close()
{
    if (!m_objFile.isOpen())
        return false;
    appendEnd();
    m_objStream.flush();
    const bool bStreamOk = m_objStream.status() == QTextStream::Ok;
    m_objStream.setDevice(nullptr);
    if (!bStreamOk) {
        m_strError = m_objFile.errorString();
        m_objFile.cancelWriting();
        return false;
    }
    if (!m_objFile.commit()) {
        m_strError = m_objFile.errorString();
        return false;
    }
    return true;
}

void DataXls::stop()
{
    m_bStopped = true;
}

void DataXls::append(const QString &content, const QString &subTitle1, const QString &subTitle2)
{
    FeedJobRow(m_objMutex, m_stJob, content, subTitle1, subTitle2);
}

void DataXls::run()
{
    m_objTime.restart();
    while (!m_bStopped) {
        takeContent();
        msleep(10);
    }
    m_bStopped = false;
}

bool ExportTableXls(const DATA_CONTENT_S &stJob, QString *pstrError)
{
    static DataXls *s_pXls = new DataXls;
    if (!HasJobRows(stJob)) {
        SetExportEmpty(pstrError);
        return false;
    }
    s_pXls->init();
    s_pXls->setDataContent(stJob);
    if (!s_pXls->open()) {
        SetExportError(pstrError, stJob.fileName, s_pXls->errorString());
        return false;
    }
    s_pXls->takeContent();
    if (!s_pXls->close()) {
        SetExportError(pstrError, stJob.fileName, s_pXls->errorString());
        return false;
    }
    return true;
}
