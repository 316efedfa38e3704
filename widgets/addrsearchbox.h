#pragma once

// The search box of address columns: an address matches with or without
// the trailing "H" of hexadecimal addresses.

#include "widgets/searchbox.h"

class CAddrSearchBox : public CSearchBox
{
    Q_OBJECT

public:
    explicit CAddrSearchBox(QWidget *pParent = nullptr);

    bool IsMatch(const QString &strCellText, const QString &strKey) const override;
};
