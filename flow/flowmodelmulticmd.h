#pragma once

// MCMD: one value input per point of its table (X01 to X10) and a switch
// input "sw". Without a switch value each value writes every row that has
// one; once "sw" carries a value the rows only collect, and each "1" on
// "sw" writes them in one batch. Like MCRTL it writes during a flow load.

#include "flow/ndmulticmdtable.h"
#include "nodes/nodedelegatemodel.h"

#include <QPointer>

class CFlowModelMultiCMD : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelMultiCMD();
    ~CFlowModelMultiCMD() override;

    QString caption() const override { return QStringLiteral("MCMD"); }
    QString name() const override { return QStringLiteral("multicmd"); }
    // Inputs: "sw" and one per table row.
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

    // "datas": [{"dev": text, "data": text}, ...], at most 10 loaded.
    QJsonObject save() const override;
    void load(const QJsonObject &objJson) override;

    CNdMultiCmdTable *Table() const { return m_pTable.data(); }

public slots:
    void slCfgChanged();

private:
    // Tells the graph about a new row count with the delete or insert
    // signal pair, so connections into vanished ports are removed.
    void ApplyRowCount();

    QPointer<CNdMultiCmdTable> m_pTable;
    // The rows the ports were last announced for.
    int m_nRows = 0;
};
