#pragma once

// A drop-down of an enumerated point's entries: it shows the entry read and
// writes the entry the user picks.

#include "app/enumitem.h"
#include "board/chipdata.h"
#include "widgets/pubcombobox.h"

#include <QList>

class CChipCommbox : public CPubComboBox, public CChipData
{
    Q_OBJECT

public:
    explicit CChipCommbox(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;

    const QList<DATA_ENUM_ITEM_S> &GetItems() const { return m_lstItems; }

public slots:
    void slWirteData(int nValue);

private:
    void applyStyle();

    QString m_strTextColor;
    QString m_strBackColor;
    bool m_bShowValue = true;
    QList<DATA_ENUM_ITEM_S> m_lstItems;
};
