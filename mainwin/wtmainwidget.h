#pragma once

// The main window. For now it carries only what start-up needs of it: the
// application title and the full-screen or maximized showing.

#include <QWidget>

class CWTMainWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CWTMainWidget(QWidget *pParent = nullptr);

public slots:
    // Full screen when the RunMode setting is 1, else maximized.
    void slRunModeChanged();
};
