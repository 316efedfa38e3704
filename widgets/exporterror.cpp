/*
 * Builds the messages for failed and empty exports; the Set functions write them through an
 * optional pointer, and a null pointer means the caller wants no text.
 */
#include "widgets/exporterror.h"

#include "app/msgtable.h"

#include <QDir>

namespace {

constexpr int MSG_EXPORT_EMPTY = 1148;

} // namespace

QString ExportErrorText(const QString &strFileName, const QString &strReason)
{
    QString strText = GetMsgText(527);
    if (!strFileName.isEmpty())
        strText += "\n" + QDir::toNativeSeparators(strFileName);
    // The reason follows the file name after a colon, or takes its own line when there is no name.
    if (!strReason.isEmpty())
        strText += (strFileName.isEmpty() ? "\n" : ": ") + strReason;
    return strText;
}

void SetExportError(QString *pstrError, const QString &strFileName, const QString &strReason)
{
    if (pstrError != nullptr)
        *pstrError = ExportErrorText(strFileName, strReason);
}

QString ExportEmptyText()
{
    return GetMsgText(MSG_EXPORT_EMPTY);
}

void SetExportEmpty(QString *pstrError)
{
    if (pstrError != nullptr)
        *pstrError = ExportEmptyText();
}
