#include "model/xmlattrtable.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace xmlattr {

void SetText(pugi::xml_attribute objAttr, const QString &strText)
{
    objAttr.set_value(strText.toUtf8().constData());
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
    return QString::fromUtf8(objAttr.value());
}

double Double(const pugi::xml_attribute &objAttr)
{
    // strtod semantics (leading blanks, hex, inf and nan accepted; no number
    // gives 0), parsed in the C locale.
    static const locale_t s_objCLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(objAttr.value(), nullptr, s_objCLocale);
}

} // namespace xmlattr
