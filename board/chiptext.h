#pragma once

// Static text on a dashboard page: a filled label with centred text.

#include "board/chipdata.h"

#include <QLabel>

class CChipText : public QLabel, public CChipData
{
    Q_OBJECT

public:
    explicit CChipText(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    bool IsRefreshDue(bool bVisible) override;
};
