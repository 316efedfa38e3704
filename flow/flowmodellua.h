#pragma once

// LUA: runs the MainProc of a user's script with the inputs X1..X8 and puts
// its eight results on Y1..Y8. With T unconnected every change of an X runs
// it; with T carrying a value the X values wait for the next T. The script
// runs in a Lua script host process: a run sends its inputs there, and the
// results are put on the outputs and announced when the answer comes (in a
// later pass of the event loop). The Edit button opens the script editor,
// and its colour tells how the last load or run went: grey loaded or
// running, green ran, red failed, with the reason in its tool tip; the
// outputs keep their texts.

#include "flow/statusbuttonstyle.h"
#include "nodes/nodedelegatemodel.h"

#include <QPointer>
#include <QString>
#include <QVector>

class CLuaManager;
class QPushButton;

class CFlowModelLUA : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    static constexpr int INPUT_COUNT = 8;

    CFlowModelLUA();
    ~CFlowModelLUA() override;

    // "LUA" and, in a graph, the node's id: the number the log gives it.
    QString caption() const override;
    void setNodeId(QtNodes::NodeId nId) override;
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

    QString scriptText() const { return m_strScript; }
    // Whether a load or run waits for its answer.
    bool isBusy() const;

private slots:
    void slShowScript();
    void slLoadFinished(bool bOk, const QString &strErr);
    void slRunFinished(bool bOk, const QVector<double> &vecResults, const QString &strErr);
    void slScriptLost(const QString &strWhy);

private:
    void Run();
    // Replaces the engine's script; the button tells whether it loaded.
    void LoadScript(const QString &strScript);
    // The look, and the tool tip that says why a red one failed.
    void SetLook(STATUS_BUTTON_LOOK_EN enLook, const QString &strWhy = QString());

    QString m_strT;
    QString m_astrX[INPUT_COUNT];
    QString m_astrY[INPUT_COUNT];
    QPointer<QPushButton> m_pEdit;
    QString m_strScript;
    CLuaManager *m_pLua = nullptr;
    STATUS_BUTTON_LOOK_EN m_enLook = STATUS_BUTTON_NORMAL;
    // A run without inputs came while runs were out: grey once they are answered.
    bool m_bGreyWhenAnswered = false;
};
