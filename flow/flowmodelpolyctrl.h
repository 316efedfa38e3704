#pragma once

// FX: maps its input through a piecewise-linear curve of (x, y) points. The
// button shows "P" and the number of points and opens the points editor;
// the points are saved with the flow.

#include "app/requiredseam.h"
#include "nodes/nodedelegatemodel.h"

#include <QPointF>
#include <QPointer>
#include <QVector>

#include <functional>

class QPushButton;

class CFlowModelPolyCtrl : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    // A flow file may list any number of points; only this many are taken.
    static constexpr int MAX_POINTS = 1000;

    // The modal points editor: given the current points, true with the new
    // points (ascending x) when the user confirmed.
    using PointsEditor = std::function<bool(QVector<QPointF> &)>;
    // The editor dialog lives with the node settings dialogs; the program
    // must install it once (its wiring test checks it). Without one the
    // button does nothing.
    static void SetPointsEditor(PointsEditor fnEditor);
    static bool IsPointsEditorInstalled();
    static inline const CRequiredSeam s_objPointsEditorSeam{"CFlowModelPolyCtrl::PointsEditor",
                                                            &CFlowModelPolyCtrl::IsPointsEditorInstalled};

    CFlowModelPolyCtrl();
    ~CFlowModelPolyCtrl() override;

    QString caption() const override;
    QString name() const override;
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

    QJsonObject save() const override;
    void load(const QJsonObject &objJson) override;

    const QVector<QPointF> &points() const { return m_vecPoints; }

private slots:
    void slCfgPoint();

private:
    void ShowPointCount();

    QString m_strY;
    QPointer<QPushButton> m_pButton;
    QVector<QPointF> m_vecPoints;
};
