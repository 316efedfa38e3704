#pragma once

// Chooses the background colour that marks data-point rows, or takes it
// away. The dialog's own background always shows the colour chosen so far;
// the caller paints and stores it after an accepted run.

#include <QColor>
#include <QDialog>

class QPushButton;

class CDlgDataColor : public QDialog
{
    Q_OBJECT

public:
    // An invalid colour means the row has none.
    explicit CDlgDataColor(const QColor &objColor, QWidget *pParent = nullptr);

    // The chosen colour; invalid when the colour was taken away.
    QColor GetColor() const { return m_objColor; }

public slots:
    void slSelColor();
    void slResetColor();

private:
    void BuildUI();
    void ShowColor();

    QColor m_objColor;
    QPushButton *m_pSelectBtn = nullptr;
    QPushButton *m_pResetBtn = nullptr;
    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
};
