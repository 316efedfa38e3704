#pragma once

// An image file shown on the board, at its own size or scaled to the chip.

#include "board/chipdata.h"

#include <QLabel>
#include <QPixmap>

class CChipPic : public QLabel, public CChipData
{
    Q_OBJECT

public:
    explicit CChipPic(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;

    // The picture of the file, or an empty one when it cannot be read or is
    // too large to be a page decoration (so a bad profile cannot stall the board).
    static QPixmap LoadImageChecked(const QString &strPath);

protected:
    void resizeEvent(QResizeEvent *pEvent) override;

private:
    void ShowImage();

    QString m_strImagePath;
    bool m_bScaleWithWindow = true;
};
