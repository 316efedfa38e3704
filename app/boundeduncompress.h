#pragma once

// Expansion of compressed data that comes from outside (a server's reply, a
// broker's message) with a hard bound on what it may grow to.

#include <QByteArray>

// qCompress-compatible data (a 4-byte big-endian size, then a zlib stream)
// inflated as a stream: the output stops one byte past nMaxBytes whatever
// the stated size claims, so a small message cannot make a big allocation.
// False for data that is not such a stream, states more than nMaxBytes or
// would expand beyond it; *pbOverBound then tells the last two apart.
bool BoundedUncompress(const QByteArray &baData, QByteArray &baOut, qint64 nMaxBytes, bool *pbOverBound = nullptr);
