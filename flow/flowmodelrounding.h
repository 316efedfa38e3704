#pragma once

// ROUND(x): x rounded by the mode chosen in its selector (truncate, nearest
// with halves away from zero, floor, ceil). The mode is saved as "type"; a
// mode change recomputes and announces at once.

#include "flow/flowmodelonemathbase.h"

#include <QPointer>

class QComboBox;

class CFlowModelRounding : public CFlowModelOneMathBase
{
    Q_OBJECT

public:
    CFlowModelRounding();
    ~CFlowModelRounding() override;

    QString caption() const override;
    QString name() const override;
    QWidget *embeddedWidget() override;
    QJsonObject save() const override;
    void load(const QJsonObject &objJson) override;

protected:
    void Compute(double fX) override;

private slots:
    void slTypeChanged(const QString &strText);

private:
    QPointer<QComboBox> m_pCmbType;
};
