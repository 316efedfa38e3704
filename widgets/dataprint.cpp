#include "widgets/dataprint.h"

#include "app/msgtable.h"
#include "app/prompt.h"
#include "widgets/datarowfeed.h"
#include "widgets/exporterror.h"
#include "widgets/tablehtml.h"

#include <QComboBox>
#include <QEventLoop>
#include <QMutexLocker>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QSaveFile>

#include <functional>
#include <memory>

namespace {

// Runs fnWork on a thread of its own and returns when it is done; the
// calling thread meanwhile handles every event but user input.
void RunWhilePainting(const std::function<void()> &fnWork)
{
    std::unique_ptr<QThread> pWorker(QThread::create(fnWork));
    QEventLoop objLoop;
    QObject::connect(pWorker.get(), &QThread::finished, &objLoop, &QEventLoop::quit, Qt::QueuedConnection);
    pWorker->start();
    objLoop.exec(QEventLoop::ExcludeUserInputEvents);
    pWorker->wait();
}

} // namespace

DataPrint::DataPrint(QObject *pParent) : QThread(pParent)
{
}

DataPrint::~DataPrint()
{
    stop();
    wait();
}

void DataPrint::appendHead()
{
    m_objHtml.clear();
    m_objHtml << HtmlTableHead(m_stJob);
    m_nTableRows = 0;
}

void DataPrint::appendTitle()
{
    m_objHtml << HtmlTitleRows(m_stJob);
}

void DataPrint::appendColumn()
{
    m_objHtml << HtmlColumnRow(m_stJob);
}

void DataPrint::appendEnd()
{
    m_objHtml << HtmlTableEnd();
}

void DataPrint::appendContent(const QStringList &listContent)
{
    QList<QStringList> lstRows;
    lstRows.reserve(listContent.size());
    for (const QString &strRow : listContent)
        lstRows << RowCells(strRow, m_stJob.separator, 0);
    m_objHtml << HtmlCellRows(m_stJob, lstRows, &m_nTableRows);
}

void DataPrint::takeContent()
{
    DATA_ROWS_S stRows;
    if (!TakeJobRows(m_objMutex, m_stJob, stRows))
        return;
    m_objTime.start();
    m_objHtml << HtmlCellRows(m_stJob, stRows.rows, &m_nTableRows);
    if (IsGroupedContent(stRows.subTitle1, stRows.subTitle2))
        m_objHtml << HtmlGroupRows(m_stJob, stRows.content, stRows.subTitle1, stRows.subTitle2);
    else
        appendContent(stRows.content);
    emit appendFinshed(stRows.rows.size() + stRows.content.size(), int(m_objTime.elapsed()));
}

