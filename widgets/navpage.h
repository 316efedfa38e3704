/*
 * Declares a bar whose look is set through properties and whose page traffic runs through one slot
 * and one signal. The property setters are slots and act on members that start with usable
 * defaults, so the bar can be shown without configuring it. The add functions are public too, but
 * they depend on each other: the move and page buttons must exist before addBtnAll places them.
 * Child widgets belong to the bar through Qt's parent link, while the two spacers need care
 * because they are not always in the layout.
 */
#pragma once

// The bar of page buttons under a paged table: first, previous, next and
// last page drawn as icon-font glyphs, a button showing the current page and
// the page count, and an optional go-to box with a jump button. It keeps no
// paging state: a DbPage reports the pages to it and takes its requests.

#include <QColor>
#include <QFont>
#include <QList>
#include <QWidget>

// Pointers are all this header needs of these classes, so their headers are included only by the
// source file.
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QSpinBox;

class NavPage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool showStyle READ getShowStyle WRITE setShowStyle)
    Q_PROPERTY(bool showLabInfo READ getShowLabInfo WRITE setShowLabInfo)
    Q_PROPERTY(bool showGoPage READ getShowGoPage WRITE setShowGoPage)
    Q_PROPERTY(int navPosition READ getNavPosition WRITE setNavPosition)
    Q_PROPERTY(int spacing READ getSpacing WRITE setSpacing)
    Q_PROPERTY(int fontSize READ getFontSize WRITE setFontSize)
    Q_PROPERTY(int borderWidth READ getBorderWidth WRITE setBorderWidth)
    Q_PROPERTY(int borderRadius READ getBorderRadius WRITE setBorderRadius)
    Q_PROPERTY(QColor borderColor READ getBorderColor WRITE setBorderColor)
    Q_PROPERTY(QColor normalBgColor READ getNormalBgColor WRITE setNormalBgColor)
    Q_PROPERTY(QColor normalTextColor READ getNormalTextColor WRITE setNormalTextColor)
    Q_PROPERTY(QColor hoverBgColor READ getHoverBgColor WRITE setHoverBgColor)
    Q_PROPERTY(QColor hoverTextColor READ getHoverTextColor WRITE setHoverTextColor)
    Q_PROPERTY(QColor pressedBgColor READ getPressedBgColor WRITE setPressedBgColor)
    Q_PROPERTY(QColor pressedTextColor READ getPressedTextColor WRITE setPressedTextColor)
    Q_PROPERTY(QColor checkedBgColor READ getCheckedBgColor WRITE setCheckedBgColor)
    Q_PROPERTY(QColor checkedTextColor READ getCheckedTextColor WRITE setCheckedTextColor)

