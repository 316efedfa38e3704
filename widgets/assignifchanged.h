#pragma once

// The setter rule of the painted widgets: store a property and report
// whether it changed, so the widget repaints only for a real change.

template <typename T>
bool AssignIfChanged(T &objMember, const T &objValue)
{
    if (objMember == objValue)
        return false;
    objMember = objValue;
    return true;
}
