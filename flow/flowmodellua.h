#pragma once

// LUA: runs the MainProc of a user's script with the inputs X1..X8 and puts
// its eight results on Y1..Y8. With T unconnected every change of an X runs
// it; with T carrying a value the X values wait for the next T. The Edit
// button opens the script editor, and its colour tells how the last load or
// run went: grey loaded or running, green ran, red failed. Failures are told
// by the colour only; the outputs keep their texts.

#include "flow/statusbuttonstyle.h"
#include "nodes/nodedelegatemodel.h"

#include <QPointer>
#include <QString>

class CLuaManager;
class QPushButton;

class CFlowModelLUA : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    static constexpr int INPUT_COUNT = 8;

    CFlowModelLUA();
    ~CFlowModelLUA() override;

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

    QString scriptText() const { return m_strScript; }

private slots:
    void slShowScript();

private:
    void Run();
    // Replaces the engine's script; the button tells whether it loaded.
    void LoadScript(const QString &strScript);
    void SetLook(STATUS_BUTTON_LOOK_EN enLook);

    QString m_strT;
    QString m_astrX[INPUT_COUNT];
    QString m_astrY[INPUT_COUNT];
    QPointer<QPushButton> m_pEdit;
    QString m_strScript;
    CLuaManager *m_pLua = nullptr;
    STATUS_BUTTON_LOOK_EN m_enLook = STATUS_BUTTON_NORMAL;
};
