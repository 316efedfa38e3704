#include "model/xmlattrtable.h"

#include "model/profilevaluebound.h"

#include <QDebug>

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace xmlattr {

namespace {

thread_local int t_nDroppedChars = 0;
thread_local bool t_bOversizedText = false;

bool IsAllowedControl(char16_t cChar)
{
    return cChar == u'\t' || cChar == u'\n' || cChar == u'\r';
}

} // namespace

QString XmlAllowedText(const QString &strText, int &nDropped)
{
    nDropped = 0;
    const int nSize = strText.size();
    const QChar *pChars = strText.constData();
    // Most texts hold nothing to drop: only then is a copy made.
    int nFirst = 0;
    for (; nFirst < nSize; ++nFirst) {
        const char16_t cChar = pChars[nFirst].unicode();
        if ((cChar < 0x20 && !IsAllowedControl(cChar)) || cChar >= 0xD800)
            break;
    }
    if (nFirst == nSize)
        return strText;

    QString strKept;
    strKept.reserve(nSize);
    strKept.append(pChars, nFirst);
    for (int i = nFirst; i < nSize; ++i) {
        const char16_t cChar = pChars[i].unicode();
        if (cChar < 0x20) {
            if (IsAllowedControl(cChar))
                strKept.append(pChars[i]);
            else
                ++nDropped;
        } else if (QChar::isHighSurrogate(cChar)) {
            if (i + 1 < nSize && QChar::isLowSurrogate(pChars[i + 1].unicode())) {
                strKept.append(pChars[i]);
                strKept.append(pChars[++i]);
            } else {
                ++nDropped;
            }
        } else if (QChar::isLowSurrogate(cChar) || cChar == 0xFFFE || cChar == 0xFFFF) {
            ++nDropped;
        } else {
            strKept.append(pChars[i]);
        }
    }
    return strKept;
}

int TakeDroppedCharCount()
{
    const int nCount = t_nDroppedChars;
    t_nDroppedChars = 0;
    return nCount;
}

void ReportDroppedChars()
{
    if (const int nDropped = TakeDroppedCharCount())
        qDebug() << "Characters Not Allowed In XML Dropped:" << nDropped;
}

void SetText(pugi::xml_attribute objAttr, const QString &strText)
{
    int nDropped = 0;
    const QString strAllowed = XmlAllowedText(strText, nDropped);
    t_nDroppedChars += nDropped;
    const QByteArray baText = strAllowed.toUtf8();
    if (baText.size() > MAX_PROFILE_VALUE_BYTES)
        t_bOversizedText = true;
    objAttr.set_value(baText.constData());
}

bool TakeOversizedText()
{
    const bool bOversized = t_bOversizedText;
    t_bOversizedText = false;
    return bOversized;
}

void SetDouble(pugi::xml_attribute objAttr, double fValue)
{
    // "%.17g" in the C locale, whatever the process locale is.
    char arrText[40];
    const auto stResult = std::to_chars(arrText, arrText + sizeof(arrText) - 1, fValue,
                                        std::chars_format::general, 17);
    *stResult.ptr = '\0';
    objAttr.set_value(arrText);
}

QString Text(const pugi::xml_attribute &objAttr)
{
    // Short texts repeat from element to element ("--", "0", ""): the recent
    // ones are kept and shared, so a large profile does not make (and hold)
    // a string of its own for each of them.
    constexpr size_t SHORT_TEXT = 8;
    constexpr int KEPT_TEXTS = 16;
    struct KEPT_TEXT_S
    {
        char szText[SHORT_TEXT] = {};
        QString strText;
        bool bUsed = false;
    };
    thread_local KEPT_TEXT_S s_arrKept[KEPT_TEXTS];
    thread_local int s_nNextKept = 0;

    const char *szValue = objAttr.value();
    const size_t nLength = std::strlen(szValue);
    if (nLength >= SHORT_TEXT)
        return QString::fromUtf8(szValue, int(nLength));
    for (const KEPT_TEXT_S &stKept : s_arrKept) {
        if (stKept.bUsed && std::memcmp(stKept.szText, szValue, nLength + 1) == 0)
            return stKept.strText;
    }
    KEPT_TEXT_S &stKept = s_arrKept[s_nNextKept];
    s_nNextKept = (s_nNextKept + 1) % KEPT_TEXTS;
    std::memcpy(stKept.szText, szValue, nLength + 1);
    stKept.strText = QString::fromUtf8(szValue, int(nLength));
    stKept.bUsed = true;
    return stKept.strText;
}

QStringList TextList(const pugi::xml_attribute &objAttr)
{
    // The same list as the last one read on this thread is shared with it.
    thread_local QString s_strLast;
    thread_local QStringList s_lstLast;
    const QString strText = Text(objAttr);
    if (s_lstLast.isEmpty() || strText != s_strLast) {
        s_strLast = strText;
        s_lstLast = strText.split(QLatin1Char(' '));
    }
    return s_lstLast;
}

double Double(const pugi::xml_attribute &objAttr)
{
    // strtod semantics (leading blanks, hex, inf and nan accepted; no number
    // gives 0), parsed in the C locale.
    static const locale_t s_objCLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(objAttr.value(), nullptr, s_objCLocale);
}

} // namespace xmlattr
