#pragma once

// MCRTL: every value on D or A is written to all its configured points in
// one batch. It does not wait for the node to be ready: values that a flow
// load pushes into it are written too.

#include "comm/runtimerecords.h"
#include "nodes/nodedelegatemodel.h"

#include <QPointer>
#include <QPushButton>

class CFlowModelMultiCtrl : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    // The selection dialog's limit; a flow file's list is cut to it.
    static constexpr int kMaxPoints = 1000;

    CFlowModelMultiCtrl();
    ~CFlowModelMultiCtrl() override;

    QString caption() const override { return QStringLiteral("MCRTL"); }
    QString name() const override { return QStringLiteral("multicrtl"); }
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

    // "datas": [{"dev": text, "data": text}, ...].
    QJsonObject save() const override;
    void load(const QJsonObject &objJson) override;

    QList<KV_DEV_DATA_S> Points() const { return m_lstPoints; }
    QPushButton *Button() const { return m_pButton.data(); }

public slots:
    void slCfgPoint();

private:
    void SetPoints(const QList<KV_DEV_DATA_S> &lstPoints);

    QPointer<QPushButton> m_pButton;
    QList<KV_DEV_DATA_S> m_lstPoints;
};
