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

} // namespace profileedit
