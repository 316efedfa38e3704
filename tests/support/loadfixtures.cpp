/*
 * Generates flow and profile texts of a chosen size in memory, and measures a process's peak
 * memory and a file's hash. The two profile functions share one XML frame and differ in the flow
 * path and channel list they put into it.
 */
#include "support/loadfixtures.h"

#include <QCryptographicHash>
#include <QFile>

QByteArray BigFlowText(int nNodes)
{
    QByteArray objText;
    objText.reserve(nNodes * 160);
    objText += "{\"nodes\":[";
    for (int i = 0; i < nNodes; ++i) {
        // Even nodes are sources and odd ones additions, a hundred to a row: node 101 is an
        // addition at x 160 * 1 = 160, y 120 * 1 = 120.
        objText += (i ? ",{\"id\":" : "{\"id\":") + QByteArray::number(i) + ",\"internal-data\":{\"model-name\":\""
                 + (i % 2 ? "Addition" : "NumberSource") + "\"},\"position\":{\"x\":"
                 + QByteArray::number(160 * (i % 100)) + ",\"y\":" + QByteArray::number(120 * (i / 100)) + "}}";
    }
    objText += "],\"connections\":[";
    // Joins node i - 1 to each odd node i. With five nodes the pairs are 0-1 and 2-3, and node 4
    // stays unconnected.
    for (int i = 1; i < nNodes; i += 2) {
        objText += (i > 1 ? ",{\"outNodeId\":" : "{\"outNodeId\":") + QByteArray::number(i - 1)
                 + ",\"outPortIndex\":0,\"intNodeId\":" + QByteArray::number(i) + ",\"inPortIndex\":0}";
    }
    return objText + "]}\n";
}

namespace {

QByteArray Profile(const QByteArray &objFlowPath, const QByteArray &objChannels)
{
    return "<?xml version=\"1.0\"?>\n<Korvant fwpath=\"" + objFlowPath + "\">\n\t<PORT_LIST>" + objChannels
         + "</PORT_LIST>\n\t<MQTT />\n\t<CURVE />\n\t<HISDATA />\n\t<ALARM_LIST>\n\t\t<TYPELIST />\n\t</ALARM_LIST>\n"
           "\t<SYS_DATA />\n\t<DEVICE_LIST />\n</Korvant>\n";
}

} // namespace

QByteArray ProfileWithFlow(const QString &strFlowPath)
{
    // Escaped because the path lands inside a quoted XML attribute, where a quote or an ampersand
    // would break the file.
    return Profile(strFlowPath.toHtmlEscaped().toUtf8(), QByteArray());
}

QByteArray ProfileWithLongValue(const QByteArray &objAttribute, qint64 nBytes)
{
    const QByteArray objValue(int(nBytes), 'a');
    // The "/tmp/" in front comes on top of nBytes. Any other attribute name is written into the
    // NET element as given, unescaped.
    if (objAttribute == "fwpath")
        return Profile("/tmp/" + objValue, QByteArray());
    return Profile(QByteArray(), "\n\t\t<NET Name=\"NET1\" LinkMode=\"1\" TransMode=\"2\" LocalPortID=\"1\" " + objAttribute
                                     + "=\"" + objValue + "\" />\n\t");
}

double PeakResidentMiB(qint64 nPid)
{
    QFile objStatus(QString("/proc/%1/status").arg(nPid));
    if (!objStatus.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &objLine : objStatus.readAll().split('\n')) {
        if (objLine.startsWith("VmHWM:"))
            return objLine.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0.0;
}

QByteArray FileHash(const QString &strPath)
{
    QFile objFile(strPath);
    QCryptographicHash objHash(QCryptographicHash::Sha1);
    // An empty file still has a hash of 20 bytes, so an empty result means failure alone.
    if (!objFile.open(QIODevice::ReadOnly) || !objHash.addData(&objFile))
        return QByteArray();
    return objHash.result();
}
