#pragma once

// The channel and device tree at the left of the main window, in a first
// form: channels with their devices from the project store, the chosen
// device announced. The device dialogs, state icons and menus come later.

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

class CDlgDeviceList : public QWidget
{
    Q_OBJECT

public:
    explicit CDlgDeviceList(QWidget *pParent = nullptr);

    // Fills the tree, expands every channel and emits siDevListUpdated.
    void InitDeviceList();

    QSize sizeHint() const override;

signals:
    // The device chosen in the tree, 0 for none.
    void siCurrActvDeviceChanged(quint32 nDeviceID);
    void siDevListUpdated();

public slots:
    // Rebuilds the tree, keeping the current device when it still exists.
    void slRefreshDeviceList();

private:
    void FillTree();
    void slCurrentItemChanged(QTreeWidgetItem *pCurrent);

    QTreeWidget *m_pTree = nullptr;
    quint32 m_nCurrDeviceID = 0;
};
