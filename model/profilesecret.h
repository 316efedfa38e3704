#pragma once

// Secrets in profile attributes (MQTT passwords, channel session keys): the
// attribute holds the Base64 text of the secret's UTF-8 bytes sealed with the
// user's protection key; the secret itself is never written.
//
// Sealing gives a new text on every call, so a record keeps the sealed text
// it was read with or last written as, and the writer reuses it while it
// still opens to the record's current secret. That keeps the file of an
// unchanged project byte for byte the same.

#include <QString>

// The text to write for strPlain (never empty for a non-empty secret that
// could be sealed). strKept is reused when it opens to strPlain, else
// replaced by a fresh sealing. An empty secret, or one that cannot be sealed
// (no key file), gives the empty text and clears strKept.
QString KeepProtectedText(const QString &strPlain, QString &strKept);

// Opens a sealed attribute text. False, with strPlain emptied, when it is not
// Base64 of a blob that opens under the user's key.
bool UnprotectText(const QString &strProtected, QString &strPlain);

// Overwrites the characters of a secret held in memory, then empties it.
void CleanseText(QString &strSecret);
