#pragma once

// Keeps a push button's text inside the button at whatever width a chip's
// layout gives it: on every resize the text steps down to a readable size
// and, only when even that is too wide, is cut with an ellipsis, the whole
// text then being the button's tooltip. The button no longer asks its
// layout for the width of its whole text.

#include <QFont>
#include <QObject>
#include <QString>

class QPushButton;

class CChipButtonTextFit : public QObject
{
    Q_OBJECT

public:
    CChipButtonTextFit(QPushButton *pButton, const QString &strText);

    // Fits the text into the button as it stands now.
    void Fit();

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    QPushButton *m_pButton;
    QString m_strText;
    QFont m_objFont;
};
