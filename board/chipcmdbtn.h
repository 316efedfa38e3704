#pragma once

// A button that writes one command value to every bound point on a click.

#include "board/chipdata.h"
#include "widgets/colorbutton.h"

class CChipCMDBtn : public ColorButton, public CChipData
{
    Q_OBJECT

public:
    explicit CChipCMDBtn(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    bool IsRefreshDue(bool bVisible) override;

public slots:
    void slBtnClicked();

private:
    void showCaption();

    QString m_strCmd;
    QString m_strText;
};
