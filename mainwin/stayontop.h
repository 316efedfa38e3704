#pragma once

// Keeping a window above the others, shared by the main window and its tool
// windows.

class QWidget;

// Sets or clears the stay-on-top hint of the widget. A child keeps the hint
// for the time it becomes a window of its own; a visible window is shown
// again, as changing the flags of a window hides it.
void SetWidgetStayOnTop(QWidget *pWidget, bool bOn);
