/*
 * Draws a pipe path whose flow is switched on and off by the first bound value, and keeps its
 * points as text. UpdateValue feeds the value to IsTriggerMet, which uses the mode and threshold
 * stored by setExtroParaValue. ParsePointText reads the points from pinfo, and OnPointsChanged
 * writes changed ones back to the chip's list and its stored record.
 */
#include "board/chipflowpath.h"

#include "board/chipkeyreaders.h"
#include "model/pagestore.h"

#include <QStringList>

CChipFlowPath::CChipFlowPath(QWidget *pParent) : CKvPathRenderer(pParent)
{
    setEditable(true);
    setActive(false);
}

void CChipFlowPath::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == QLatin1String("color")) {
        m_objFlowColor = ReadParaColor(strValue);
        update();
    } else if (strKey == QLatin1String("c_p")) {
        m_objPipeColor = ReadParaColor(strValue);
        update();
    } else if (strKey == QLatin1String("width")) {
        m_fLineWidth = ReadParaInt(strValue);
        update();
    } else if (strKey == QLatin1String("points")) {
        setPointCount(static_cast<int>(qMin<quint32>(ReadParaUInt(strValue), 10000)));
    } else if (strKey == QLatin1String("actw")) {
        m_nTriggerMode = ReadParaUInt(strValue);
    } else if (strKey == QLatin1String("actl")) {
        m_fTriggerThreshold = ReadParaNumber(strValue);
    } else if (strKey == QLatin1String("pinfo")) {
        m_objPoints = ParsePointText(strValue);
    } else {
        WarnInvalidExtroPara("CChipFlowPath::setExtroParaValue", strKey, strValue);
    }
}

bool CChipFlowPath::NeedMoveLabel()
{
    return true;
}

void CChipFlowPath::SetLock(bool bLock)
{
    m_bLocked = bLock;
    setEditable(!bLock);
    setActive(false);
}

void CChipFlowPath::SetEditMode(bool bIsEdit)
{
    // A lock outranks edit mode: while locked, entering edit mode still stops the flow but does
    // not make the path editable.
    if (!m_bLocked)
        setEditable(bIsEdit);
    if (bIsEdit)
        setActive(false);
}

void CChipFlowPath::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    if (m_lstBindDatas.isEmpty())
        return;
    const CHIP_DATA_BIND_S &stBind = m_lstBindDatas.first();
    if (stBind.DeviceID != nDeviceID || stBind.DataID != nDataID)
        return;
    setActive(IsTriggerMet(m_nTriggerMode, m_fTriggerThreshold, ReadParaNumber(strValue)));
}

QVector<QPointF> CChipFlowPath::ParsePointText(const QString &strText)
{
    QVector<QPointF> vecPoints;
    const QStringList lstParts = strText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &strPart : lstParts) {
        const QStringList lstPieces = strPart.split(QLatin1Char(' '));
        // The text 10 20,30.9 40, gives the points (10,20) and (30,40): the end comma adds nothing
        // and fractions are cut. A part without exactly one space, such as a lone 5, is skipped.
        if (lstPieces.size() != 2)
            continue;
        vecPoints.append(QPointF(static_cast<int>(lstPieces.at(0).toDouble()),
                                 static_cast<int>(lstPieces.at(1).toDouble())));
    }
    return vecPoints;
}

QString CChipFlowPath::FormatPointText(const QVector<QPointF> &vecPoints)
{
    QString strText;
    for (const QPointF &objPoint : vecPoints)
        strText += QString("%1 %2,").arg(objPoint.x()).arg(objPoint.y());
    return strText;
}

bool CChipFlowPath::IsTriggerMet(quint32 nMode, double fThreshold, double fValue)
{
    // Equality allows for rounding: threshold 5 matches 5.0000005 but not 5.1. In other modes 5
    // against 5 is not met, as the value must be greater.
    if (nMode == 0)
        return fThreshold > fValue - 0.000001 && fThreshold < fValue + 0.000001;
    return fValue > fThreshold;
}

void CChipFlowPath::OnPointsChanged()
{
    // Calling the base version stores the text without parsing it back into m_objPoints, which
    // would cut the fractions off the points.
    CChipData::setExtroParaValue(QStringLiteral("pinfo"), FormatPointText(m_objPoints));
    CHIP_PARA_S stChipCfg;
    stChipCfg.ID = m_nChipID;
    // Reading the record first keeps its other fields when it is written back with the new text.
    GetChipCfg(m_nChipID, stChipCfg);
    stChipCfg.ExtroPara = GetExtroParas();
    SetChipCfg(stChipCfg);
}
