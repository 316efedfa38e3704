#pragma once

// The logic-flow editor page: the file toolbar, the node palette and the
// view of the flow scene. Every command goes to the scene; the window only
// decides who may edit the graph (the administrator).

#include <QWidget>

class CTreeContents;
class QAction;
class QToolBar;

namespace QtNodes {
class DataFlowGraphModel;
class DataFlowGraphicsScene;
class GraphicsView;
} // namespace QtNodes

class CDlgFlow : public QWidget
{
    Q_OBJECT

public:
    explicit CDlgFlow(QWidget *pParent = nullptr);
    ~CDlgFlow() override;

    // Asks to save a modified flow file; true when the user cancelled.
    bool CheckClose(bool bWithCancel);
    // Reads the profile's flow file again, after a profile was imported.
    void ReloadFlowFile();

    QtNodes::DataFlowGraphModel *GraphModel() const { return m_pGraphModel; }
    QtNodes::DataFlowGraphicsScene *Scene() const { return m_pScene; }
    QtNodes::GraphicsView *View() const { return m_pView; }
    QToolBar *ToolBar() const { return m_pToolBar; }
    CTreeContents *Palette() const { return m_pContents; }
    QAction *ShowHideAction() const { return m_pShowHideAction; }

public slots:
    void slUserChanged();
    void slOpenLCFile();
    void slNewLCFile();
    void slSaveLCFile();
    void slSaveOLCFile();
    void slShowToolBar(bool bChecked);
    void slCtrlSel(int nNodeId);

private:
    void InitToolBar();
    // Replacing the flow (open, new) is an edit like any other: only for
    // those who may edit it.
    bool MayEdit() const;

    QtNodes::DataFlowGraphModel *m_pGraphModel = nullptr;
    QToolBar *m_pToolBar = nullptr;
    CTreeContents *m_pContents = nullptr;
    QAction *m_pShowHideAction = nullptr;
    QtNodes::DataFlowGraphicsScene *m_pScene = nullptr;
    QtNodes::GraphicsView *m_pView = nullptr;
};
