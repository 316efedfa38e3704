#pragma once

// Changes a test makes to the text of a profile (the demo's, as a rule)
// before the program reads it: a whole element replaced, or the flow file
// the profile names. Each says whether the profile was as expected.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

namespace profileedit {

// Replaces the first element <strTag ...>...</strTag> (or <strTag ... />)
// with objWith; false when there is none.
inline bool ReplaceElement(QByteArray &objXml, const QByteArray &objTag, const QByteArray &objWith)
{
    const int nStart = objXml.indexOf("<" + objTag + " ") >= 0 ? objXml.indexOf("<" + objTag + " ")
                                                              : objXml.indexOf("<" + objTag + ">");
    if (nStart < 0)
        return false;
    const int nOpenEnd = objXml.indexOf('>', nStart);
    if (nOpenEnd < 0)
        return false;
    int nEnd = nOpenEnd + 1;
    if (objXml.at(nOpenEnd - 1) != '/') {
        const QByteArray objClose = "</" + objTag + ">";
        const int nClose = objXml.indexOf(objClose, nOpenEnd);
        if (nClose < 0)
            return false;
        nEnd = nClose + objClose.size();
    }
    objXml.replace(nStart, nEnd - nStart, objWith);
    return true;
}

// Names strFlow as the profile's flow file (empty: none); false when the
// profile has no flow path attribute.
inline bool SetFlowPath(QByteArray &objXml, const QString &strFlow)
{
    const QRegularExpression objPath(QStringLiteral("fwpath=\"[^\"]*\""));
    QString strXml = QString::fromUtf8(objXml);
    if (!strXml.contains(objPath))
        return false;
    strXml.replace(objPath, QStringLiteral("fwpath=\"%1\"").arg(strFlow.toHtmlEscaped()));
    objXml = strXml.toUtf8();
    return true;
}

// Appends objElement, indented as a child, before the closing tag of the
// profile's one list element strList (PORT_LIST, DEVICE_LIST); false when
// there is not exactly one.
inline bool AppendToList(QByteArray &objXml, const QByteArray &objList, const QByteArray &objElement)
{
    const QByteArray objClose = "\t</" + objList + ">";
    if (objXml.count(objClose) != 1)
        return false;
    objXml.replace(objClose, "\t\t" + objElement + "\n" + objClose);
    return true;
}

// A data point as the profile holds it: a holding register with a fixed
// value, read by masters.
inline QByteArray HoldingPoint(int nDataID, const QString &strName)
{
    return QString(R"(<DATA ID="%1" Name="%2" BLOCK="2" PrtcTYPE="1" PointNum="0" Unit="" ShowType="2" Addr="%3" Gain="1" Offset="0" Size="1" BitOffset="0" BitNum="16" Range="--" CmdValue="--" Color="" ByteOder="0" WordOder="0" IntervalTime="0" IsBRead="1">
					<TIMEOUT Time="2000" ResendCount="0" />
					<VALUE Stategy="0" TimeBngrWay="0" Coef_a="1" Coef_b="0" Coef_c="0" Coef_d="0" Coef_e="0" ResetStep="0" XInvl="500" MaxRadom="0" MinRadom="0" MaxValue="0" MinValue="0" datarry="" BindDeviceID="0" BindDataID="0" />
					<ENUMS />
					<GROUPS />
				</DATA>)")
        .arg(nDataID)
        .arg(strName.toHtmlEscaped())
        .arg(nDataID - 1)
        .toUtf8();
}

// A device of the type (1 master, 2 slave, 4 host) on the channel (none for
// a host) with one point, appended to the device list.
inline bool AddDevice(QByteArray &objXml, int nDeviceID, int nType, const QString &strName, const QString &strChannel,
                      const QString &strPoint)
{
    return AppendToList(objXml, "DEVICE_LIST",
                        QString(R"(<DEVICE ID="%1" Name="%2" DeviceType="%3" BindMode="0" BindDeviceID="0" Addr="1" mr_reg="125" mr_bit="2000" p_invl="0" btime="0" AddrUIMode="0" CRCByteOder="1" BlockBitOder="0" AddrOffset="0" PackWay="1" BitGap="0" RegGap="5" OneReg10="0" OneCoil0F="0" BCast1="0" BCast2="0" IsBCDevice="0" BathReadMode="0" cGp="">
			<PORTS>%4</PORTS>
			<GROUPS />
			<SELF_LIST />
			<DATA_LIST>
				%5
			</DATA_LIST>
		</DEVICE>)")
                            .arg(nDeviceID)
                            .arg(strName.toHtmlEscaped())
                            .arg(nType)
                            .arg(strChannel.isEmpty() ? QString() : QString(R"(<port Name="%1" />)").arg(strChannel))
                            .arg(QString::fromUtf8(HoldingPoint(1, strPoint)))
                            .toUtf8());
}

// A TCP server channel on 127.0.0.1 at the port, appended to the channel list.
inline bool AddServerChannel(QByteArray &objXml, const QString &strChannel, quint16 nPort)
{
    return AppendToList(objXml, "PORT_LIST",
                        QString(R"(<NET cip="--" Name="%1" Remarks="Held port" DesIP="127.0.0.1" LocalPortID="%2" LocalIP="127.0.0.1" SessionKeyp="" DesPortID="502" LinkMode="1" LinkResetTime="0" LinkHoldTime="6000" TransMode="2" CharType="0" MaxAsynNum="15" mintv="5" />)")
                            .arg(strChannel)
                            .arg(nPort)
                            .toUtf8());
}

} // namespace profileedit
