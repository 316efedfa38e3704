#pragma once

// A label with a title and one point's value with its unit; a double-click
// asks for a new value and writes it to the point.

#include "board/chipdata.h"
#include "widgets/colorbutton.h"

class CChipDataLabel : public ColorButton, public CChipData
{
    Q_OBJECT

public:
    explicit CChipDataLabel(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;

    QString GetUnit() const { return m_strUnit; }
    bool IsReadOnly() const { return m_bReadOnly; }

public slots:
    virtual void slWirteData();

protected:
    // The value line without its unit: what the input dialog starts from.
    QString currentValue() const;
    // Asks for a value, starting from the current one; false when cancelled.
    bool askValue(QString &strValue);

    QString m_strUnit;
    bool m_bReadOnly = false;
};
