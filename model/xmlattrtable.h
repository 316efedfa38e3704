#pragma once

// Attribute tables of the profile elements: one row per attribute, in
// writing order, naming the record field it carries. The same table writes
// an element and reads it back, so the two can never drift apart.
//
// Value forms: texts as UTF-8; unsigned and signed numbers in decimal; doubles
// with 17 significant digits; flags as "true" / "false"; text lists joined
// with one space. Reading starts from a record that already holds the
// element's defaults: an absent attribute leaves its field alone, a present
// one is parsed the way the XML library's typed getters do it (decimal or
// "0x" hex, leading blanks skipped, a negative unsigned reads 0, an overflow
// the largest value, no number at all reads 0), cut to the field's width and
// then clamped when the row names a range.
//
// Doubles are written and parsed without the C locale of the process: Qt
// selects the user's locale at start-up, and a decimal comma there would
// otherwise break every fractional value of a profile.

#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <variant>

namespace xmlattr {

// Number and text forms shared with code that writes single attributes.
// Texts are written without the characters XML 1.0 does not allow (control
// characters other than tab, line feed and carriage return, U+FFFE, U+FFFF
// and unpaired surrogates): no reader would take the file otherwise.
void SetText(pugi::xml_attribute objAttr, const QString &strText);
// strText without those characters; nDropped counts what was left out.
QString XmlAllowedText(const QString &strText, int &nDropped);
// The characters SetText left out on this thread since the last call, so a
// writer can report them once per document.
int TakeDroppedCharCount();
// Logs one line when characters were left out since the last call.
void ReportDroppedChars();
// Whether SetText was given a text longer than a profile value may hold
// (MAX_PROFILE_VALUE_BYTES) on this thread since the last call.
bool TakeOversizedText();
void SetDouble(pugi::xml_attribute objAttr, double fValue);
QString Text(const pugi::xml_attribute &objAttr);
// The text split at every single blank, empty parts kept.
QStringList TextList(const pugi::xml_attribute &objAttr);
double Double(const pugi::xml_attribute &objAttr);

template <typename R>
using Field = std::variant<QString R::*, QStringList R::*, quint16 R::*, quint32 R::*,
                           qint16 R::*, qint32 R::*, double R::*, bool R::*>;

template <typename R>
struct ATTR_ROW_S
{
    const char *szName;
    Field<R> pField;
    quint32 nMin = 0;            // clamp range of unsigned fields; none when nMax is 0
    quint32 nMax = 0;
    bool bReadUnsigned = false;  // a signed field that older files hold unsigned
    bool bOmitZero = false;      // a value newer than the format: written only when set (not 0, not empty)
};

template <typename R, size_t N>
void WriteAttrs(pugi::xml_node objNode, const ATTR_ROW_S<R> (&arrRows)[N], const R &stRec)
{
    for (const ATTR_ROW_S<R> &stRow : arrRows) {
        std::visit([&](auto pField) {
            using T = std::decay_t<decltype(stRec.*pField)>;
            const T &value = stRec.*pField;
            // Files of every earlier version stay byte for byte as they
            // were while the newer value keeps its default.
            if constexpr (std::is_arithmetic_v<T>) {
                if (stRow.bOmitZero && value == T(0))
                    return;
            } else if constexpr (std::is_same_v<T, QString>) {
                if (stRow.bOmitZero && value.isEmpty())
                    return;
            }
            pugi::xml_attribute objAttr = objNode.append_attribute(stRow.szName);
            if constexpr (std::is_same_v<T, QString>)
                SetText(objAttr, value);
            else if constexpr (std::is_same_v<T, QStringList>)
                SetText(objAttr, value.join(QLatin1Char(' ')));
            else if constexpr (std::is_same_v<T, double>)
                SetDouble(objAttr, value);
            else if constexpr (std::is_same_v<T, bool>)
                objAttr.set_value(value);
            else if constexpr (std::is_signed_v<T>)
                objAttr.set_value(int(value));
            else
                objAttr.set_value(static_cast<unsigned int>(value));
        }, stRow.pField);
    }
}

template <typename R>
void ReadAttr(const ATTR_ROW_S<R> &stRow, const pugi::xml_attribute &objAttr, R &stRec)
{
    std::visit([&](auto pField) {
        using T = std::decay_t<decltype(stRec.*pField)>;
        T &value = stRec.*pField;
        if constexpr (std::is_same_v<T, QString>) {
            value = Text(objAttr);
        } else if constexpr (std::is_same_v<T, QStringList>) {
            value = TextList(objAttr);
        } else if constexpr (std::is_same_v<T, double>) {
            value = Double(objAttr);
        } else if constexpr (std::is_same_v<T, bool>) {
            value = objAttr.as_bool();
        } else if constexpr (std::is_signed_v<T>) {
            value = stRow.bReadUnsigned ? T(objAttr.as_uint()) : T(objAttr.as_int());
        } else {
            value = T(objAttr.as_uint());
            if (stRow.nMax != 0)
                value = T(std::clamp<quint32>(value, stRow.nMin, stRow.nMax));
        }
    }, stRow.pField);
}

// One pass over the element's attributes. Files hold them in row order, so
// the row after the last match is tried first. Of an attribute written
// twice the first counts, as a lookup by name would find it.
template <typename R, size_t N>
void ReadAttrs(const pugi::xml_node &objNode, const ATTR_ROW_S<R> (&arrRows)[N], R &stRec)
{
    std::bitset<N> bsRead;
    size_t nNext = 0;
    for (pugi::xml_attribute objAttr = objNode.first_attribute(); objAttr; objAttr = objAttr.next_attribute()) {
        const char *szName = objAttr.name();
        size_t nRow = N;
        for (size_t i = 0; i < N; ++i) {
            const size_t nTry = (nNext + i) % N;
            if (std::strcmp(arrRows[nTry].szName, szName) == 0) {
                nRow = nTry;
                break;
            }
        }
        if (nRow == N || bsRead.test(nRow))
            continue;
        bsRead.set(nRow);
        nNext = nRow + 1;
        ReadAttr(arrRows[nRow], objAttr, stRec);
    }
}

} // namespace xmlattr
