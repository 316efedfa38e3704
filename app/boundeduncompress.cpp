#include "app/boundeduncompress.h"

#include <QtEndian>

#include <zlib.h>

namespace {

constexpr qint64 FIRST_STEP_BYTES = 64 * 1024;

bool OverBound(bool *pbOverBound)
{
    if (pbOverBound)
        *pbOverBound = true;
    return false;
}

} // namespace

bool BoundedUncompress(const QByteArray &baData, QByteArray &baOut, qint64 nMaxBytes, bool *pbOverBound)
{
    baOut.clear();
    if (pbOverBound)
        *pbOverBound = false;
    if (baData.size() < 4)
        return false;
    const quint32 nStated = qFromBigEndian<quint32>(baData.constData());
    if (nStated > quint64(nMaxBytes))
        return OverBound(pbOverBound);
    // qCompress writes an empty payload as its size alone.
    if (baData.size() == 4)
        return nStated == 0;

    z_stream stZ{};
    if (inflateInit(&stZ) != Z_OK)
        return false;
    stZ.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(baData.constData() + 4));
    stZ.avail_in = uInt(baData.size() - 4);

    // Grows in steps as output arrives, so a false size claim costs nothing.
    // Room for one byte past the bound: a stream of exactly nMaxBytes still
    // gets its end (the checksum) read, one that goes on is caught.
    const qint64 nRoom = nMaxBytes + 1;
    QByteArray baBuf;
    int nRes = Z_OK;
    while (nRes == Z_OK && baBuf.size() < nRoom) {
        const qint64 nGrow = qMin<qint64>(qMax<qint64>(baBuf.size(), FIRST_STEP_BYTES), nRoom - baBuf.size());
        const int nOld = baBuf.size();
        baBuf.resize(int(nOld + nGrow));
        stZ.next_out = reinterpret_cast<Bytef *>(baBuf.data() + nOld);
        stZ.avail_out = uInt(nGrow);
        nRes = inflate(&stZ, Z_NO_FLUSH);
        baBuf.resize(int(nOld + nGrow - stZ.avail_out));
        if (nRes == Z_BUF_ERROR && stZ.avail_out != 0)
            break; // input ended before the stream did
        if (nRes == Z_BUF_ERROR)
            nRes = Z_OK;
    }
    inflateEnd(&stZ);
    if (baBuf.size() > nMaxBytes)
        return OverBound(pbOverBound);
    if (nRes != Z_STREAM_END)
        return false;
    baOut = baBuf;
    return true;
}
