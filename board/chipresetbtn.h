#pragma once

// A button that writes the open value to every bound point while pressed
// and the close value on release.

#include "board/chipdata.h"
#include "widgets/colorbutton.h"

class CChipResetBtn : public ColorButton, public CChipData
{
    Q_OBJECT

public:
    explicit CChipResetBtn(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    bool IsRefreshDue(bool bVisible) override;

public slots:
    void slBtnPressed();
    void slBtnReleased();

private:
    void writeAll(const QString &strValue);
};
