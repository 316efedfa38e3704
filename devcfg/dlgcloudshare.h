#pragma once

// Browses the device templates shared through the template service and
// imports one into a device, replacing all its data points.

#include "comm/backendlink.h"

#include <QDialog>
#include <QList>

class CCtlStateLight;
class CKvTableWidget;
class CSearchBox;
class QTabBar;

// One device kind of the browser's kind tabs.
struct CLOUD_DEV_KIND_S
{
    int nValue;
    int nNameMsgID;
    const char *pCode;
};

class CDlgCloudShare : public QDialog
{
    Q_OBJECT

public:
    CDlgCloudShare(quint32 nDeviceID, QWidget *pParent = nullptr);

    QString GetCurKindCode() const;
    void ShowTemplates(const QList<CLOUD_TMPL_INFO_S> &lstTemplates);

signals:
    void siUpdateCfg();

public slots:
    void slInfoDesChanged(int nIndex);
    void slDevTypeChanged(int nIndex);
    void slSearch(const QString &strTxt);
    void slTblcellClicked(int nRow, int nColumn);

private:
    void BuildUI();

    quint32 m_nDeviceID = 0;
    QTabBar *m_pViewTabs = nullptr;
    QTabBar *m_pKindTabs = nullptr;
    CCtlStateLight *m_pOnlineLamp = nullptr;
    CSearchBox *m_pSearchBox = nullptr;
    CKvTableWidget *m_pTable = nullptr;
};
