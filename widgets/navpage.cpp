/*
 * Builds a row of page buttons with an optional label and go-to box, styles it from colour and
 * size members, and turns a click on the go button into selectPage. The constructor prepares the
 * icon font first, because addBtnMove gives it to the buttons, and creates the buttons before
 * addBtnAll lays them out. Page numbers travel both ways: receivePage brings in the current page
 * and the count, selectPage carries a request out. Style setters store a member and rebuild the
 * whole style sheet through initStyle, while a new navPosition lays the row out again through
 * addBtnAll.
 */
#include "widgets/navpage.h"

#include "app/msgtable.h"

#include <QDebug>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStyle>

namespace {

const char *const ICON_FAMILY = "FontAwesome";

// Asks the font database anew at each call, so the constructor can use it both to decide on
// loading the font and to see whether the family is there afterwards.
bool HasIconFamily()
{
    return QFontDatabase().families().contains(ICON_FAMILY);
}

} // namespace

NavPage::NavPage(QWidget *parent) : QWidget(parent)
{
    if (!HasIconFamily()) {
        const int nId = QFontDatabase::addApplicationFont(":/font/fontawesome-webfont.ttf");
        if (nId < 0 || QFontDatabase::applicationFontFamilies(nId).isEmpty())
            qDebug() << "load fontawesome-webfont.ttf error";
    }
    if (HasIconFamily()) {
        // Reached only when the family is present; otherwise iconFontValue stays a default QFont
        // and the bar is still built with it.
        iconFontValue = QFont(ICON_FAMILY);
        iconFontValue.setHintingPreference(QFont::PreferNoHinting);
    }

    initStyle();
    addBtnMove();
    addBtnPage();
    // Must come last: it reads entries 0 to 3 of btnMoves and also btnPage, which the two calls
    // before it create.
    addBtnAll();
}

NavPage::~NavPage()
{
    // Spacers outside the layout are ours to delete; inside it the layout does.
    for (QSpacerItem *pSpacer : {spacerLeft, spacerRight}) {
        // boxLayout is still alive here, since child objects are deleted later by the base
        // destructor. With navPosition 0, for example, the left spacer was created but never
        // added, so it is deleted here.
        if (pSpacer != nullptr && boxLayout->indexOf(pSpacer) < 0)
            delete pSpacer;
    }
}

// The button becomes a child of this widget, which therefore deletes it. The Expanding vertical
// policy lets it fill the height of the bar.
QPushButton *NavPage::makeButton(const QString &strName, const QString &strText, int nMinWidth)
{
    auto *pButton = new QPushButton(this);
    pButton->setObjectName(strName);
    pButton->setText(strText);
    pButton->setMinimumWidth(nMinWidth);
    pButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    return pButton;
}

void NavPage::initStyle()
{
    // With the style off, setters still store their values; setShowStyle(true) applies them later.
    if (!showStyle)
        return;
    // HexRgb drops the alpha channel, so a translucent colour is written to the sheet as an opaque
    // one.
    const auto fnRgb = [](const QColor &objColor) { return objColor.name(QColor::HexRgb); };
    QStringList objQss;
    objQss << QString("*{font:%1px;}").arg(fontSize);
    objQss << "QLabel{qproperty-alignment:AlignCenter;}";
    objQss << QString("QPushButton{border-radius:%1px;border:%2px solid %3;}")
                  .arg(borderRadius).arg(borderWidth).arg(fnRgb(borderColor));
    objQss << QString("QPushButton{background-color:%1;color:%2;}").arg(fnRgb(normalBgColor), fnRgb(normalTextColor));
    objQss << QString("QPushButton:hover{background-color:%1;color:%2;}").arg(fnRgb(hoverBgColor), fnRgb(hoverTextColor));
    objQss << QString("QPushButton:pressed{background-color:%1;color:%2;}")
                  .arg(fnRgb(pressedBgColor), fnRgb(pressedTextColor));
    // The hover, pressed and checked rules weigh the same, so the later one wins: a checked button
    // under the mouse keeps the checked colours.
    objQss << QString("QPushButton:checked{background-color:%1;color:%2;}")
                  .arg(fnRgb(checkedBgColor), fnRgb(checkedTextColor));
    // Only the text fades, using the normal text colour with reduced alpha; the background still
    // comes from the rules above.
    objQss << QString("QPushButton:disabled{color:rgba(%1,%2,%3,100);}")
                  .arg(normalTextColor.red()).arg(normalTextColor.green()).arg(normalTextColor.blue());
    setStyleSheet(objQss.join(QString()));
}

