/*
 * Builds the flow editor page and passes its commands on to the scene. The constructor makes the
 * toolbar, the palette, then model, scene and view, each of these three built on the one before,
 * and starts loading the flow once the signals are connected. Later, toolbar actions and palette
 * presses arrive in slots that call the scene. Editing rests on two conditions, the user type and
 * whether the scene is still loading, which slUserChanged brings together in the view.
 */
#include "flow/dlgflow.h"

#include "app/msgtable.h"
#include "app/syspara.h"
#include "flow/flownodetypes.h"
#include "flow/registerflowmodels.h"
#include "nodes/connectionstyle.h"
#include "nodes/dataflowgraphicsscene.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/graphicsview.h"
#include "widgets/treecontents.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int kLeftColumnWidth = 210;
constexpr int kHiddenToolBarWidth = 32;
constexpr int kAdministrator = 1;

const char *const kConnectionStyle = R"({
  "ConnectionStyle": {
    "ConstructionColor": "gray",
    "NormalColor": "black",
    "SelectedColor": "gray",
    "SelectedHaloColor": "deepskyblue",
    "HoveredColor": "deepskyblue",
    "LineWidth": 3.0,
    "ConstructionLineWidth": 2.0,
    "PointDiameter": 10.0,
    "UseDataDefinedColors": true
  }
})";

} // namespace

CDlgFlow::CDlgFlow(QWidget *pParent)
    : QWidget(pParent)
{
    m_pToolBar = new QToolBar;
    m_pToolBar->setIconSize(QSize(24, 24));
    m_pToolBar->setFixedWidth(kLeftColumnWidth);
    m_pToolBar->setStyleSheet(
        "QToolBar { border:1px solid white; border-radius:3px; background-color: #353535; spacing: 5px;}");
    // Only creates and connects the actions. Their slots use m_pContents and m_pScene, which are
    // still null here, so none may be triggered yet.
    InitToolBar();

    m_pContents = new CTreeContents;
    m_pContents->setObjectName("contents");
    m_pContents->setFixedWidth(kLeftColumnWidth);
    int nGroups = 0;
    int nItems = 0;
    const TREE_GROUP_CFG_S *pGroups = GetFlowPaletteGroups(nGroups);
    const TREE_ENTRY_CFG_S *pItems = GetFlowPaletteItems(nItems);
    m_pContents->BuildTree(pGroups, nGroups, pItems, nItems);
    connect(m_pContents, &CTreeContents::siItemPressed, this, &CDlgFlow::slCtrlSel);

    QtNodes::ConnectionStyle::applyJsonStyle(QString::fromUtf8(kConnectionStyle));

    // The model gets no parent, so the destructor has to delete it.
    m_pGraphModel = new QtNodes::DataFlowGraphModel(RegisterFlowModels());
    m_pScene = new QtNodes::DataFlowGraphicsScene(*m_pGraphModel, this);
    m_pView = new QtNodes::GraphicsView(m_pScene);

    auto *pLeft = new QVBoxLayout;
    pLeft->setContentsMargins(0, 0, 0, 0);
    pLeft->setSpacing(0);
    pLeft->addWidget(m_pToolBar, 0, Qt::AlignTop);
    pLeft->addWidget(m_pContents);
    auto *pMain = new QHBoxLayout(this);
    pMain->setContentsMargins(0, 0, 0, 0);
    pMain->setSpacing(0);
    pMain->addLayout(pLeft);
    pMain->addWidget(m_pView);

    // Both connections are made before load(), so the signals of the first load are not missed.
    connect(m_pScene, &QtNodes::DataFlowGraphicsScene::sceneLoaded, m_pView,
            &QtNodes::GraphicsView::fitSceneToView);
    // A large flow loads in slices; until it is whole nobody edits it.
    connect(m_pScene, &QtNodes::DataFlowGraphicsScene::loadingChanged, this, &CDlgFlow::slUserChanged);
    m_pScene->load();
    // Sets the view's first state whether or not load() has signalled a change.
    slUserChanged();
}

