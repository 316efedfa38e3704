#pragma once

// A horizontal or vertical divider line on the board.

#include "board/chipdata.h"

#include <QFrame>

class CChipLine : public QFrame, public CChipData
{
    Q_OBJECT

public:
    explicit CChipLine(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
};
