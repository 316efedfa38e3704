#pragma once

// A button that opens its configured web or mail link with the desktop's
// handler for it.

#include "board/chipdata.h"
#include "widgets/toolbutton.h"

class CChipLinkBtn : public ToolButton, public CChipData
{
    Q_OBJECT

public:
    explicit CChipLinkBtn(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    bool IsRefreshDue(bool bVisible) override;

    // Only web and mail links leave the program; a file path or a program's
    // own scheme in a profile could otherwise start anything on a click.
    static bool IsOpenableLink(const QUrl &objUrl);

public slots:
    void slOperClicked();

private:
    QString m_strUrl;
};
