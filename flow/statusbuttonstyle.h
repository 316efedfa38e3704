#pragma once

// The three looks of a status push button on a node: the outcome of the
// last action shown by the background alone.

#include <QString>

enum STATUS_BUTTON_LOOK_EN {
    STATUS_BUTTON_NORMAL = 0, // grey: idle or busy
    STATUS_BUTTON_SUCCESS,    // green
    STATUS_BUTTON_ERROR,      // red
};

// The style sheet of that look: white 1-pixel border, 4-pixel corners,
// white text.
QString StatusButtonStyle(STATUS_BUTTON_LOOK_EN enLook);