public:
    explicit NavPage(QWidget *parent = nullptr);
    ~NavPage() override;

    bool getShowStyle() const { return showStyle; }
    bool getShowLabInfo() const { return showLabInfo; }
    bool getShowGoPage() const { return showGoPage; }
    int getNavPosition() const { return navPosition; }
    int getSpacing() const { return spacing; }
    int getFontSize() const { return fontSize; }
    int getBorderWidth() const { return borderWidth; }
    int getBorderRadius() const { return borderRadius; }
    QColor getBorderColor() const { return borderColor; }
    QColor getNormalBgColor() const { return normalBgColor; }
    QColor getNormalTextColor() const { return normalTextColor; }
    QColor getHoverBgColor() const { return hoverBgColor; }
    QColor getHoverTextColor() const { return hoverTextColor; }
    QColor getPressedBgColor() const { return pressedBgColor; }
    QColor getPressedTextColor() const { return pressedTextColor; }
    QColor getCheckedBgColor() const { return checkedBgColor; }
    QColor getCheckedTextColor() const { return checkedTextColor; }

    // The four move buttons: first, previous, next, last.
    QList<QPushButton *> getBtnMoves() const { return btnMoves; }
    // The accessors hand out the live widgets, which the bar continues to own; callers may connect
    // to them but must not delete them. Pointers to move buttons go stale when addBtnMove runs
    // again.
    QPushButton *pageButton() const { return btnPage; }
    QSpinBox *goPageBox() const { return txtGoPage; }
    QPushButton *goPageButton() const { return btnGoPage; }
    // A default QFont if the icon family could not be loaded.
    QFont iconFont() const { return iconFontValue; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Sent by btnClicked with the number from the go-to box, or with the sender's text read as a
    // number. Pages count from 1 in the go-to box.
    void selectPage(int page);

public slots:
    // Rebuilds the complete style sheet from the members; does nothing while showStyle is false.
    void initStyle();
    // Replaces the four move buttons; follow it with addBtnAll, or the new ones stay outside the
    // layout.
    void addBtnMove();
    void addBtnPage();
    void addBtnAll();
    void btnClicked();
    // Updates the "current/count" text and the upper limit of the go-to box. It does not emit
    // selectPage, so a report cannot set off a new request by itself.
    void receivePage(quint32 pageCurrent, quint32 pageCount, quint32 resultCount, quint32 resultCurrent);

    void setShowStyle(bool showStyle);
    void setShowLabInfo(bool showLabInfo);
    void setShowGoPage(bool showGoPage);
    void setNavPosition(int navPosition);
    void setSpacing(int spacing);
    void setFontSize(int fontSize);
    void setBorderRadius(int borderRadius);
    void setBorderWidth(int borderWidth);
    void setBorderColor(const QColor &borderColor);
    void setNormalBgColor(const QColor &normalBgColor);
    void setNormalTextColor(const QColor &normalTextColor);
    void setHoverBgColor(const QColor &hoverBgColor);
    void setHoverTextColor(const QColor &hoverTextColor);
    void setPressedBgColor(const QColor &pressedBgColor);
    void setPressedTextColor(const QColor &pressedTextColor);
    void setCheckedBgColor(const QColor &checkedBgColor);
    void setCheckedTextColor(const QColor &checkedTextColor);
    void setNormalColor(const QColor &bgColor, const QColor &textColor);
    void setDarkColor(const QColor &bgColor, const QColor &textColor);

private:
    // Both helpers take the member by reference and rebuild the style sheet only if the value
    // really changes.
    void setColor(QColor &objMember, const QColor &objColor);
    void setInt(int &nMember, int nValue);
    QPushButton *makeButton(const QString &strName, const QString &strText, int nMinWidth);

    bool showStyle = true;
    bool showLabInfo = false;
    bool showGoPage = false;
    // 0 puts the buttons at the left, 1 in the centre and 2 at the right, by choosing which
    // spacers go into the layout.
    int navPosition = 1;
    // Least width in pixels of the move and page buttons; the go-to box and go button get 20 more,
    // so 70.
    int minWidth = 50;
    int spacing = 6;
    int fontSize = 15;
    // With 0 no border is drawn, so borderColor shows only once a width is set.
    int borderWidth = 0;
    int borderRadius = 5;
    QColor borderColor{"#F7F7FC"};
    QColor normalBgColor{"#F7F7FC"};
    QColor normalTextColor{"#737391"};
    QColor hoverBgColor{"#FC5531"};
    QColor hoverTextColor{"#FFFFFD"};
    QColor pressedBgColor{"#FC5531"};
    QColor pressedTextColor{"#FFFFFD"};
    QColor checkedBgColor{"#FC5531"};
    QColor checkedTextColor{"#FFFFFD"};
    QFont iconFontValue;

    QHBoxLayout *boxLayout = nullptr;
    // Created by addBtnAll on its first run. A spacer in the layout is deleted by the layout, one
    // outside it by the destructor, so neither may be deleted elsewhere.
    QSpacerItem *spacerLeft = nullptr;
    QSpacerItem *spacerRight = nullptr;
    QLabel *labInfo = nullptr;
    QSpinBox *txtGoPage = nullptr;
    QPushButton *btnGoPage = nullptr;
    // Holds first, previous, next and last in that order; addBtnAll relies on it to put the page
    // button between the second and the third.
    QList<QPushButton *> btnMoves;
    QList<QPushButton *> btnAll;
    QPushButton *btnPage = nullptr;
};
