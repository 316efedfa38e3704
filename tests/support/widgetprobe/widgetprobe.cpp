// A test-only Qt plugin that a program test loads into the real korvant
// (QT_QPA_GENERIC_PLUGINS=korvantprobe:<socket path>): it answers "dump" on
// the local socket <socket path>.<process id> with the visible widgets as JSON (class, object name,
// window, global rectangle, state, text, and the items of menus, tab bars,
// item views (with their check and selection state, their tool tips, and
// where a cell's check box lies), the sections a header shows, and graphics views), and which
// widgets, shown or not, are to stay on top, so the test can find a control
// by name and click it with xdotool where it really is. It reads only; the
// program is driven from outside like a user does. After "watch" it also
// keeps what each item view showed at each paint, answered and forgotten by
// "painted": a text shown for a moment, before a dump could see it, shows there.
// With KORVANT_PROBE_SLOW_MAIN_WINDOW_MS set, the main window's build holds
// the GUI thread that long, as on a slow machine: the worker threads run
// on meanwhile, before the window listens to them.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGenericPlugin>
#include <QGraphicsItem>
#include <QGraphicsObject>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int MAX_ITEMS = 400;

QJsonObject RectJson(const QRect &objRect)
{
    return QJsonObject{{"x", objRect.x()}, {"y", objRect.y()}, {"w", objRect.width()}, {"h", objRect.height()}};
}

// The first view that shows the scene of a proxied widget, or null.
QGraphicsView *ViewOf(const QGraphicsProxyWidget *pProxy)
{
    if (pProxy == nullptr || pProxy->scene() == nullptr)
        return nullptr;
    const QList<QGraphicsView *> lstViews = pProxy->scene()->views();
    for (QGraphicsView *pView : lstViews) {
        if (pView->isVisible())
            return pView;
    }
    return nullptr;
}

// The widget's rectangle on the screen; a widget inside a node of a graphics
// view is mapped through its proxy and that view.
bool GlobalRect(const QWidget *pWidget, QRect &objRect, bool &bClipped)
{
    bClipped = false;
    const QWidget *pTop = pWidget->window();
    const QGraphicsProxyWidget *pProxy = pTop->graphicsProxyWidget();
    if (pProxy == nullptr) {
        // Only the part the parents leave on screen: a control scrolled out
        // of its area cannot be clicked where it lies.
        QRect objVisible = pWidget->rect();
        for (const QWidget *pUp = pWidget; !pUp->isWindow(); pUp = pUp->parentWidget())
            objVisible &= pUp->parentWidget()->rect().translated(-pWidget->mapTo(pUp->parentWidget(), QPoint(0, 0)));
        objRect = QRect(pWidget->mapToGlobal(objVisible.topLeft()), objVisible.size());
        bClipped = objVisible != pWidget->rect();
        return pWidget->isVisible();
    }
    QGraphicsView *pView = ViewOf(pProxy);
    if (pView == nullptr || !pWidget->isVisibleTo(pTop))
        return false;
    const QRectF objInTop(pWidget->mapTo(pTop, QPoint(0, 0)), pWidget->size());
    const QPolygonF objScene = pProxy->mapToScene(objInTop);
    const QRect objInView = pView->mapFromScene(objScene).boundingRect();
    objRect = QRect(pView->viewport()->mapToGlobal(objInView.topLeft()), objInView.size());
    return true;
}

QString TextOf(const QWidget *pWidget)
{
    if (auto *pBox = qobject_cast<const QComboBox *>(pWidget))
        return pBox->currentText();
    for (const char *pName : {"text", "currentMessage", "plainText"}) {
        const QVariant objValue = pWidget->property(pName);
        if (objValue.isValid())
            return objValue.toString();
    }
    return pWidget->isWindow() ? pWidget->windowTitle() : QString();
}

QJsonArray MenuItems(const QMenu *pMenu)
{
    QJsonArray arrItems;
    const QList<QAction *> lstActions = pMenu->actions();
    for (QAction *pAction : lstActions) {
        if (pAction->isSeparator() || !pAction->isVisible())
            continue;
        const QRect objRect = pMenu->actionGeometry(pAction);
        arrItems.append(QJsonObject{{"name", pAction->objectName()},
                                    {"text", pAction->text()},
                                    {"en", pAction->isEnabled()},
                                    {"chk", pAction->isChecked()},
                                    {"rect", RectJson(QRect(pMenu->mapToGlobal(objRect.topLeft()), objRect.size()))}});
    }
    return arrItems;
}

