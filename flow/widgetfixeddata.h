#pragma once

// The fixed-data node's body: a typed-in number and an editable name.
// siDataChanged comes only when the user finished an edit that changed the
// number; values set by the node never emit it.

#include <QWidget>

class CEditLabel;
class QLineEdit;

class CWidgetFixedData : public QWidget
{
    Q_OBJECT

public:
    explicit CWidgetFixedData(QWidget *pParent = nullptr);
    ~CWidgetFixedData() override;

    QString GetValueText() const;
    QString GetName() const;
    void SetValueText(const QString &strValue);
    void SetName(const QString &strName);

    QLineEdit *ValueEdit() const { return m_pValueEdit; }
    CEditLabel *NameLabel() const { return m_pNameLabel; }

signals:
    void siDataChanged();

public slots:
    void slChangeName();
    void slChangedData();

private:
    void BuildUI();

    QLineEdit *m_pValueEdit = nullptr;
    CEditLabel *m_pNameLabel = nullptr;
    QString m_strValue;
};
