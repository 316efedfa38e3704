#pragma once

// What the board needs of any dashboard chip, whatever its widget: type and
// ID, the bound data points, the extra parameters and the refresh divider.
// Every chip class derives from its widget first and from CChipData second;
// the board reaches it by a dynamic_cast of the widget.

#include "board/extroparas.h"
#include "model/configrecords.h"

#include <QList>
#include <QString>

class CChipData
{
public:
    CChipData() = default;
    virtual ~CChipData() = default;
    CChipData(const CChipData &) = delete;
    CChipData &operator=(const CChipData &) = delete;

    virtual void SetEditMode(bool bIsEdit);
    // Replacements pass the list on to this default, so GetBindDatas always
    // answers the list last given.
    virtual void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas);
    virtual void SetLock(bool bLock);
    // Called every board tick: true when the chip wants fresh values now.
    virtual bool IsRefreshDue(bool bVisible);
    virtual bool NeedMoveLabel();
    // Replacements call this default first, then apply the key to their widget.
    virtual void setExtroParaValue(const QString &strKey, const QString &strValue);
    virtual void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue);

    quint32 GetChipID() const { return m_nChipID; }
    void SetChipID(quint32 nChipID) { m_nChipID = nChipID; }
    int GetChipType() const { return m_nChipType; }
    void SetChipType(int nType) { m_nChipType = nType; }
    QList<CHIP_DATA_BIND_S> GetBindDatas() const { return m_lstBindDatas; }

    QString GetExtroParas() const;
    const CHIP_EXTRO_PARA_LIST &GetExtroParaList() const { return m_lstExtroParas; }
    // Applies every pair of the text, in order, through setExtroParaValue.
    void SetExtroParas(const QString &strParas);
    QString GetExtroParaValue(const QString &strKey) const;
    // With a table, the list becomes copies of its rows; without, it stays.
    void InitExtroParas(const CHIP_EXTRO_PARA_S *pTable, int nCount);

    void SetRefreshPeriod(int nPeriod);
    int GetRefreshPeriod() const { return m_nRefreshPeriod; }

    // Sets one key in a binding's own text, in the chip's list and in the
    // stored chip record (when the record holds that binding).
    void SetBindExtroParaValue(const CHIP_DATA_BIND_S &stBind, const QString &strKey,
                               const QString &strValue);

protected:
    // Whether lstBindDatas binds the same points, in the same order, as the
    // chip does now: a chip that keeps a history of them keeps it then.
    bool BindsSamePoints(const QList<CHIP_DATA_BIND_S> &lstBindDatas) const;
    // Whether the point is the chip's first binding, the one single-value chips show.
    bool IsFirstBinding(quint32 nDeviceID, quint32 nDataID) const;

    QList<CHIP_DATA_BIND_S> m_lstBindDatas;
    CHIP_EXTRO_PARA_LIST m_lstExtroParas;
    int m_nChipType = 0;
    quint32 m_nChipID = 0;
    int m_nRefreshPeriod = 10;
    int m_nCountdown = 10;
};

// The binding's text with one key set (replaced, or appended when missing).
QString SetExtroParaInText(const QString &strParas, const QString &strKey, const QString &strValue);
