#pragma once

// A push button placed in a table cell that reports its click with the
// row and column it was made for. The owner rebuilds its rows (and these
// buttons) when rows move, so the numbers never change.

#include <QPushButton>

class CSDPushButton : public QPushButton
{
    Q_OBJECT

public:
    CSDPushButton(int nRow, int nColumn, QWidget *pParent = nullptr);

    int Row() const { return m_nRow; }
    int Column() const { return m_nColumn; }

signals:
    void siClicked(int nRow, int nColumn);

private slots:
    void slBtnClicked();

private:
    const int m_nRow;
    const int m_nColumn;
};
