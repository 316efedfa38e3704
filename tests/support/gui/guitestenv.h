#pragma once

// What a window test needs before its first widget: the program's own font
// set-up and style sheet, so sizes and screenshots match the real program.
void InitGuiTestLook();