// A tab row of the program's own (count, tabText and tabRect invokable).
QJsonArray InvokableTabItems(QWidget *pRow)
{
    QJsonArray arrItems;
    int nCount = 0;
    if (!QMetaObject::invokeMethod(pRow, "count", Q_RETURN_ARG(int, nCount)))
        return arrItems;
    const int nCurrent = pRow->property("currentIndex").toInt();
    for (int i = 0; i < nCount; ++i) {
        QString strText;
        QRect objRect;
        QMetaObject::invokeMethod(pRow, "tabText", Q_RETURN_ARG(QString, strText), Q_ARG(int, i));
        QMetaObject::invokeMethod(pRow, "tabRect", Q_RETURN_ARG(QRect, objRect), Q_ARG(int, i));
        arrItems.append(QJsonObject{{"text", strText},
                                    {"chk", i == nCurrent},
                                    {"rect", RectJson(QRect(pRow->mapToGlobal(objRect.topLeft()), objRect.size()))}});
    }
    return arrItems;
}

QJsonArray TabItems(const QTabBar *pBar)
{
    QJsonArray arrItems;
    for (int i = 0; i < pBar->count(); ++i) {
        const QRect objRect = pBar->tabRect(i);
        arrItems.append(QJsonObject{{"text", pBar->tabText(i)},
                                    {"chk", i == pBar->currentIndex()},
                                    {"rect", RectJson(QRect(pBar->mapToGlobal(objRect.topLeft()), objRect.size()))}});
    }
    return arrItems;
}

// Whether a cell's text is wider than the room the style leaves it (the
// view then draws it cut, with an ellipsis).
bool TextCut(const QAbstractItemView *pView, const QModelIndex &objIndex, const QRect &objRect)
{
    const QString strText = objIndex.data(Qt::DisplayRole).toString();
    if (strText.isEmpty())
        return false;
    QStyleOptionViewItem stOption;
    stOption.initFrom(pView->viewport());
    stOption.rect = objRect;
    const QVariant objFont = objIndex.data(Qt::FontRole);
    stOption.font = objFont.isValid() ? objFont.value<QFont>() : pView->font();
    stOption.features |= QStyleOptionViewItem::HasDisplay;
    if (objIndex.data(Qt::CheckStateRole).isValid())
        stOption.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect objText = pView->style()->subElementRect(QStyle::SE_ItemViewItemText, &stOption, pView);
    const int nMargin = pView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pView) + 1;
    return QFontMetrics(stOption.font).horizontalAdvance(strText) > objText.width() - 2 * nMargin;
}

void AddViewItems(const QAbstractItemView *pView, const QModelIndex &objParent, QJsonArray &arrItems)
{
    const QAbstractItemModel *pModel = pView->model();
    for (int nRow = 0; nRow < pModel->rowCount(objParent) && arrItems.size() < MAX_ITEMS; ++nRow) {
        for (int nCol = 0; nCol < pModel->columnCount(objParent); ++nCol) {
            const QModelIndex objIndex = pModel->index(nRow, nCol, objParent);
            const QRect objRect = pView->visualRect(objIndex);
            if (objRect.isEmpty() || !pView->viewport()->rect().intersects(objRect))
                continue;
            const QVariant objCheck = objIndex.data(Qt::CheckStateRole);
            const QItemSelectionModel *pSelection = pView->selectionModel();
            QJsonObject objItem{
                {"row", nRow},
                {"col", nCol},
                {"text", objIndex.data(Qt::DisplayRole).toString()},
                {"chk", objCheck.isValid() && objCheck.toInt() == Qt::Checked},
                {"sel", pSelection != nullptr && pSelection->isSelected(objIndex)},
                {"rect", RectJson(QRect(pView->viewport()->mapToGlobal(objRect.topLeft()), objRect.size()))}};
            if (TextCut(pView, objIndex, objRect))
                objItem.insert("cut", true);
            const QString strTip = objIndex.data(Qt::ToolTipRole).toString();
            if (!strTip.isEmpty())
                objItem.insert("tip", strTip);
            if (objCheck.isValid()) {
                // Where the style draws the cell's check box: a click elsewhere in the cell does not toggle it.
                QStyleOptionViewItem stOption;
                stOption.initFrom(pView->viewport());
                stOption.rect = objRect;
                stOption.features |= QStyleOptionViewItem::HasCheckIndicator;
                if (!objIndex.data(Qt::DisplayRole).toString().isEmpty())
                    stOption.features |= QStyleOptionViewItem::HasDisplay;
                const QRect objBox = pView->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &stOption, pView);
                objItem.insert("box", RectJson(QRect(pView->viewport()->mapToGlobal(objBox.topLeft()), objBox.size())));
            }
            arrItems.append(objItem);
        }
        if (nRow < pModel->rowCount(objParent) && pModel->hasChildren(pModel->index(nRow, 0, objParent)))
            AddViewItems(pView, pModel->index(nRow, 0, objParent), arrItems);
    }
}

