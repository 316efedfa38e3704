/*
 * Converts the node style between its fields and a JSON object whose values sit under one section
 * key. Both constructors end in readJson, one by way of the default style content and the other
 * directly. writeJson uses the same section and key names, so a key changed in one method must be
 * changed in the other as well.
 */
#include "nodes/nodestyle.h"

#include "nodes/stylevalues.h"

namespace QtNodes {

namespace {

const char *const NODE_SECTION = "NodeStyle";

} // namespace

NodeStyle::NodeStyle()
{
    // Reaches readJson through the base class. The virtual call resolves to this class because its
    // constructor body is already running and the fields are initialised; from the base
    // constructor it would not.
    readDefaultStyle();
}

NodeStyle::NodeStyle(const QJsonObject &objJson)
{
    readJson(objJson);
}

void NodeStyle::readJson(const QJsonObject &objJson)
{
    // A missing section, or one that is not an object, gives an empty object here, so all the
    // lookups below find nothing. Reading replaces the whole style and does not merge: a partial
    // object does not keep earlier values for the keys it lacks.
    const QJsonObject objSection = objJson.value(NODE_SECTION).toObject();
    m_objNormalBoundaryColor = readStyleColor(objSection.value("NormalBoundaryColor"));
    m_objSelectedBoundaryColor = readStyleColor(objSection.value("SelectedBoundaryColor"));
    m_objGradientColor0 = readStyleColor(objSection.value("GradientColor0"));
    m_objGradientColor1 = readStyleColor(objSection.value("GradientColor1"));
    m_objGradientColor2 = readStyleColor(objSection.value("GradientColor2"));
    m_objGradientColor3 = readStyleColor(objSection.value("GradientColor3"));
    m_objShadowColor = readStyleColor(objSection.value("ShadowColor"));
    m_objFontColor = readStyleColor(objSection.value("FontColor"));
    m_objFontColorFaded = readStyleColor(objSection.value("FontColorFaded"));
    m_objConnectionPointColor = readStyleColor(objSection.value("ConnectionPointColor"));
    m_objFilledConnectionPointColor = readStyleColor(objSection.value("FilledConnectionPointColor"));
    m_objWarningColor = readStyleColor(objSection.value("WarningColor"));
    m_objErrorColor = readStyleColor(objSection.value("ErrorColor"));
    m_fPenWidth = readStyleFloat(objSection.value("PenWidth"));
    m_fHoveredPenWidth = readStyleFloat(objSection.value("HoveredPenWidth"));
    m_fConnectionPointDiameter = readStyleFloat(objSection.value("ConnectionPointDiameter"));
    m_fOpacity = readStyleFloat(objSection.value("Opacity"));
}

QJsonObject NodeStyle::writeJson() const
{
    QJsonObject objSection;
    // Colours are written as "#rrggbb" text; pure red, for example, becomes "#ff0000".
    objSection["NormalBoundaryColor"] = m_objNormalBoundaryColor.name();
    objSection["SelectedBoundaryColor"] = m_objSelectedBoundaryColor.name();
    objSection["GradientColor0"] = m_objGradientColor0.name();
    objSection["GradientColor1"] = m_objGradientColor1.name();
    objSection["GradientColor2"] = m_objGradientColor2.name();
    objSection["GradientColor3"] = m_objGradientColor3.name();
    objSection["ShadowColor"] = m_objShadowColor.name();
    objSection["FontColor"] = m_objFontColor.name();
    objSection["FontColorFaded"] = m_objFontColorFaded.name();
    objSection["ConnectionPointColor"] = m_objConnectionPointColor.name();
    objSection["FilledConnectionPointColor"] = m_objFilledConnectionPointColor.name();
    objSection["WarningColor"] = m_objWarningColor.name();
    objSection["ErrorColor"] = m_objErrorColor.name();
    // JSON numbers are doubles, which hold every float exactly; 0.8f is therefore written as about
    // 0.800000012, not as 0.8.
    objSection["PenWidth"] = double(m_fPenWidth);
    objSection["HoveredPenWidth"] = double(m_fHoveredPenWidth);
    objSection["ConnectionPointDiameter"] = double(m_fConnectionPointDiameter);
    objSection["Opacity"] = double(m_fOpacity);
    QJsonObject objJson;
    // The section is wrapped under its key again, because readJson looks for it there and not at
    // the top level.
    objJson[NODE_SECTION] = objSection;
    return objJson;
}

} // namespace QtNodes
