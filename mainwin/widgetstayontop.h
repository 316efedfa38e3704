#pragma once

class QWidget;

// Sets or clears the stay-on-top flag of a widget. A visible window of its
// own is shown again so the window system takes the new flag; a child
// widget keeps the flag for when it is popped out.
void SetWidgetStayOnTop(QWidget *pWidget, bool bOn);