// The sections a header shows, in their visual order, scrolled into view or
// not, each with where it lies on the screen (out of the header's own
// rectangle when scrolled away).
QJsonArray HeaderItems(const QHeaderView *pHeader)
{
    QJsonArray arrItems;
    const QAbstractItemModel *pModel = pHeader->model();
    const bool bHorizontal = pHeader->orientation() == Qt::Horizontal;
    for (int nVisual = 0; nVisual < pHeader->count() && arrItems.size() < MAX_ITEMS; ++nVisual) {
        const int nSection = pHeader->logicalIndex(nVisual);
        if (pHeader->isSectionHidden(nSection))
            continue;
        const int nPos = pHeader->sectionViewportPosition(nSection);
        const int nSize = pHeader->sectionSize(nSection);
        const QRect objInViewport = bHorizontal ? QRect(nPos, 0, nSize, pHeader->viewport()->height())
                                                : QRect(0, nPos, pHeader->viewport()->width(), nSize);
        arrItems.append(QJsonObject{
            {"col", nSection},
            {"text", pModel->headerData(nSection, pHeader->orientation(), Qt::DisplayRole).toString()},
            {"rect", RectJson(QRect(pHeader->viewport()->mapToGlobal(objInViewport.topLeft()), objInViewport.size()))}});
    }
    return arrItems;
}

QJsonArray SceneItems(const QGraphicsView *pView)
{
    QJsonArray arrItems;
    const QList<QGraphicsItem *> lstItems = pView->scene()->items();
    for (QGraphicsItem *pItem : lstItems) {
        if (pItem->parentItem() != nullptr || !pItem->isVisible() || arrItems.size() >= MAX_ITEMS)
            continue;
        QGraphicsObject *pObject = pItem->toGraphicsObject();
        if (pObject == nullptr)
            continue;
        const QRect objInView = pView->mapFromScene(pItem->sceneBoundingRect()).boundingRect();
        const QPoint objAt = pView->viewport()->mapToGlobal(pView->mapFromScene(pItem->scenePos()));
        arrItems.append(QJsonObject{
            {"cls", QString::fromLatin1(pObject->metaObject()->className())},
            {"pos", QJsonObject{{"x", objAt.x()}, {"y", objAt.y()}}},
            {"rect", RectJson(QRect(pView->viewport()->mapToGlobal(objInView.topLeft()), objInView.size()))}});
    }
    return arrItems;
}

// The object names of the widget's parents, outermost first.
QString PathOf(const QWidget *pWidget)
{
    QStringList lstPath;
    for (QWidget *pUp = pWidget->parentWidget(); pUp != nullptr; pUp = pUp->parentWidget()) {
        if (!pUp->objectName().isEmpty())
            lstPath.prepend(pUp->objectName());
    }
    return lstPath.join('/');
}

