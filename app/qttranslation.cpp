#include "app/qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

bool ApplyQtTranslation(int nLanguage)
{
    if (QCoreApplication::instance() == nullptr)
        return false;
    // One translator for the process, owned by the application object.
    static QPointer<QTranslator> s_pTranslator;
    if (s_pTranslator.isNull())
        s_pTranslator = new QTranslator(QCoreApplication::instance());
    QCoreApplication::removeTranslator(s_pTranslator);
    if (nLanguage != 0)
        return true;
    // qt_zh_CN names the catalogues of the modules (qtbase, qtmultimedia, ...).
    if (!s_pTranslator->load(QStringLiteral("qt_zh_CN"), QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(s_pTranslator);
}
