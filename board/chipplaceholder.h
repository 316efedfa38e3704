#pragma once

// Stands in for a chip class that is not built yet: it keeps parameters and
// bindings like any chip and shows the chip's palette name in a plain frame,
// so a profile that uses the type still opens, edits and saves whole.

#include "board/chipdata.h"

#include <QWidget>

class CChipPlaceholder : public QWidget, public CChipData
{
    Q_OBJECT

public:
    explicit CChipPlaceholder(QWidget *pParent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *pEvent) override;

private:
    void drawFrame(QPainter *pPainter);
    void drawName(QPainter *pPainter);
};
