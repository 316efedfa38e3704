#pragma once

// A page whose real content is not built yet: the page's icon and title in
// the middle of an empty area. The window shows one for every page id it is
// given no factory for, and the pages of the upper libraries derive from it
// until they are built.

#include <QWidget>

class QLabel;

class CStandInPage : public QWidget
{
    Q_OBJECT

public:
    explicit CStandInPage(int nPageID, QWidget *pParent = nullptr);

protected:
    // The line under the title, for a page that has something to say.
    void SetNote(const QString &strNote);

private:
    QLabel *m_pNote = nullptr;
};
