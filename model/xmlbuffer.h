#pragma once

// An output sink for the XML writer that collects the written document in
// memory, for comparing a profile with its file and for template bytes.

#include <QByteArray>

#include <pugixml.hpp>

class CXMLBuffer : public pugi::xml_writer
{
public:
    ~CXMLBuffer() override;

    void write(const void *pData, size_t nSize) override;

    const QByteArray &Data() const { return m_baData; }
    QByteArray TakeData();

private:
    QByteArray m_baData;
};
