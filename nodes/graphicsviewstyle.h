#pragma once

// Background and grid colours of the editor's view ("GraphicsViewStyle").

#include "nodes/style.h"

#include <QColor>

namespace QtNodes {

class GraphicsViewStyle : public Style
{
public:
    // Read from the style file (or its built-in copy).
    GraphicsViewStyle();

    // Every key is read: an absent colour is invalid.
    void readJson(const QJsonObject &objJson) override;
    QJsonObject writeJson() const override;

    QColor backgroundColor() const { return m_objBackgroundColor; }
    QColor fineGridColor() const { return m_objFineGridColor; }
    QColor coarseGridColor() const { return m_objCoarseGridColor; }

private:
    QColor m_objBackgroundColor;
    QColor m_objFineGridColor;
    QColor m_objCoarseGridColor;
};

} // namespace QtNodes
