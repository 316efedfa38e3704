#pragma once

// Writes an export job as a spreadsheet file: one workbook with a fixed set
// of cell styles and one worksheet of the title lines, the column header and
// the rows. The file is written to a temporary file and put in place when it
// is complete, so a failed job leaves any earlier file of that name as it was.
// The thread is only started by a producer that feeds rows while they are
// written; ExportTableXls runs a whole job at once in the GUI thread.

#include "widgets/datacontent.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>

class DataXls : public QThread
{
    Q_OBJECT

public:
    explicit DataXls(QObject *pParent = nullptr);
    ~DataXls() override;

    // Why the last open or close failed (empty when the job had no columns).
    QString errorString() const { return m_strError; }

    // The colour style of the next coloured row, shared by every export.
    static int colorIndex();

signals:
    void appendFinshed(int count, int mesc);

public slots:
    void appendHead();
    void appendDocument();
    void appendBorder();
    void appendStyle();
    void appendTable();
    void appendColumn();
    void appendEnd();
    void appendContent(const QStringList &listContent);
    void takeContent();
    void setDataContent(const DATA_CONTENT_S &dataContent);
    void init();
    // Starts the file; false when the job has no columns or no file name,
    // or the file cannot be opened.
    bool open();
    // Ends the file and puts it in place; false when writing failed.
    bool close();
    void stop();
    void append(const QString &content, const QString &subTitle1 = QString(), const QString &subTitle2 = QString());

protected:
    void run() override;

private:
    QMutex m_objMutex;
    volatile bool m_bStopped = false;
    QElapsedTimer m_objTime;
    int m_nColumnCount = 0;
    QSaveFile m_objFile;
    QTextStream m_objStream;
    DATA_CONTENT_S m_stJob;
    QString m_strError;
};

// Writes the job's spreadsheet file; false with *pstrError set when the job
// has no rows (the text says the table is empty) or columns, or the file
// cannot be written.
bool ExportTableXls(const DATA_CONTENT_S &stJob, QString *pstrError = nullptr);
