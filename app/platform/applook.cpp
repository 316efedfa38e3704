#include "app/platform/applook.h"

#include "app/syspara.h"

#include <QApplication>
#include <QFile>
#include <QFont>

void InstallFontSubstitutes()
{
    // Substitutes are tried in the order listed, so the preferred one stands first.
    static const struct { const char *pFamily; QStringList objSubstitutes; } s_astTable[] = {
        {"Microsoft Yahei", {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Liberation Sans"}},
        {"Microsoft YaHei", {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Liberation Sans"}},
        {"SimSun", {"WenQuanYi Micro Hei", "Noto Serif CJK SC"}},
        {"SimHei", {"WenQuanYi Micro Hei", "Noto Sans CJK SC"}},
        {"Arial", {"Liberation Sans"}},
        {"Times New Roman", {"Liberation Serif"}},
        {"Courier New", {"Liberation Mono"}},
        {"Consolas", {"Liberation Mono", "DejaVu Sans Mono"}},
        {"FontAwesome", {"Font Awesome 5 Free", "FontAwesome"}},
    };
    for (const auto &stRow : s_astTable)
        QFont::insertSubstitutions(stRow.pFamily, stRow.objSubstitutes);
}

void ApplyApplicationFont()
{
    QFont objFont;
    objFont.setFamily(g_stSysPara.fontfmly);
    // A size in pixels does not follow the screen's dots per inch as points would; a fraction is
    // cut off.
    objFont.setPixelSize(int(g_stSysPara.fontsize));
    QApplication::setFont(objFont);
}

void LoadAppStyleSheet()
{
    QFile objFile(":/qss/Korvant");
    QString strStyle;
    // If the resource cannot be opened, the empty text leaves the application without a style
    // sheet.
    if (objFile.open(QIODevice::ReadOnly))
        strStyle = QString::fromUtf8(objFile.readAll());
    qApp->setStyleSheet(strStyle);
}
