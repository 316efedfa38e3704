#pragma once

// The bound on a single value of a profile: a path, a name or a remark of
// megabytes is no project the program wrote, and taking it in would cost
// seconds and gigabytes in every place that copies, logs or shows it. The
// file's bytes are looked over before anything is parsed.

#include <QString>

#include <functional>

// The longest text a value of a profile may hold: bytes of UTF-8, with the
// character references of the file read. The writer keeps to it as well,
// so the program never writes a profile it would refuse.
constexpr qint64 MAX_PROFILE_VALUE_BYTES = 1024 * 1024;

struct PROFILE_OVERSIZE_S
{
    bool bFound = false;
    bool bStopped = false;      // a quit request ended the look before its end
    QString strElement;         // the element that holds the value
    QString strAttribute;       // the attribute; empty for the element's text
    qint64 nBytes = 0;          // the value's length
};

// The first attribute value (or text between tags, or CDATA section) of the
// document longer than nMaxBytes, each measured between the boundaries the
// parser keeps: an attribute value ends at its closing quote only, so a '<'
// inside one does not cut it short. The look goes from tag to tag with
// memchr; every few megabytes it asks for a quit request and tells fnPassed
// where it is: what lies before may leave memory (the look reads a long
// value's bytes once more at most).
PROFILE_OVERSIZE_S FindOversizedValue(const char *pData, qint64 nSize, qint64 nMaxBytes = MAX_PROFILE_VALUE_BYTES,
                                      const std::function<void(qint64)> &fnPassed = {});