// The view and scene refer to the model: they go first.
CDlgFlow::~CDlgFlow()
{
    // Scene and view are also children of this window, but the window would delete them only after
    // this body, when the model is already gone. Deleting a child here takes it off its parent, so
    // it is not deleted twice.
    delete m_pView;
    delete m_pScene;
    delete m_pGraphModel;
}

void CDlgFlow::InitToolBar()
{
    struct TOOL_S
    {
        const char *pIcon;
        int nMsgID;
        // The four file slots take no argument, so one pointer type fits them all; the checked
        // flag that triggered carries is dropped.
        void (CDlgFlow::*pSlot)();
    };
    const TOOL_S astTools[] = {
        {":/img/bfopen", 864, &CDlgFlow::slOpenLCFile},
        {":/img/bfnew", 865, &CDlgFlow::slNewLCFile},
        {":/img/bfsave", 866, &CDlgFlow::slSaveLCFile},
        {":/img/bfsaveo", 867, &CDlgFlow::slSaveOLCFile},
    };
    for (const TOOL_S &stTool : astTools) {
        QAction *pAction = m_pToolBar->addAction(QIcon(stTool.pIcon), GetMsgText(stTool.nMsgID));
        connect(pAction, &QAction::triggered, this, stTool.pSlot);
    }
    m_pToolBar->addSeparator();
    // Must stay the last action: slShowToolBar hides all those before it.
    m_pShowHideAction = m_pToolBar->addAction(QIcon(":/img/toolbarhide"), GetMsgText(869));
    m_pShowHideAction->setCheckable(true);
    m_pShowHideAction->setChecked(true);
    // triggered comes from a click, not from setChecked, so code that only sets the check mark
    // neither hides nor shows the palette.
    connect(m_pShowHideAction, &QAction::triggered, this, &CDlgFlow::slShowToolBar);
}

bool CDlgFlow::CheckClose(bool bWithCancel)
{
    return m_pScene->askSaveIfModified(bWithCancel);
}

void CDlgFlow::ReloadFlowFile()
{
    m_pScene->load();
}

bool CDlgFlow::MayEdit() const
{
    return GetUserType() == kAdministrator;
}

void CDlgFlow::slUserChanged()
{
    // Both conditions are read afresh at each call, so when loading ends an administrator can edit
    // while another user still cannot.
    m_pView->setInteractive(MayEdit() && !m_pScene->isLoading());
}

void CDlgFlow::slOpenLCFile()
{
    // Checked here too, because a view that is not interactive does not disable the toolbar
    // actions.
    if (MayEdit())
        m_pScene->openfile();
}

void CDlgFlow::slNewLCFile()
{
    if (MayEdit())
        m_pScene->newfile();
}

void CDlgFlow::slSaveLCFile()
{
    m_pScene->save();
}

void CDlgFlow::slSaveOLCFile()
{
    m_pScene->saveas();
}

void CDlgFlow::slShowToolBar(bool bChecked)
{
    m_pShowHideAction->setIcon(QIcon(bChecked ? ":/img/toolbarhide" : ":/img/toolbarshow"));
    m_pContents->setVisible(bChecked);
    const QList<QAction *> objActions = m_pToolBar->actions();
    // Stops one short of the end, so the button that brings everything back stays visible.
    // InitToolBar leaves six actions, the separator included, so indexes 0 to 4 are switched.
    for (int i = 0; i + 1 < objActions.size(); ++i)
        objActions.at(i)->setVisible(bChecked);
    m_pToolBar->setFixedWidth(bChecked ? kLeftColumnWidth : kHiddenToolBarWidth);
}

void CDlgFlow::slCtrlSel(int nNodeId)
{
    m_pScene->startNodeDrag(nNodeId);
}
