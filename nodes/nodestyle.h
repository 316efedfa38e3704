#pragma once

// Colours and sizes of node bodies, ports and captions ("NodeStyle").

#include "nodes/style.h"

#include <QColor>

namespace QtNodes {

class NodeStyle : public Style
{
public:
    // Read from the style file (or its built-in copy).
    NodeStyle();
    // Read from the object alone: how the painter rebuilds a node's style.
    explicit NodeStyle(const QJsonObject &objJson);

    // Every key is read: an absent colour is invalid, an absent number 0.
    void readJson(const QJsonObject &objJson) override;
    QJsonObject writeJson() const override;

    QColor normalBoundaryColor() const { return m_objNormalBoundaryColor; }
    QColor selectedBoundaryColor() const { return m_objSelectedBoundaryColor; }
    QColor gradientColor0() const { return m_objGradientColor0; }
    QColor gradientColor1() const { return m_objGradientColor1; }
    QColor gradientColor2() const { return m_objGradientColor2; }
    QColor gradientColor3() const { return m_objGradientColor3; }
    QColor shadowColor() const { return m_objShadowColor; }
    QColor fontColor() const { return m_objFontColor; }
    QColor fontColorFaded() const { return m_objFontColorFaded; }
    QColor connectionPointColor() const { return m_objConnectionPointColor; }
    QColor filledConnectionPointColor() const { return m_objFilledConnectionPointColor; }
    QColor warningColor() const { return m_objWarningColor; }
    QColor errorColor() const { return m_objErrorColor; }
    float penWidth() const { return m_fPenWidth; }
    float hoveredPenWidth() const { return m_fHoveredPenWidth; }
    float connectionPointDiameter() const { return m_fConnectionPointDiameter; }
    float opacity() const { return m_fOpacity; }

private:
    QColor m_objNormalBoundaryColor;
    QColor m_objSelectedBoundaryColor;
    QColor m_objGradientColor0;
    QColor m_objGradientColor1;
    QColor m_objGradientColor2;
    QColor m_objGradientColor3;
    QColor m_objShadowColor;
    QColor m_objFontColor;
    QColor m_objFontColorFaded;
    QColor m_objConnectionPointColor;
    QColor m_objFilledConnectionPointColor;
    QColor m_objWarningColor;
    QColor m_objErrorColor;
    float m_fPenWidth = 0.0f;
    float m_fHoveredPenWidth = 0.0f;
    float m_fConnectionPointDiameter = 0.0f;
    float m_fOpacity = 0.0f;
};

} // namespace QtNodes
