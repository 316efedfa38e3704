#pragma once

// The one look of the text labels inside flow nodes: no background, margin
// 3, centred, in the node style's font colour so the text reads on whatever
// body colour the style file gives (white when the style names none).

class QLabel;

class QString;

void ApplyFlowTextLook(QLabel *pLabel);

// The node style's font colour as a style-sheet colour ("white" when none).
QString FlowTextColor();