// Deletes the old move buttons, and with them their connections, then makes four new ones. The new
// buttons are not in the layout until addBtnAll runs, so a later call needs addBtnAll after it.
void NavPage::addBtnMove()
{
    qDeleteAll(btnMoves);
    btnMoves.clear();
    static const struct { const char *pszName; ushort nGlyph; } s_astMoves[] = {
        {"pageFirst", 0xF049},    // step backward
        {"pagePrevious", 0xF04A}, // backward
        {"pageNext", 0xF04E},     // forward
        {"pageLast", 0xF050},     // step forward
    };
    for (const auto &stMove : s_astMoves) {
        QPushButton *pButton = makeButton(stMove.pszName, QString(QChar(stMove.nGlyph)), minWidth);
        pButton->setFont(iconFontValue);
        btnMoves << pButton;
    }
}

void NavPage::addBtnPage()
{
    if (btnPage == nullptr)
        btnPage = makeButton("page1", "1/1", minWidth);
}

// Can run again at any time after the buttons exist: the label, go-to box, go button and spacers
// are created on the first run and reused afterwards, so only their places change.
void NavPage::addBtnAll()
{
    if (boxLayout == nullptr) {
        boxLayout = new QHBoxLayout(this);
        boxLayout->setContentsMargins(6, 6, 6, 6);
    }
    // Laid out afresh in order: take every item out (widgets stay ours).
    while (QLayoutItem *pItem = boxLayout->takeAt(0)) {
        // A widget's layout item is just a wrapper, so deleting it leaves the widget alone. A
        // spacer is its own layout item and must survive, because spacerLeft and spacerRight still
        // point to it and it may be added again below.
        if (pItem->widget() != nullptr)
            delete pItem;
    }
    if (spacerLeft == nullptr)
        spacerLeft = new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum);
    if (spacerRight == nullptr)
        spacerRight = new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum);

    // The spacers push the row to its place: position 0 has only the right one, so the buttons sit
    // left; 2 has only the left one, so they sit right; 1 has both and centres them. Any other
    // number adds neither.
    if (navPosition == 1 || navPosition == 2)
        boxLayout->addItem(spacerLeft);

    if (labInfo == nullptr) {
        labInfo = new QLabel(this);
        labInfo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    boxLayout->addWidget(labInfo);
    labInfo->setVisible(showLabInfo);

    boxLayout->addWidget(btnMoves.at(0));
    boxLayout->addWidget(btnMoves.at(1));
    boxLayout->addWidget(btnPage);
    boxLayout->addWidget(btnMoves.at(2));
    boxLayout->addWidget(btnMoves.at(3));

    if (txtGoPage == nullptr) {
        txtGoPage = new QSpinBox(this);
        // A single page until receivePage reports the real count.
        txtGoPage->setRange(1, 1);
        txtGoPage->setMinimumWidth(minWidth + 20);
        txtGoPage->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }
    if (btnGoPage == nullptr) {
        btnGoPage = makeButton("pagego", GetMsgText(740), minWidth + 20);
        connect(btnGoPage, &QPushButton::clicked, this, &NavPage::btnClicked);
    }
    boxLayout->addWidget(txtGoPage);
    boxLayout->addWidget(btnGoPage);
    txtGoPage->setVisible(showGoPage);
    btnGoPage->setVisible(showGoPage);

    if (navPosition == 0 || navPosition == 1)
        boxLayout->addItem(spacerRight);

    btnAll = btnMoves;
    btnAll << btnPage << btnGoPage;
}

// For the go button the page comes from the spin box. Any other sender must carry a plain page
// number as its text, since toInt gives 0 for anything else. A direct call has no sender and does
// nothing.
void NavPage::btnClicked()
{
    auto *pButton = qobject_cast<QPushButton *>(sender());
    if (pButton == nullptr)
        return;
    if (pButton == btnGoPage)
        emit selectPage(txtGoPage->value());
    else
        emit selectPage(pButton->text().toInt());
}

