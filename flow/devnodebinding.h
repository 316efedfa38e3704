#pragma once

// The saved binding of the single-point device nodes: "dev" and "data" as
// unsigned decimal texts. Only texts count: a JSON number (or anything but
// a string) reads as 0, so such a node loads unbound rather than bound to a
// point nobody chose.

#include <QJsonObject>

class CWidgetDevData;

void SaveDevBinding(const CWidgetDevData *pWidget, QJsonObject &objJson);
void LoadDevBinding(CWidgetDevData *pWidget, const QJsonObject &objJson);
// A JSON value read as an unsigned decimal text; 0 for anything else.
quint32 ReadIdText(const QJsonValue &objValue);
