#pragma once

// The one look of the text labels inside flow nodes: white text on the node
// body, margin 3, centred.

class QLabel;

void ApplyFlowTextLook(QLabel *pLabel);
