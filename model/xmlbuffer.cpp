/*
 * Appends each chunk the XML writer delivers; TakeData hands over the bytes and leaves the buffer
 * empty.
 */
#include "model/xmlbuffer.h"

#include <utility>

CXMLBuffer::~CXMLBuffer() = default;

void CXMLBuffer::write(const void *pData, size_t nSize)
{
    m_baData.append(static_cast<const char *>(pData), int(nSize));
}

QByteArray CXMLBuffer::TakeData()
{
    return std::exchange(m_baData, QByteArray());
}
