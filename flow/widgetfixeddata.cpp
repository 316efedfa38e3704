/*
 * Shows a name label above a number box and reports finished edits of the number. BuildUI wires
 * both children to slots; typed text reaches slChangedData, which compares it with m_strValue, the
 * last text set or reported, and signals only a difference. Renaming goes through a dialog and
 * does not emit siDataChanged.
 */
#include "flow/widgetfixeddata.h"

#include "app/msgtable.h"
#include "app/prompt.h"
#include "flow/flowtextlook.h"
#include "widgets/dlginputtxt.h"
#include "widgets/editlabel.h"

#include <QDoubleValidator>
#include <QLineEdit>
#include <QVBoxLayout>

CWidgetFixedData::CWidgetFixedData(QWidget *pParent)
    : QWidget(pParent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(150, 55);
    BuildUI();
}

CWidgetFixedData::~CWidgetFixedData()
{
    // QWidget's destructor hides this (a window of its own inside the node
    // item), which takes the focus from the value box, and the box reports a
    // finished edit: by then this object is only a QWidget.
    disconnect(m_pValueEdit, nullptr, this, nullptr);
}

void CWidgetFixedData::BuildUI()
{
    m_pNameLabel = new CEditLabel;
    m_pNameLabel->m_bEditable = false;
    m_pNameLabel->setFixedSize(150, 25);
    m_pNameLabel->setWordWrap(true);
    ApplyFlowTextLook(m_pNameLabel);
    m_pNameLabel->setText("--");
    connect(m_pNameLabel, &CEditLabel::siDbClicked, this, &CWidgetFixedData::slChangeName);

    m_pValueEdit = new QLineEdit;
    m_pValueEdit->setFixedSize(150, 30);
    m_pValueEdit->setAlignment(Qt::AlignCenter);
    // The validator restricts typing only; text set through SetValueText is not checked by it.
    m_pValueEdit->setValidator(new QDoubleValidator(m_pValueEdit));
    connect(m_pValueEdit, &QLineEdit::editingFinished, this, &CWidgetFixedData::slChangedData);

    // The layout makes both boxes children of this widget, and their heights of 25 and 30 fill its
    // 55 exactly.
    auto *pColumn = new QVBoxLayout(this);
    pColumn->setSpacing(0);
    pColumn->setContentsMargins(0, 0, 0, 0);
    pColumn->setAlignment(Qt::AlignCenter);
    pColumn->addWidget(m_pNameLabel);
    pColumn->addWidget(m_pValueEdit);
}

QString CWidgetFixedData::GetValueText() const
{
    return m_pValueEdit->text();
}

QString CWidgetFixedData::GetName() const
{
    return m_pNameLabel->text();
}

void CWidgetFixedData::SetValueText(const QString &strValue)
{
    // Recorded as already known, so a focus loss after this call finds equal text and stays quiet.
    m_strValue = strValue;
    m_pValueEdit->setText(strValue);
}

void CWidgetFixedData::SetName(const QString &strName)
{
    m_pNameLabel->setText(strName);
}

void CWidgetFixedData::slChangeName()
{
    CDlgInputTxt objDlg(GetMsgText(933), GetName());
    if (ExecDialog(&objDlg) == QDialog::Accepted)
        SetName(objDlg.GetInputText());
}

void CWidgetFixedData::slChangedData()
{
    if (m_pValueEdit->text() == m_strValue)
        return;
    // Stored before the signal, so a second editingFinished, such as the focus loss after Return,
    // is not reported again.
    m_strValue = m_pValueEdit->text();
    emit siDataChanged();
}
