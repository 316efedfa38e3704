#pragma once

// A rounded search field with a search button. Return or the button reports
// the trimmed text; with a table bound, it also selects the next row whose
// cell in the bound column matches in place of the earlier selection, so
// repeated searches step through the matches and start over after the last one.

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QTableWidget>
#include <QWidget>

class QPushButton;

class CSearchBox : public QWidget
{
    Q_OBJECT

public:
    explicit CSearchBox(QWidget *pParent = nullptr);

    // Until a table is bound the box only emits siSearch.
    void SetSearchTable(QTableWidget *pTable, int nColumn);

    QLineEdit *LineEdit() { return &m_objEdit; }
    QPushButton *SearchButton() const { return m_pBtn; }

    virtual bool IsMatch(const QString &strCellText, const QString &strKey) const;

signals:
    void siSearch(const QString &strTxt);

public slots:
    void slDoFind();

private:
    QLineEdit m_objEdit;
    QString m_strLastKey;
    QPushButton *m_pBtn = nullptr;
    int m_nNextStartRow = 0;
    QPointer<QTableWidget> m_pTable; // cleared when the table goes away
    int m_nColumn = 0;
};
