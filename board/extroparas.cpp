/*
 * Converts between a chip's extra parameter list and its stored text, and looks up single values
 * in a stored chip record. Reading goes through SplitExtroParas, so parsing, merging and lookup
 * share one rule for what counts as a pair.
 */
#include "board/extroparas.h"

#include "model/pagestore.h"

#include <QStringList>

namespace {
const QString s_strItemSep = QStringLiteral(";");
const QString s_strPairSep = QStringLiteral("::");
} // namespace

QList<QPair<QString, QString>> SplitExtroParas(const QString &strParas)
{
    QList<QPair<QString, QString>> lstPairs;
    const QStringList lstParts = strParas.split(s_strItemSep, Qt::SkipEmptyParts);
    for (const QString &strPart : lstParts) {
        const QStringList lstPieces = strPart.split(s_strPairSep, Qt::KeepEmptyParts);
        // Empty pieces are kept, so "a::" is the key "a" with an empty value, while "a" (one
        // piece) and "a::b::c" (three) are skipped without an error.
        if (lstPieces.size() == 2)
            lstPairs.append(qMakePair(lstPieces.at(0), lstPieces.at(1)));
    }
    return lstPairs;
}

QString FormatExtroParas(const CHIP_EXTRO_PARA_LIST &lstParas)
{
    QString strText;
    for (const CHIP_EXTRO_PARA_S &stPara : lstParas)
        strText += stPara.strKey + s_strPairSep + stPara.strValue + s_strItemSep;
    return strText;
}

void ParseExtroParas(const QString &strParas, CHIP_EXTRO_PARA_LIST &lstParas)
{
    // The list is not cleared first, so items already in it stay in front.
    const auto lstPairs = SplitExtroParas(strParas);
    for (const auto &objPair : lstPairs) {
        CHIP_EXTRO_PARA_S stPara;
        stPara.strKey = objPair.first;
        stPara.strValue = objPair.second;
        lstParas.append(stPara);
    }
}

void MergeExtroParas(const QString &strParas, CHIP_EXTRO_PARA_LIST &lstParas)
{
    if (lstParas.isEmpty())
        return;
    const auto lstPairs = SplitExtroParas(strParas);
    for (const auto &objPair : lstPairs) {
        for (CHIP_EXTRO_PARA_S &stPara : lstParas) {
            if (stPara.strKey == objPair.first) {
                // With a repeated key in the text the last pair wins: "a::1;a::2" leaves 2 in the
                // first item "a".
                stPara.strValue = objPair.second;
                break;
            }
        }
    }
}

void AppendExtroPara(CHIP_EXTRO_PARA_LIST &lstParas, const CHIP_EXTRO_PARA_S &stPara)
{
    lstParas.append(stPara);
}

QString GetChipExtroParaValue(quint32 nChipID, const QString &strKey)
{
    CHIP_PARA_S stChip;
    if (!GetChipCfg(nChipID, stChip))
        return QString();
    CHIP_EXTRO_PARA_LIST lstParas;
    ParseExtroParas(stChip.ExtroPara, lstParas);
    for (const CHIP_EXTRO_PARA_S &stPara : qAsConst(lstParas)) {
        if (stPara.strKey == strKey)
            return stPara.strValue;
    }
    // A caller cannot tell a missing chip or key from a key stored with an empty value by testing
    // isEmpty().
    return QString();
}

bool IsExtroParaTextValid(const QString &strText)
{
    return !strText.contains(s_strItemSep) && !strText.contains(s_strPairSep);
}
