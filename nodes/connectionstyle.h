#pragma once

// Colours and widths of connections ("ConnectionStyle"). Unlike the other
// two styles a key that is absent or null keeps the value read before, so a
// text can refine the file key by key.

#include "nodes/style.h"

#include <QColor>

namespace QtNodes {

class ConnectionStyle : public Style
{
public:
    // Read from the style file (or its built-in copy).
    ConnectionStyle();
    // The file first, then the text over it.
    explicit ConnectionStyle(const QString &strJsonText);

    void readJson(const QJsonObject &objJson) override;
    QJsonObject writeJson() const override;

    // Builds a style from the file and the text and makes it the one all
    // connections use.
    static void applyJsonStyle(const QString &strJsonText);
    // A colour per data type, the same for the same type id on every call.
    static QColor colorForType(const QString &strTypeId);

    QColor constructionColor() const { return m_objConstructionColor; }
    QColor normalColor() const { return m_objNormalColor; }
    QColor selectedColor() const { return m_objSelectedColor; }
    QColor selectedHaloColor() const { return m_objSelectedHaloColor; }
    QColor hoveredColor() const { return m_objHoveredColor; }
    float lineWidth() const { return m_fLineWidth; }
    float constructionLineWidth() const { return m_fConstructionLineWidth; }
    float pointDiameter() const { return m_fPointDiameter; }
    bool useDataDefinedColors() const { return m_bUseDataDefinedColors; }

private:
    QColor m_objConstructionColor;
    QColor m_objNormalColor;
    QColor m_objSelectedColor;
    QColor m_objSelectedHaloColor;
    QColor m_objHoveredColor;
    float m_fLineWidth = 0.0f;
    float m_fConstructionLineWidth = 0.0f;
    float m_fPointDiameter = 0.0f;
    bool m_bUseDataDefinedColors = false;
};

} // namespace QtNodes
