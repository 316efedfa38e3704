#pragma once

// Per-user protection of secrets kept in files (MQTT passwords, channel
// session keys), in place of an operating-system data protection service.
//
// A secret is sealed with AES-256-GCM under a random 256-bit key that is
// created on first use in a file only the user can read
// ($XDG_CONFIG_HOME/korvant/secret.key, else ~/.config/korvant/secret.key).
// Every call draws a fresh nonce, so sealing the same secret twice gives two
// different blobs. A blob sealed under another key (another user, another
// computer) or altered in any byte does not open.
//
// Thread-safe. Secrets and keys are never logged.

#include <QByteArray>
#include <QString>

// The sealed form of the bytes; empty when no key can be had (the key file
// cannot be read or created), in which case nothing must be stored.
QByteArray ProtectSecret(const QByteArray &baPlain);

// Opens a blob made by ProtectSecret. False, with baPlain emptied, when it
// is not such a blob or was sealed under another key.
bool UnprotectSecret(const QByteArray &baBlob, QByteArray &baPlain);

// Path of the current user's key file (which may not exist yet).
QString SecretKeyFilePath();
