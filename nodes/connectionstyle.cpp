/*
 * Reads the colours and widths of connections from the ConnectionStyle section of a JSON object,
 * writes them back in the same layout, and derives a colour from a data type id. Both constructors
 * read the default style before anything else, because a key that is missing or null leaves its
 * field as it was.
 */
#include "nodes/connectionstyle.h"

#include "nodes/styleset.h"
#include "nodes/stylevalues.h"

#include <QHash>

#include <random>

namespace QtNodes {

namespace {

const char *const CONNECTION_SECTION = "ConnectionStyle";

bool IsGiven(const QJsonValue &objValue)
{
    return !objValue.isUndefined() && !objValue.isNull();
}

void ReadColor(const QJsonObject &objSection, const char *pKey, QColor &objColor)
{
    const QJsonValue objValue = objSection.value(pKey);
    if (IsGiven(objValue))
        objColor = readStyleColor(objValue);
}

void ReadFloat(const QJsonObject &objSection, const char *pKey, float &fValue)
{
    const QJsonValue objValue = objSection.value(pKey);
    if (IsGiven(objValue))
        fValue = readStyleFloat(objValue);
}

} // namespace

ConnectionStyle::ConnectionStyle()
{
    readDefaultStyle();
}

ConnectionStyle::ConnectionStyle(const QString &strJsonText)
{
    readDefaultStyle();
    readJsonText(strJsonText);
}

void ConnectionStyle::readJson(const QJsonObject &objJson)
{
    // A missing section, or one that is not an object, gives an empty object here, so every field
    // keeps its value.
    const QJsonObject objSection = objJson.value(CONNECTION_SECTION).toObject();
    ReadColor(objSection, "ConstructionColor", m_objConstructionColor);
    ReadColor(objSection, "NormalColor", m_objNormalColor);
    ReadColor(objSection, "SelectedColor", m_objSelectedColor);
    ReadColor(objSection, "SelectedHaloColor", m_objSelectedHaloColor);
    ReadColor(objSection, "HoveredColor", m_objHoveredColor);
    ReadFloat(objSection, "LineWidth", m_fLineWidth);
    ReadFloat(objSection, "ConstructionLineWidth", m_fConstructionLineWidth);
    ReadFloat(objSection, "PointDiameter", m_fPointDiameter);
    const QJsonValue objFlag = objSection.value("UseDataDefinedColors");
    if (IsGiven(objFlag))
        m_bUseDataDefinedColors = readStyleFlag(objFlag);
}

QJsonObject ConnectionStyle::writeJson() const
{
    QJsonObject objSection;
    // QColor::name() gives #RRGGBB, so the alpha part of a colour is not written.
    objSection["ConstructionColor"] = m_objConstructionColor.name();
    objSection["NormalColor"] = m_objNormalColor.name();
    objSection["SelectedColor"] = m_objSelectedColor.name();
    objSection["SelectedHaloColor"] = m_objSelectedHaloColor.name();
    objSection["HoveredColor"] = m_objHoveredColor.name();
    objSection["LineWidth"] = double(m_fLineWidth);
    objSection["ConstructionLineWidth"] = double(m_fConstructionLineWidth);
    objSection["PointDiameter"] = double(m_fPointDiameter);
    objSection["UseDataDefinedColors"] = m_bUseDataDefinedColors;
    QJsonObject objJson;
    objJson[CONNECTION_SECTION] = objSection;
    return objJson;
}

void ConnectionStyle::applyJsonStyle(const QString &strJsonText)
{
    StyleSet::replaceConnection(ConnectionStyle(strJsonText));
}

QColor ConnectionStyle::colorForType(const QString &strTypeId)
{
    // The explicit seed 0 keeps the colour independent of the per-process seed that QHash uses for
    // its own tables.
    const quint32 nHash = qHash(strTypeId, 0u);
    std::mt19937 objTwister(nHash);
    // The low byte gives a hue of 0 to 255 on a circle of 0 to 359.
    const int nHue = int(objTwister() & 0xFFu);
    // Saturation lies between 120 and 248: a hash of 300 leaves 42 and gives 162.
    const int nSaturation = 120 + int(nHash % 129u);
    return QColor::fromHsl(nHue, nSaturation, 160, 255);
}

} // namespace QtNodes
