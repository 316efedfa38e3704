#pragma once

// Prints an export job: the job becomes one HTML table, laid out by a text
// document on A4 pages and sent to a print preview or a PDF file. The thread
// is only started by a producer that feeds rows while they are printed; the
// two entry functions run a whole job at once in the GUI thread.

#include "widgets/datacontent.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QPrinter>
#include <QStringList>
#include <QTextDocument>
#include <QThread>

class QPagedPaintDevice;

class DataPrint : public QThread
{
    Q_OBJECT

public:
    explicit DataPrint(QObject *pParent = nullptr);
    ~DataPrint() override;

    // Writes the document to the job's PDF file as a whole: a file that
    // cannot be written leaves any earlier file of that name untouched.
    bool writePdf(QString *pstrError = nullptr);

signals:
    void appendFinshed(int count, int mesc);
    void receiveHtml(const QString &html);

public slots:
    void appendHead();
    void appendTitle();
    void appendColumn();
    void appendEnd();
    void appendContent(const QStringList &listContent);
    void takeContent();
    void setDataContent(const DATA_CONTENT_S &dataContent);
    void init();
    // Builds the head; false when the job has no columns to print.
    bool append();
    void open(bool thread = false);
    // Print with preview; false when there was nothing to preview.
    bool print();
    void close();
    void printView(QPrinter *printer);
    void stop();
    void append(const QString &content, const QString &subTitle1 = QString(), const QString &subTitle2 = QString());

protected:
    void run() override;

private:
    QString documentText();
    void renderDocument(QPagedPaintDevice *pDevice, const QSizeF &objPageSize);

    QMutex m_objMutex;
    volatile bool m_bStopped = false;
    QElapsedTimer m_objTime;
    int m_nColumnCount = 0;
    QPrinter m_objPrinter{QPrinter::ScreenResolution};
    QTextDocument m_objDocument;
    DATA_CONTENT_S m_stJob;
    QStringList m_objHtml;
    int m_nTableRows = 0;
};

// Print with preview; false with *pstrError set when there is nothing to
// print (no rows: the text says the table is empty).
bool PrintTableData(const DATA_CONTENT_S &stJob, QString *pstrError = nullptr);
// Writes the PDF file named by the job; false with *pstrError set when the
// job has no rows (the text says the table is empty) or no columns, no file
// name, or the file cannot be written.
bool ExportTablePdf(const DATA_CONTENT_S &stJob, QString *pstrError = nullptr);
