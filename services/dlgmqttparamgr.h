#pragma once

// The MQTT configuration dialog: the project's links to brokers, each
// link's connection parameters, its publication topics (period, QoS,
// format, extra fields and data points) and subscription topics. Every
// edit goes straight into the project store; the core services are asked
// to connect, disconnect, report or drop a link and answer with state
// reports, which alone move the Connect button.

#include <QDialog>

class CKvTableWidget;
class QLabel;
class QPushButton;
class QTableWidgetItem;
class QToolBar;
class QWidget;
class SwitchButton;
struct MQTT_LINK_PARA_S;
struct TBL_COLUMN_CFG_S;

class CDlgMqttParaMgr : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgMqttParaMgr(QWidget *pParent = nullptr);

    // The link marked current; 0 when none.
    quint32 CurrentLinkID() const;

signals:
    void siLinkConnect(quint32 nLinkID, bool bIsConnect);
    void siCallLinkState(quint32 nLinkID);
    void siDelLink(quint32 nLinkID);

public slots:
    void slLinkState(quint32 nLinkID, int nCurrState);

protected slots:
    void slAddLink();
    void slDelLink();
    void slRetLinkPage();
    void slEnterTopicPage();
    void slLinkListClicked(int row, int column);
    void slLinkListEdited(int row, int column);
    void slLinkParaListDClicked(int row, int column);
    void slLinkParaListEdited();
    void slAddSelfFlag();
    void slDelSelfFlag();
    void slAddPubTopic();
    void slDelPubTopic();
    void slAddSubTopic();
    void slDelSubTopic();
    void slSelfFlagsListClicked(int row, int column);
    void slSelfFlagsListEdited(int row, int column);
    void slPubTopicListClicked(int row, int column);
    void slPubTopicListEdited(int row, int column);
    void slSubTopicListClicked(int row, int column);
    void slSubTopicListEdited(int row, int column);
    void slTopicParaListDClicked(int row, int column);
    void slTopicParaListEdited();
    void slAddDeviceData();
    void slRemoveDeviceData();
    void slConnect();

private:
    void BuildUI();
    QWidget *BuildLinkListPanel();
    QWidget *BuildLinkPage();
    QWidget *BuildTopicPage();
    QToolBar *NewToolBar(const QList<QPair<int, const char *>> &lstActions);
    // A column of a page: a bar with an add and a delete action over a list
    // table, its clicks and edits (where given) going to the dialog's slots.
    struct LIST_COLUMN_SPEC_S
    {
        int nAddMsg;
        int nDelMsg;
        void (CDlgMqttParaMgr::*pAdd)();
        void (CDlgMqttParaMgr::*pDel)();
        const char *pName;
        const TBL_COLUMN_CFG_S *pColumns;
        int nColumns;
        void (CDlgMqttParaMgr::*pClicked)(int, int);
        void (CDlgMqttParaMgr::*pEdited)(int, int);
    };
    struct LIST_COLUMN_S
    {
        QToolBar *pBar;
        CKvTableWidget *pTable;
    };
    LIST_COLUMN_S NewListColumn(QWidget *pColumn, const LIST_COLUMN_SPEC_S &stSpec);
    SwitchButton *NewSwitch();
    void AddLinkRow(const MQTT_LINK_PARA_S &stLink);
    void SelectLink(int nRow);
    void ShowLink(quint32 nLinkID);
    void ShowConnectState(bool bConnected);
    void AddTopicRow(CKvTableWidget *pTable, quint32 nTopicID, const QString &strName);
    void RemoveCheckedTopics(CKvTableWidget *pTable, bool bPublication);
    void RenameTopic(CKvTableWidget *pTable, bool bPublication, int nRow, int nColumn);
    void OpenTopic(CKvTableWidget *pTable, bool bPublication, int nRow, int nColumn);
    void ShowTopicData(const MQTT_LINK_PARA_S &stLink);
    void ShowSelfFlags(const MQTT_LINK_PARA_S &stLink);
    void AddSelfFlagRow(quint32 nFlagID, quint32 nType, const QString &strName, const QString &strValue);
    bool ChooseEnum(int nEnumKey, int nCurrValue, int nTitleMsg, qint32 &nChosen);
    void SetValueText(CKvTableWidget *pTable, int nRow, const QString &strText);
    QString ValueText(const CKvTableWidget *pTable, int nRow) const;

    CKvTableWidget *m_pLinkTable = nullptr;
    CKvTableWidget *m_pLinkParaTable = nullptr;
    CKvTableWidget *m_pPubTopicTable = nullptr;
    CKvTableWidget *m_pSubTopicTable = nullptr;
    QToolBar *m_pSelfFlagBar = nullptr;
    CKvTableWidget *m_pSelfFlagTable = nullptr;
    CKvTableWidget *m_pTopicParaTable = nullptr;
    CKvTableWidget *m_pTopicDataTable = nullptr;
    QToolBar *m_pTopicDataBar = nullptr;
    QPushButton *m_pConnectBtn = nullptr;
    QWidget *m_pLinkPage = nullptr;
    QWidget *m_pTopicPage = nullptr;
    QWidget *m_pLinkListPanel = nullptr;
    QLabel *m_pTopicTitle = nullptr;
    quint32 m_nCurrTopicID = 0;
    bool m_bCurrTopicIsPub = false;
    SwitchButton *m_pCleanSwitch = nullptr;
    SwitchButton *m_pZipSwitch = nullptr;
    SwitchButton *m_pRetainSwitch = nullptr;
    SwitchButton *m_pUnzipSwitch = nullptr;
};
