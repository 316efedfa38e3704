#pragma once

// Asks for the path of one file: an editable path line with a browse
// button, OK and Cancel. The path is shown with the platform's separators
// and read back in Qt's form, so what the user typed or picked opens as is.
// The dialog does not check that the file exists.

#include <QDialog>

class QLineEdit;
class QPushButton;

class CDlgFileSel : public QDialog
{
    Q_OBJECT

public:
    CDlgFileSel(QWidget *pParent, const QString &strTitle, const QString &strInitPath,
                const QString &strFilter);
    ~CDlgFileSel() override;

    // The path line without white space at either end.
    QString GetSrcPath() const;

public slots:
    // Browses from the initial path; a cancelled browse keeps the line.
    void slSrcPathSel();

private:
    void BuildUI();

    QLineEdit *m_pPathEdit = nullptr;
    QPushButton *m_pBrowseBtn = nullptr;
    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
    QString m_strTitle;
    QString m_strInitPath;
    QString m_strFilter;
};
