#pragma once

// Base of the selectors over three numbers X1, X2, X3 and one output Y. An
// input text equal to the stored one changes nothing; Y keeps its last text
// while nothing can be selected.

#include "nodes/nodedelegatemodel.h"

class CFlowModelDataSelBase : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

protected:
    // Writes Y when something can be selected and says whether it did.
    virtual bool Compute() = 0;
    // The extreme input's text, unchanged; ties keep the lower port.
    bool SelectExtreme(bool bHighest);

    QString m_strY;
    QString m_arrX[3];
};
