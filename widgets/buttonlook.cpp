#include "widgets/buttonlook.h"

#include <QLinearGradient>

QRect ButtonFrameRect(const QSize &objSize, int nBorderWidth)
{
    return QRect(nBorderWidth, nBorderWidth, objSize.width() - nBorderWidth * 2,
                 objSize.height() - nBorderWidth * 2);
}

Qt::Alignment ColorButtonTextFlags(int nAlign)
{
    static const Qt::Alignment s_aFlags[] = {
        Qt::AlignTop | Qt::AlignLeft,     Qt::AlignTop | Qt::AlignHCenter,     Qt::AlignTop | Qt::AlignRight,
        Qt::AlignVCenter | Qt::AlignLeft, Qt::AlignCenter,                     Qt::AlignVCenter | Qt::AlignRight,
        Qt::AlignBottom | Qt::AlignLeft,  Qt::AlignBottom | Qt::AlignHCenter,  Qt::AlignBottom | Qt::AlignRight,
    };
    if (nAlign < 0 || nAlign > 8)
        return Qt::AlignCenter;
    return s_aFlags[nAlign];
}

QRect ColorButtonSuperTextRect(const QSize &objSize, int nBorderWidth)
{
    return QRect(3 * nBorderWidth, nBorderWidth, objSize.width() - 6 * nBorderWidth,
                 objSize.height() - 2 * nBorderWidth);
}

QRect ColorButtonTextRect(const QSize &objSize, int nBorderWidth)
{
    return QRect(5 * nBorderWidth, nBorderWidth, objSize.width() - 10 * nBorderWidth,
                 objSize.height() - 2 * nBorderWidth);
}

QRect ColorButtonCheckRect(const QSize &objSize)
{
    return QRect(objSize.width() - 30, objSize.height() - 30, 30, 30);
}

QBrush ColorButtonBrush(int nColorMode, const QColor &objNormal, const QColor &objPressed, bool bPressed,
                        int nHeight)
{
    const QColor objFirst = bPressed ? objPressed : objNormal;
    const QColor objSecond = bPressed ? objNormal : objPressed;
    switch (nColorMode) {
    case 0:
        return QBrush(objFirst);
    case 1: {
        QLinearGradient objGradient(0, 0, 0, nHeight);
        objGradient.setColorAt(0, objFirst);
        objGradient.setColorAt(0.49, objFirst);
        objGradient.setColorAt(0.5, objSecond);
        objGradient.setColorAt(1, objSecond);
        return QBrush(objGradient);
    }
    case 2: {
        QLinearGradient objGradient(0, 0, 0, nHeight);
        objGradient.setColorAt(0, objFirst);
        objGradient.setColorAt(1, objSecond);
        return QBrush(objGradient);
    }
    default:
        return QBrush();
    }
}

QPoint ColorButtonMovedPos(const QPoint &objPos, const QPoint &objMouse, const QPoint &objPress)
{
    return objPos + objMouse - objPress;
}

QColor SwitchButtonFill(bool bOpen, const QColor &objOpen, const QColor &objClose, bool bHover, bool bUserCtrl)
{
    QColor objFill = bOpen ? objOpen : objClose;
    if (bHover && bUserCtrl)
        objFill.setAlpha(objFill.alpha() / 2);
    return objFill;
}

QString SwitchButtonTitle(bool bOpen, const QString &strDefault, const QString &strOpen, const QString &strClose)
{
    const QString &strState = bOpen ? strOpen : strClose;
    return strState.isEmpty() ? strDefault : strState;
}
