#pragma once

// The read-only table of query models (alarm records, history data): Ctrl+C
// copies the selected cells as tab-separated lines.

#include <QTableView>

class CKvTableView : public QTableView
{
    Q_OBJECT

public:
    explicit CKvTableView(QWidget *pParent = nullptr);

    // The shared look: no row numbers, 30 px rows, grid, alternating rows,
    // the common header style sheet.
    static void SetDefaultStyle(QTableView *pView);

protected:
    void keyPressEvent(QKeyEvent *pEvent) override;
};