QJsonObject WidgetJson(QWidget *pWidget, const QRect &objRect, bool bClipped)
{
    QJsonObject objWidget{{"cls", QString::fromLatin1(pWidget->metaObject()->className())},
                          {"name", pWidget->objectName()},
                          {"win", pWidget->window()->windowTitle()},
                          {"winName", pWidget->window()->objectName()},
                          {"winCls", QString::fromLatin1(pWidget->window()->metaObject()->className())},
                          {"wid", QString::number(pWidget->window()->effectiveWinId())},
                          {"en", pWidget->isEnabled()},
                          {"text", TextOf(pWidget)},
                          {"rect", RectJson(objRect)}};
    if (bClipped)
        objWidget.insert("clip", true);
    const QVariant objChecked = pWidget->property("checked");
    if (objChecked.isValid())
        objWidget.insert("chk", objChecked.toBool());
    if (!pWidget->toolTip().isEmpty())
        objWidget.insert("tip", pWidget->toolTip());
    // A button narrower than its text and margins shows its text cut.
    if (auto *pButton = qobject_cast<QAbstractButton *>(pWidget);
        pButton != nullptr && !pButton->text().isEmpty() && pButton->width() < pButton->sizeHint().width())
        objWidget.insert("cut", true);
    // What the title takes in the window's font, for the title bar a window manager draws.
    if (pWidget->isWindow() && !pWidget->windowTitle().isEmpty())
        objWidget.insert("titleWidth", pWidget->fontMetrics().horizontalAdvance(pWidget->windowTitle()));
    objWidget.insert("path", PathOf(pWidget));
    if (auto *pMenu = qobject_cast<QMenu *>(pWidget))
        objWidget.insert("items", MenuItems(pMenu));
    else if (auto *pBar = qobject_cast<QTabBar *>(pWidget))
        objWidget.insert("items", TabItems(pBar));
    else if (pWidget->metaObject()->indexOfMethod("tabRect(int)") >= 0)
        objWidget.insert("items", InvokableTabItems(pWidget));
    else if (auto *pHeader = qobject_cast<QHeaderView *>(pWidget); pHeader != nullptr && pHeader->model()) {
        objWidget.insert("orient", pHeader->orientation() == Qt::Horizontal ? "h" : "v");
        objWidget.insert("items", HeaderItems(pHeader));
    } else if (auto *pGraphics = qobject_cast<QGraphicsView *>(pWidget); pGraphics != nullptr && pGraphics->scene())
        objWidget.insert("items", SceneItems(pGraphics));
    else if (auto *pView = qobject_cast<QAbstractItemView *>(pWidget); pView != nullptr && pView->model()) {
        QJsonArray arrItems;
        AddViewItems(pView, pView->rootIndex(), arrItems);
        objWidget.insert("items", arrItems);
    } else if (auto *pBar = qobject_cast<QScrollBar *>(pWidget)) {
        // Where it is scrolled to, and where its handle is drawn.
        objWidget.insert("value", pBar->value());
        objWidget.insert("min", pBar->minimum());
        objWidget.insert("max", pBar->maximum());
        QStyleOptionSlider stOption;
        stOption.initFrom(pBar);
        stOption.orientation = pBar->orientation();
        stOption.minimum = pBar->minimum();
        stOption.maximum = pBar->maximum();
        stOption.sliderPosition = pBar->sliderPosition();
        stOption.sliderValue = pBar->value();
        stOption.singleStep = pBar->singleStep();
        stOption.pageStep = pBar->pageStep();
        stOption.upsideDown = pBar->invertedAppearance();
        if (pBar->orientation() == Qt::Horizontal)
            stOption.state |= QStyle::State_Horizontal;
        const QRect objHandle =
            pBar->style()->subControlRect(QStyle::CC_ScrollBar, &stOption, QStyle::SC_ScrollBarSlider, pBar);
        objWidget.insert("handle", RectJson(QRect(pBar->mapToGlobal(objHandle.topLeft()), objHandle.size())));
    }
    return objWidget;
}

