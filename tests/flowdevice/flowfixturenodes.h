#pragma once

// Stand-ins for the fixed-number source (DATA, "NumberSource") and the value
// tag (TAG, "Result") with the behaviour the device tests rely on: DATA
// outputs the "number" it was loaded with, TAG shows each delivered text in
// its label once the label exists. They are registered only where the
// registry lacks those model names, so the real nodes win where they exist.

#include "nodes/nodedelegatemodel.h"
#include "nodes/nodedelegatemodelregistry.h"

#include <QJsonObject>
#include <QLabel>
#include <QPointer>

class CFixtureNumberSource : public QtNodes::NodeDelegateModel
{
public:
    QString caption() const override { return QStringLiteral("DATA"); }
    QString name() const override { return QStringLiteral("NumberSource"); }
    unsigned int portCount(QtNodes::PortType enType) const override
    {
        return enType == QtNodes::PortType::None ? 0 : 1;
    }
    QtNodes::NodeDataType dataType(QtNodes::PortType enType, QtNodes::PortIndex) const override
    {
        return enType == QtNodes::PortType::In ? QtNodes::NodeDataType{"bool", "Bool"}
                                               : QtNodes::NodeDataType{"decimal", "Decimal"};
    }
    void setInputData(const QString &, QtNodes::PortIndex) override {}
    QString outputData(QtNodes::PortIndex) override { return m_strValue; }
    QWidget *embeddedWidget() override { return nullptr; }
    void load(const QJsonObject &objJson) override
    {
        if (objJson.contains("number"))
            m_strValue = objJson.value("number").toString();
    }

private:
    QString m_strValue;
};

class CFixtureResult : public QtNodes::NodeDelegateModel
{
public:
    ~CFixtureResult() override { delete m_pLabel.data(); }
    QString caption() const override { return QStringLiteral("TAG"); }
    QString name() const override { return QStringLiteral("Result"); }
    unsigned int portCount(QtNodes::PortType enType) const override
    {
        return enType == QtNodes::PortType::In ? 1 : 0;
    }
    QtNodes::NodeDataType dataType(QtNodes::PortType, QtNodes::PortIndex) const override
    {
        return {"decimal", "Decimal"};
    }
    void setInputData(const QString &strValue, QtNodes::PortIndex) override
    {
        if (m_pLabel)
            m_pLabel->setText(strValue);
    }
    QWidget *embeddedWidget() override
    {
        if (!m_pLabel)
            m_pLabel = new QLabel;
        return m_pLabel.data();
    }

private:
    QPointer<QLabel> m_pLabel;
};

inline void AddMissingFixtureNodes(QtNodes::NodeDelegateModelRegistry &objRegistry)
{
    if (!objRegistry.modelCategories().contains("NumberSource"))
        objRegistry.registerModelType([] { return std::make_unique<CFixtureNumberSource>(); }, "0");
    if (!objRegistry.modelCategories().contains("Result"))
        objRegistry.registerModelType([] { return std::make_unique<CFixtureResult>(); }, "4");
}

// The text a TAG node shows.
inline QString TagText(QtNodes::NodeDelegateModel *pTag)
{
    auto *pLabel = qobject_cast<QLabel *>(pTag->embeddedWidget());
    return pLabel ? pLabel->text() : QString();
}
