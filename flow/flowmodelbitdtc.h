#pragma once

// BIT: splits one bit onto T (set) and F (any other text) with an
// indicator; an empty input announces nothing.

#include "nodes/nodedelegatemodel.h"

#include <QPointer>

class CWidgetDrct;

class CFlowModelBitDtc : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelBitDtc();
    ~CFlowModelBitDtc() override;

    QString caption() const override;
    QString name() const override;
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    // Empty while X is empty, else "1" on T and "0" on F.
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

private:
    QString m_strX;
    QPointer<CWidgetDrct> m_pDrct;
};