void NavPage::receivePage(quint32 pageCurrent, quint32 pageCount, quint32 resultCount, quint32 resultCurrent)
{
    // The count is capped at INT_MAX before the cast, as a larger one would not fit the spin box's
    // int. Twelve pages give the range 1 to 12, and no pages give 1 to 1. The spin box also pulls
    // its value into the new range, so a 9 becomes 4 when only four pages remain.
    txtGoPage->setRange(1, qMax(1, int(qMin<quint32>(pageCount, INT_MAX))));
    // A query without records has no page to be on: "0/0", not "1/0".
    btnPage->setText(QString(" %1/%2 ").arg(pageCount == 0 ? 0 : pageCurrent).arg(pageCount));
}

void NavPage::setShowStyle(bool bShow)
{
    if (showStyle == bShow)
        return;
    showStyle = bShow;
    if (showStyle) {
        initStyle();
    } else {
        style()->unpolish(this);
        setStyleSheet(QString());
    }
}

void NavPage::setShowLabInfo(bool bShow)
{
    if (showLabInfo == bShow)
        return;
    showLabInfo = bShow;
    labInfo->setVisible(bShow);
}

void NavPage::setShowGoPage(bool bShow)
{
    if (showGoPage == bShow)
        return;
    showGoPage = bShow;
    txtGoPage->setVisible(bShow);
    btnGoPage->setVisible(bShow);
}

void NavPage::setNavPosition(int nPosition)
{
    if (navPosition == nPosition)
        return;
    navPosition = nPosition;
    // removeItem takes a spacer out without deleting it, so addBtnAll can place the same object
    // again.
    for (QSpacerItem *pSpacer : {spacerLeft, spacerRight})
        boxLayout->removeItem(pSpacer);
    addBtnAll();
}

void NavPage::setSpacing(int nSpacing)
{
    if (spacing == nSpacing)
        return;
    spacing = nSpacing;
    boxLayout->setSpacing(nSpacing);
}

// nMember refers to one of this object's own fields, which lets the size setters share the check
// for change and the rebuild of the sheet.
void NavPage::setInt(int &nMember, int nValue)
{
    if (nMember == nValue)
        return;
    nMember = nValue;
    initStyle();
}

void NavPage::setColor(QColor &objMember, const QColor &objColor)
{
    if (objMember == objColor)
        return;
    objMember = objColor;
    initStyle();
}

void NavPage::setFontSize(int nSize) { setInt(fontSize, nSize); }
void NavPage::setBorderRadius(int nRadius) { setInt(borderRadius, nRadius); }
void NavPage::setBorderWidth(int nWidth) { setInt(borderWidth, nWidth); }
void NavPage::setBorderColor(const QColor &objColor) { setColor(borderColor, objColor); }
void NavPage::setNormalBgColor(const QColor &objColor) { setColor(normalBgColor, objColor); }
void NavPage::setNormalTextColor(const QColor &objColor) { setColor(normalTextColor, objColor); }
void NavPage::setHoverBgColor(const QColor &objColor) { setColor(hoverBgColor, objColor); }
void NavPage::setHoverTextColor(const QColor &objColor) { setColor(hoverTextColor, objColor); }
void NavPage::setPressedBgColor(const QColor &objColor) { setColor(pressedBgColor, objColor); }
void NavPage::setPressedTextColor(const QColor &objColor) { setColor(pressedTextColor, objColor); }
void NavPage::setCheckedBgColor(const QColor &objColor) { setColor(checkedBgColor, objColor); }
void NavPage::setCheckedTextColor(const QColor &objColor) { setColor(checkedTextColor, objColor); }

// Stores both colours before one initStyle call, so the sheet is built once and not once per
// colour.
void NavPage::setNormalColor(const QColor &bgColor, const QColor &textColor)
{
    normalBgColor = bgColor;
    normalTextColor = textColor;
    initStyle();
}

// Gives hover, pressed and checked the same pair of colours, overwriting what their separate
// setters stored.
void NavPage::setDarkColor(const QColor &bgColor, const QColor &textColor)
{
    hoverBgColor = bgColor;
    hoverTextColor = textColor;
    pressedBgColor = bgColor;
    pressedTextColor = textColor;
    checkedBgColor = bgColor;
    checkedTextColor = textColor;
    initStyle();
}

QSize NavPage::sizeHint() const
{
    return QSize(500, 50);
}

QSize NavPage::minimumSizeHint() const
{
    return QSize(100, 30);
}