QByteArray Dump()
{
    QJsonArray arrWidgets;
    const QWidgetList lstWidgets = QApplication::allWidgets();
    for (QWidget *pWidget : lstWidgets) {
        QRect objRect;
        bool bClipped = false;
        if (!GlobalRect(pWidget, objRect, bClipped) || objRect.isEmpty())
            continue;
        arrWidgets.append(WidgetJson(pWidget, objRect, bClipped));
    }
    // Hidden ones too: a window keeps the hint for when it shows.
    QJsonArray arrOnTop;
    for (QWidget *pWidget : lstWidgets) {
        if (pWidget->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            arrOnTop.append(QJsonObject{{"cls", QString::fromLatin1(pWidget->metaObject()->className())},
                                        {"name", pWidget->objectName()},
                                        {"vis", pWidget->isVisible()}});
    }
    QJsonObject objActive{{"pid", QString::number(QCoreApplication::applicationPid())}, {"onTop", arrOnTop}};
    if (QWidget *pModal = QApplication::activeModalWidget())
        objActive.insert("modal", QString::fromLatin1(pModal->metaObject()->className()));
    return QJsonDocument(QJsonObject{{"widgets", arrWidgets}, {"state", objActive}}).toJson(QJsonDocument::Compact);
}

// What item views showed at each paint while watched: the view's class and
// path and its cells as a dump gives them, taken as the paint begins.
class CPaintRecorder : public QObject
{
public:
    void Watch()
    {
        if (!m_bWatching)
            qApp->installEventFilter(this);
        m_bWatching = true;
        m_arrPaints = QJsonArray();
    }
    QByteArray Take()
    {
        const QByteArray objJson = QJsonDocument(QJsonObject{{"paints", m_arrPaints}}).toJson(QJsonDocument::Compact);
        m_arrPaints = QJsonArray();
        return objJson;
    }

protected:
    bool eventFilter(QObject *pObject, QEvent *pEvent) override
    {
        if (pEvent->type() != QEvent::Paint || m_arrPaints.size() >= MAX_PAINTS || !pObject->isWidgetType())
            return false;
        auto *pView = qobject_cast<QAbstractItemView *>(static_cast<QWidget *>(pObject)->parentWidget());
        if (pView == nullptr || pView->viewport() != pObject || pView->model() == nullptr)
            return false;
        QJsonArray arrItems;
        AddViewItems(pView, pView->rootIndex(), arrItems);
        m_arrPaints.append(QJsonObject{{"cls", QString::fromLatin1(pView->metaObject()->className())},
                                       {"path", PathOf(pView)},
                                       {"items", arrItems}});
        return false;
    }

private:
    // The first paints are the ones a watch is for; a long watch keeps no more.
    static constexpr int MAX_PAINTS = 200;
    bool m_bWatching = false;
    QJsonArray m_arrPaints;
};

// Holds the GUI thread once, while the main window is being built (its
// first child added).
class CSlowMainWindow : public QObject
{
public:
    CSlowMainWindow(int nHoldMs, QObject *pParent) : QObject(pParent), m_nHoldMs(nHoldMs) {}

protected:
    bool eventFilter(QObject *pObject, QEvent *pEvent) override
    {
        if (m_nHoldMs > 0 && pEvent->type() == QEvent::ChildAdded
            && qstrcmp(pObject->metaObject()->className(), "CWTMainWidget") == 0) {
            QThread::msleep(static_cast<unsigned long>(m_nHoldMs));
            m_nHoldMs = 0;
        }
        return false;
    }

private:
    int m_nHoldMs;
};

class CWidgetProbe : public QObject
{
public:
    explicit CWidgetProbe(const QString &strSocket)
    {
        // The application object is not complete while plugins load. The
        // socket's name ends in the process id: an instance that a restart
        // starts while the old one still runs must not lose its socket file
        // to the old one's exit.
        QTimer::singleShot(0, this, [this, strSocket] {
            const QString strName = strSocket + "." + QString::number(QCoreApplication::applicationPid());
            QLocalServer::removeServer(strName);
            m_objServer.listen(strName);
        });
        connect(&m_objServer, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *pSocket = m_objServer.nextPendingConnection()) {
                connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
                connect(pSocket, &QLocalSocket::readyRead, pSocket, [this, pSocket] {
                    while (pSocket->canReadLine()) {
                        const QByteArray objLine = pSocket->readLine().trimmed();
                        if (objLine == "watch")
                            m_objPaints.Watch();
                        pSocket->write(objLine == "dump"      ? Dump()
                                       : objLine == "painted" ? m_objPaints.Take()
                                                              : QByteArray("{}"));
                        pSocket->write("\n");
                    }
                });
            }
        });
    }

private:
    QLocalServer m_objServer;
    CPaintRecorder m_objPaints;
};

} // namespace

class CWidgetProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QGenericPluginFactoryInterface" FILE "widgetprobe.json")

public:
    QObject *create(const QString &strKey, const QString &strSpec) override
    {
        if (strKey.compare(QLatin1String("korvantprobe"), Qt::CaseInsensitive) != 0 || strSpec.isEmpty())
            return nullptr;
        auto *pProbe = new CWidgetProbe(strSpec);
        const int nHoldMs = qEnvironmentVariableIntValue("KORVANT_PROBE_SLOW_MAIN_WINDOW_MS");
        if (nHoldMs > 0)
            QCoreApplication::instance()->installEventFilter(new CSlowMainWindow(nHoldMs, pProbe));
        return pProbe;
    }
};

#include "widgetprobe.moc"