void DataPrint::setDataContent(const DATA_CONTENT_S &dataContent)
{
    {
        QMutexLocker objLock(&m_objMutex);
        m_stJob = dataContent;
    }
    m_objPrinter.setPageSize(QPageSize(QPageSize::A4));
    m_objPrinter.setPageOrientation(dataContent.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    m_objPrinter.setPageMargins(QMarginsF(dataContent.marginLeft, dataContent.marginTop,
                                          dataContent.marginRight, dataContent.marginBottom),
                                QPageLayout::Millimeter);
}

void DataPrint::init()
{
    m_bStopped = false;
    m_objHtml.clear();
}

bool DataPrint::append()
{
    if (!m_stJob.html.isEmpty())
        return true;
    m_nColumnCount = m_stJob.columnNames.size();
    if (m_nColumnCount == 0 || m_stJob.columnWidths.size() != m_nColumnCount)
        return false;
    appendHead();
    appendTitle();
    if (m_stJob.subTitle1.isEmpty())
        appendColumn();
    return true;
}

void DataPrint::open(bool thread)
{
    if (m_stJob.fileName.isEmpty())
        return;
    if (thread)
        moveToThread(this);
    if (append()) {
        m_objPrinter.setOutputFormat(QPrinter::PdfFormat);
        m_objPrinter.setOutputFileName(m_stJob.fileName);
    }
}

bool DataPrint::print()
{
    if (!append())
        return false;
    takeContent();
    // No file of an earlier job: printing from the preview goes to the printer only.
    m_objPrinter.setOutputFileName(QString());
    m_objPrinter.setOutputFormat(QPrinter::NativeFormat);

    QPrintPreviewDialog objDialog(&m_objPrinter);
    if (auto *pZoom = objDialog.findChild<QComboBox *>()) {
        pZoom->setCurrentIndex(pZoom->findText("100%"));
        pZoom->setProperty("noinput", true);
    }
    objDialog.resize(1200, 850);
    objDialog.setStyleSheet("QToolButton{background:none;margin:2px;padding:0px;border-width:0px;border-radius:0px;}"
                            "QLineEdit{border-width:0px;}");
    objDialog.setWindowTitle(GetMsgText(700));
    objDialog.setWindowFlags(Qt::WindowStaysOnTopHint);
    connect(&objDialog, &QPrintPreviewDialog::paintRequested, this, &DataPrint::printView);
    objDialog.showMaximized();
    ExecDialog(&objDialog);
    m_objHtml.clear();
    return true;
}

void DataPrint::close()
{
    // A PDF target goes through the whole-file writer, so a failed job
    // never leaves a truncated file in place of an earlier one.
    if (m_objPrinter.outputFormat() == QPrinter::PdfFormat && !m_objPrinter.outputFileName().isEmpty())
        writePdf();
    else
        printView(&m_objPrinter);
    m_objHtml.clear();
}

void DataPrint::printView(QPrinter *printer)
{
    renderDocument(printer, printer->pageRect(QPrinter::DevicePixel).size());
}

void DataPrint::stop()
{
    m_bStopped = true;
}

void DataPrint::append(const QString &content, const QString &subTitle1, const QString &subTitle2)
{
    FeedJobRow(m_objMutex, m_stJob, content, subTitle1, subTitle2);
}

void DataPrint::run()
{
    m_objTime.restart();
    while (!m_bStopped) {
        takeContent();
        msleep(100);
    }
    printView(&m_objPrinter);
    m_bStopped = false;
}

bool DataPrint::writePdf(QString *pstrError)
{
    const QString strFile = m_stJob.fileName;
    if (strFile.isEmpty()) {
        SetExportError(pstrError, strFile);
        return false;
    }
    QSaveFile objFile(strFile);
    if (!objFile.open(QIODevice::WriteOnly)) {
        SetExportError(pstrError, strFile, objFile.errorString());
        return false;
    }
    const QString strText = documentText();
    emit receiveHtml(strText);
    const int nResolution = m_objPrinter.resolution();
    const QPageLayout objLayout = m_objPrinter.pageLayout();
    // Laying out and writing thousands of rows takes seconds: a document of
    // its own does it on a worker thread while the windows keep painting.
    RunWhilePainting([&objFile, &strText, nResolution, &objLayout] {
        QPdfWriter objWriter(&objFile);
        objWriter.setResolution(nResolution);
        objWriter.setPageLayout(objLayout);
        QTextDocument objDocument;
        objDocument.setHtml(strText);
        objDocument.setPageSize(objLayout.paintRectPixels(nResolution).size());
        objDocument.print(&objWriter);
    });
    if (!objFile.commit()) {
        SetExportError(pstrError, strFile, objFile.errorString());
        return false;
    }
    return true;
}

QString DataPrint::documentText()
{
    if (!m_stJob.html.isEmpty())
        return m_stJob.html;
    return m_objHtml.join(QString()) + HtmlTableEnd();
}

void DataPrint::renderDocument(QPagedPaintDevice *pDevice, const QSizeF &objPageSize)
{
    const QString strText = documentText();
    emit receiveHtml(strText);
    m_objDocument.setHtml(strText);
    m_objDocument.setPageSize(objPageSize);
    m_objDocument.print(pDevice);
}

namespace {

// One printer for the whole run, as the print settings live in it.
DataPrint *SharedDataPrint()
{
    static DataPrint *s_pPrint = new DataPrint;
    return s_pPrint;
}

} // namespace

bool PrintTableData(const DATA_CONTENT_S &stJob, QString *pstrError)
{
    DataPrint *pPrint = SharedDataPrint();
    if (!HasJobRows(stJob)) {
        SetExportEmpty(pstrError);
        return false;
    }
    pPrint->init();
    pPrint->setDataContent(stJob);
    if (!pPrint->print()) {
        SetExportError(pstrError, QString());
        return false;
    }
    return true;
}

bool ExportTablePdf(const DATA_CONTENT_S &stJob, QString *pstrError)
{
    DataPrint *pPrint = SharedDataPrint();
    if (!HasJobRows(stJob)) {
        SetExportEmpty(pstrError);
        return false;
    }
    if (stJob.fileName.isEmpty()) {
        SetExportError(pstrError, stJob.fileName);
        return false;
    }
    pPrint->init();
    pPrint->setDataContent(stJob);
    // Without a head nothing is written: not the file, and not a printer.
    if (!pPrint->append()) {
        pPrint->init();
        SetExportError(pstrError, stJob.fileName);
        return false;
    }
    pPrint->takeContent();
    const bool bWritten = pPrint->writePdf(pstrError);
    pPrint->init();
    return bWritten;
}
