#pragma once

// A button that switches the board to another dashboard page on the press.
// In edit mode it also shows which page it opens.

#include "board/chipdata.h"
#include "widgets/colorbutton.h"

class CChipPageTab : public ColorButton, public CChipData
{
    Q_OBJECT

public:
    explicit CChipPageTab(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void SetEditMode(bool bIsEdit) override;
    bool IsRefreshDue(bool bVisible) override;
    qint32 GetPageID() const { return m_nPageID; }

signals:
    void siPageChaned(qint32 nPageID);

public slots:
    void slBtnClicked();

private:
    qint32 m_nPageID = 1;
};
