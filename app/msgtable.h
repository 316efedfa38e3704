#pragma once

// The bilingual message table: every user-visible text is addressed by a
// message id and looked up in the language of g_stSysPara.Language
// (0 Chinese, 1 English). The texts come from resources/messages.tsv.

#include "app/msgids.h"

#include <QString>

struct DATA_ENUM_ITEM_S;

// Message ids run from 0 to MSG_ID_NUM - 1, the last id of the table file.
constexpr int MSG_ID_NUM = 1961;
constexpr int MSG_LANGUAGE_NUM = 2;
// The language of the log, whatever the user's is.
constexpr int MSG_LANGUAGE_ENGLISH = 1;

// The text of a message in the current language; the empty text for an id or
// language outside the table. The reference stays valid for the whole run.
const QString &GetMsgText(int nMsgID);
// The text of a message in the given language, whatever the current one is
// (for texts stored by an earlier run in either language).
const QString &GetMsgTextIn(int nMsgID, int nLanguage);

// The display text of an enumeration item: its Name when set, else the text
// of its nMsgID; the empty text for a null item.
const QString &GetEnumItemName(const DATA_ENUM_ITEM_S *pItem);

// The user's desktop folder, where file dialogs start; the home folder when
// there is no desktop folder.
QString GetDesktopPath();
