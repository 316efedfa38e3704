#pragma once

// Stands in for a chip class that is not built yet: it keeps parameters and
// bindings like any chip and shows the chip's palette name in a plain frame,
// so a profile that uses the type still opens, edits and saves whole. It
// shows the last value reported for its bound points under the name.

#include "board/chipdata.h"

#include <QWidget>

class CChipPlaceholder : public QWidget, public CChipData
{
    Q_OBJECT

public:
    explicit CChipPlaceholder(QWidget *pParent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;
    QString GetShownValue() const { return m_strValue; }

protected:
    void paintEvent(QPaintEvent *pEvent) override;

private:
    void drawFrame(QPainter *pPainter);
    void drawName(QPainter *pPainter);

    QString m_strValue;
};
