#pragma once

// A modal dialog for entering or editing free text of several lines.

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

class CDlgInputTxt : public QDialog
{
    Q_OBJECT

public:
    CDlgInputTxt(const QString &strTitle, const QString &strText, QWidget *pParent = nullptr);

    // The edited text; read after the dialog was accepted.
    QString GetInputText() const;

    QPlainTextEdit *TextEdit() const { return m_pEdit; }
    QPushButton *OkButton() const { return m_pBtnOk; }
    QPushButton *CancelButton() const { return m_pBtnCancel; }

protected:
    void showEvent(QShowEvent *pEvent) override;

private:
    void BuildUI(const QString &strTitle, const QString &strText);

    QPlainTextEdit *m_pEdit = nullptr;
    QPushButton *m_pBtnOk = nullptr;
    QPushButton *m_pBtnCancel = nullptr;
};
