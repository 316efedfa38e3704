#pragma once

// A label that recognises a double click by its own timer: two left
// presses within 500 ms. With the editable flag set, a double click also
// opens the text dialog on the label's text and takes the edited text.

#include <QLabel>
#include <QTimer>

class CEditLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CEditLabel(QWidget *pParent = nullptr);

    static constexpr int DOUBLE_CLICK_MS = 500;

    bool m_bEditable = false;

signals:
    // Before the text dialog opens, so a receiver runs first.
    void siDbClicked();

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;

private:
    QTimer m_objDbClickTimer;
};
