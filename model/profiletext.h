#pragma once

// What the byte-level readers of a profile share with its XML reader and writer.

// The root element of profile and device template files.
constexpr char PROFILE_ROOT_NAME[] = "Korvant";

// XML's white space between names and attributes.
inline bool IsXmlBlank(char cChar)
{
    return cChar == ' ' || cChar == '\t' || cChar == '\r' || cChar == '\n';
}
