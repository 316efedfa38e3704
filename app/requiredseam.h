#pragma once

// The seams through which a lower library reaches a higher one and which
// the program's composition root must fill: a selector, picker, opener or
// editor left empty there leaves a control dead in the running program.
// Each such seam declares one CRequiredSeam beside its setter (an inline
// variable in its header, so every library that uses the seam registers
// it); the wiring test asks after the program's wiring which are empty.
// Seams with a real default (the prompt responder, the desktop opener, the
// clocks, the alarm sound sink, the port link) do not register.

#include <QStringList>

class CRequiredSeam
{
public:
    using InstalledTest = bool (*)();

    // Registers the seam under its name; fnInstalled tells whether it is filled.
    CRequiredSeam(const char *pName, InstalledTest fnInstalled);

    CRequiredSeam(const CRequiredSeam &) = delete;
    CRequiredSeam &operator=(const CRequiredSeam &) = delete;
};

// The names of every registered seam, in registration order.
QStringList RequiredSeamNames();
// The names of the registered seams that are empty now.
QStringList MissingRequiredSeams();
