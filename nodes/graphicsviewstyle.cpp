/*
 * Holds the view's three colours and converts them to and from the "GraphicsViewStyle" section of
 * a style object. The constructor leaves the reading to the base class, and readJson and writeJson
 * use the same section and key names, so a change to one must be made in the other.
 */
#include "nodes/graphicsviewstyle.h"

#include "nodes/stylevalues.h"

namespace QtNodes {

namespace {

const char *const VIEW_SECTION = "GraphicsViewStyle";

} // namespace

GraphicsViewStyle::GraphicsViewStyle()
{
    readDefaultStyle();
}

void GraphicsViewStyle::readJson(const QJsonObject &objJson)
{
    const QJsonObject objSection = objJson.value(VIEW_SECTION).toObject();
    // All three colours are replaced by every read; nothing of an earlier style is kept for a key
    // that is absent.
    m_objBackgroundColor = readStyleColor(objSection.value("BackgroundColor"));
    m_objFineGridColor = readStyleColor(objSection.value("FineGridColor"));
    m_objCoarseGridColor = readStyleColor(objSection.value("CoarseGridColor"));
}

QJsonObject GraphicsViewStyle::writeJson() const
{
    QJsonObject objSection;
    // name() gives "#rrggbb", so the alpha part of a colour is not written.
    objSection["BackgroundColor"] = m_objBackgroundColor.name();
    objSection["FineGridColor"] = m_objFineGridColor.name();
    objSection["CoarseGridColor"] = m_objCoarseGridColor.name();
    QJsonObject objJson;
    objJson[VIEW_SECTION] = objSection;
    return objJson;
}

} // namespace QtNodes
