/*
 * Lets the user choose a colour through several editors that all show one current colour,
 * m_objColor. The series buttons, the colour field and the hex edit hand a whole colour to
 * setColor, which stores it and refreshes the preview, the sliders and the spin boxes. A moved
 * slider goes the other way: it updates its spin box, then the colour is rebuilt from all four
 * sliders. Spin boxes never touch the colour themselves but move their slider. Signal blocking and
 * the order of updates keep these paths from feeding back into each other.
 */
#include "widgets/customcolordialog.h"

#include "app/msgtable.h"
#include "app/prompt.h"
#include "widgets/colorpickerwidget.h"
#include "widgets/colorrules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int MSG_COLOR_SCHEME = 1054;
constexpr int MSG_RED = 1055;
constexpr int MSG_GREEN = 1056;
constexpr int MSG_BLUE = 1057;
constexpr int MSG_TRANSPARENCY = 1058;
constexpr int COMPONENT_MAX = 255;
// The series buttons take their colour from this dynamic property.
constexpr char COLOR_PROPERTY[] = "color";

} // namespace

QColor CustomColorDialog::getColor(const QColor &objInitial, QWidget *pParent)
{
    CustomColorDialog objDialog(pParent);
    objDialog.setColor(Qt::white);
    objDialog.setColor(objInitial);
    if (ExecDialog(&objDialog) == QDialog::Accepted)
        return objDialog.color();
    return objInitial;
}

CustomColorDialog::CustomColorDialog(QWidget *pParent) : QDialog(pParent)
{
    // The order matters: createColorSeries fills the page and grid that setupUi makes, and
    // setColor writes to nearly all the widgets.
    setupUi();
    createColorSeries();
    setColor(m_objColor);
}

// The parent is m_pRgbPage, so that page must exist before the first call.
QSlider *CustomColorDialog::newComponentSlider()
{
    auto *pSlider = new QSlider(Qt::Horizontal, m_pRgbPage);
    pSlider->setRange(0, COMPONENT_MAX);
    return pSlider;
}

QSpinBox *CustomColorDialog::newComponentSpinBox(QSlider *pSlider)
{
    auto *pSpinBox = new QSpinBox(m_pRgbPage);
    pSpinBox->setRange(0, COMPONENT_MAX);
    // This is only the direction from spin box to slider. The way back runs through
    // onComponentChanged, which silences the spin box while writing to it.
    connect(pSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), pSlider, &QSlider::setValue);
    return pSpinBox;
}

void CustomColorDialog::setupUi()
{
    setWindowTitle(GetMsgText(MSG_SELECT_COLOR));
    setFixedSize(600, 500);
    auto *pLayout = new QVBoxLayout(this);

    m_pTabWidget = new QTabWidget(this);
    m_pSeriesPage = new QWidget;
    auto *pSeriesLayout = new QVBoxLayout(m_pSeriesPage);
    m_pSeriesGrid = new QGridLayout;
    // Ten rows of 30 px buttons must fit the fixed dialog height.
    m_pSeriesGrid->setVerticalSpacing(2);
    pSeriesLayout->addLayout(m_pSeriesGrid);
    pSeriesLayout->addStretch();
    m_pTabWidget->addTab(m_pSeriesPage, GetMsgText(MSG_COLOR_SCHEME));

    m_pRgbPage = new QWidget;
    auto *pRgbLayout = new QVBoxLayout(m_pRgbPage);
    m_pColorField = new ColorPickerWidget(m_pRgbPage);
    m_pColorField->setMinimumSize(200, 150);
    m_pColorField->createColorImage();
    pRgbLayout->addWidget(m_pColorField);

    // The sliders come before the spin boxes, because each spin box connects to its slider as it
    // is made.
    m_pRedSlider = newComponentSlider();
    m_pGreenSlider = newComponentSlider();
    m_pBlueSlider = newComponentSlider();
    m_pAlphaSlider = newComponentSlider();
    m_pRedSpin = newComponentSpinBox(m_pRedSlider);
    m_pGreenSpin = newComponentSpinBox(m_pGreenSlider);
    m_pBlueSpin = newComponentSpinBox(m_pBlueSlider);
    m_pAlphaSpin = newComponentSpinBox(m_pAlphaSlider);
    m_pHexEdit = new QLineEdit(m_pRgbPage);
    m_pHexEdit->setFixedHeight(30);
    m_pHexEdit->setStyleSheet("QLineEdit { background: #ffeaea; }");

    auto *pGrid = new QGridLayout;
    const struct {
        int nMsgID;
        QSlider *pSlider;
        QSpinBox *pSpinBox;
    } objRows[] = {
        {MSG_RED, m_pRedSlider, m_pRedSpin},
        {MSG_GREEN, m_pGreenSlider, m_pGreenSpin},
        {MSG_BLUE, m_pBlueSlider, m_pBlueSpin},
        {MSG_TRANSPARENCY, m_pAlphaSlider, m_pAlphaSpin},
    };
    int nRow = 0;
    for (const auto &stRow : objRows) {
        pGrid->addWidget(new QLabel(GetMsgText(stRow.nMsgID), m_pRgbPage), nRow, 0);
        pGrid->addWidget(stRow.pSlider, nRow, 1);
        pGrid->addWidget(stRow.pSpinBox, nRow, 2);
        ++nRow;
    }
    // After the loop nRow is 4, the row below the four components. The hex edit spans the slider
    // and spin box columns there.
    pGrid->addWidget(new QLabel("HEX", m_pRgbPage), nRow, 0);
    pGrid->addWidget(m_pHexEdit, nRow, 1, 1, 2);
    pRgbLayout->addLayout(pGrid);
    m_pTabWidget->addTab(m_pRgbPage, "RGB");
    pLayout->addWidget(m_pTabWidget);

    m_pPreviewBox = new QLabel(this);
    m_pPreviewBox->setFixedHeight(60);
    m_pPreviewBox->setFrameStyle(QFrame::Box);
    // updatePreview shows the colour through the palette's Window brush, which a label paints only
    // when it fills its own background.
    m_pPreviewBox->setAutoFillBackground(true);
    auto *pPreviewLayout = new QHBoxLayout(m_pPreviewBox);
    pPreviewLayout->setAlignment(Qt::AlignCenter);
    pPreviewLayout->setContentsMargins(0, 0, 0, 0);
    m_pInfoLabel = new QLabel(m_pPreviewBox);
    m_pInfoLabel->setAlignment(Qt::AlignCenter);
    // The info text has its own white ground, so it stays readable over a dark or transparent
    // preview colour.
    m_pInfoLabel->setStyleSheet("color: black; background-color: white;border-radius:2px;");
    pPreviewLayout->addWidget(m_pInfoLabel);
    pLayout->addWidget(m_pPreviewBox);

    m_pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    m_pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    auto *pButtons = new QHBoxLayout;
    pButtons->addStretch();
    for (QPushButton *pButton : {m_pOkBtn, m_pCancelBtn}) {
        pButton->setFixedSize(120, 30);
        pButton->setObjectName("greenButton");
        pButtons->addWidget(pButton);
    }
    pLayout->addLayout(pButtons);

    connect(m_pColorField, &ColorPickerWidget::colorPicked, this, &CustomColorDialog::onColorPicked);
    connect(m_pRedSlider, &QSlider::valueChanged, this, &CustomColorDialog::onRedChanged);
    connect(m_pGreenSlider, &QSlider::valueChanged, this, &CustomColorDialog::onGreenChanged);
    connect(m_pBlueSlider, &QSlider::valueChanged, this, &CustomColorDialog::onBlueChanged);
    connect(m_pAlphaSlider, &QSlider::valueChanged, this, &CustomColorDialog::onAlphaChanged);
    // textEdited is emitted for the user's typing but not for setText. That lets updatePreview and
    // onHexColorEdit rewrite the field without starting this slot again; textChanged would make
    // them call each other.
    connect(m_pHexEdit, &QLineEdit::textEdited, this, &CustomColorDialog::onHexColorEdit);
    connect(m_pOkBtn, &QPushButton::clicked, this, &CustomColorDialog::onAccepted);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Each table row becomes a grid row and each entry a button. All buttons share one slot, which
// learns the colour from the button's property.
void CustomColorDialog::createColorSeries()
{
    const QVector<QStringList> &objSeries = ColorSeriesTable();
    for (int r = 0; r < objSeries.size(); ++r) {
        for (int c = 0; c < objSeries.at(r).size(); ++c) {
            const QColor objColor(objSeries.at(r).at(c));
            auto *pButton = new QPushButton(m_pSeriesPage);
            // With the grid's 2 px gaps, ten rows take 10 * 30 + 9 * 2 = 318 px of the 500 px
            // dialog.
            pButton->setFixedSize(110, 30);
            pButton->setStyleSheet(QString("background-color: %1; border: 1px solid gray; border-radius:2px;")
                                       .arg(objColor.name()));
            pButton->setProperty(COLOR_PROPERTY, objColor);
            connect(pButton, &QPushButton::clicked, this, &CustomColorDialog::onColorSeriesClicked);
            m_pSeriesGrid->addWidget(pButton, r, c);
        }
    }
}

// The member is set first because updatePreview reads it. Sliders go before spin boxes: a spin box
// that changes forwards its value to its slider, and a slider that still had to move would rebuild
// m_objColor from a mix of new and old components.
void CustomColorDialog::setColor(const QColor &objColor)
{
    m_objColor = objColor;
    updatePreview();
    setSliders(objColor);
    setSpinBoxes(objColor);
}

void CustomColorDialog::setSliders(const QColor &objColor)
{
    // All four sliders stay silent until the function ends. Otherwise going from white to 10, 20,
    // 30 would first report 10, 255, 255 as the colour when only red had been set.
    const QSignalBlocker objRed(m_pRedSlider);
    const QSignalBlocker objGreen(m_pGreenSlider);
    const QSignalBlocker objBlue(m_pBlueSlider);
    const QSignalBlocker objAlpha(m_pAlphaSlider);
    m_pRedSlider->setValue(objColor.red());
    m_pGreenSlider->setValue(objColor.green());
    m_pBlueSlider->setValue(objColor.blue());
    m_pAlphaSlider->setValue(objColor.alpha());
}

void CustomColorDialog::setSpinBoxes(const QColor &objColor)
{
    // Not blocked: each spin box sets its slider to the value it already has.
    m_pRedSpin->setValue(objColor.red());
    m_pGreenSpin->setValue(objColor.green());
    m_pBlueSpin->setValue(objColor.blue());
    m_pAlphaSpin->setValue(objColor.alpha());
}

void CustomColorDialog::updatePreview()
{
    QPalette objPalette = m_pPreviewBox->palette();
    objPalette.setBrush(QPalette::All, QPalette::Window, m_objColor);
    m_pPreviewBox->setPalette(objPalette);
    // HexArgb puts alpha first, while the RGBA text beside it puts alpha last: half transparent
    // red reads 255, 0, 0, 128 and #80FF0000.
    const QString strHex = m_objColor.name(QColor::HexArgb).toUpper();
    m_pInfoLabel->setText(GetMsgText(MSG_PREVIEW) + "\n"
                          + QString("RGBA: %1, %2, %3, %4  Hex: %5")
                                .arg(m_objColor.red())
                                .arg(m_objColor.green())
                                .arg(m_objColor.blue())
                                .arg(m_objColor.alpha())
                                .arg(strHex));
    m_pHexEdit->setText(strHex);
}

// This is the common end of the four slider slots. When the change began in the spin box, the box
// already holds nValue and writing it again changes nothing.
void CustomColorDialog::onComponentChanged(QSpinBox *pSpinBox, int nValue)
{
    {
        // Without the blocker the spin box would send the value back to the slider that has just
        // reported it. The inner scope ends the blocking before the colour is rebuilt.
        const QSignalBlocker objBlocker(pSpinBox);
        pSpinBox->setValue(nValue);
    }
    updateColorFromRGB();
}

void CustomColorDialog::onRedChanged(int value)
{
    onComponentChanged(m_pRedSpin, value);
}

void CustomColorDialog::onGreenChanged(int value)
{
    onComponentChanged(m_pGreenSpin, value);
}

void CustomColorDialog::onBlueChanged(int value)
{
    onComponentChanged(m_pBlueSpin, value);
}

void CustomColorDialog::onAlphaChanged(int value)
{
    onComponentChanged(m_pAlphaSpin, value);
}

void CustomColorDialog::updateColorFromRGB()
{
    // The sliders are the source for all four components, so they must agree with m_objColor
    // before one of them moves; setColor sees to that.
    m_objColor = QColor(m_pRedSlider->value(), m_pGreenSlider->value(), m_pBlueSlider->value(),
                        m_pAlphaSlider->value());
    updatePreview();
}

void CustomColorDialog::updateRGBFromColor()
{
    setSliders(m_objColor);
    setSpinBoxes(m_objColor);
}

// The whole colour is replaced, alpha included, so a transparency set before does not survive
// unless the picked colour carries it.
void CustomColorDialog::onColorPicked(QColor color)
{
    setColor(color);
}

void CustomColorDialog::onAccepted()
{
    accept();
}

void CustomColorDialog::onColorSeriesClicked()
{
    // sender() is set only while a signal is running the slot. A direct call gets null and leaves
    // the colour alone.
    auto *pButton = qobject_cast<QPushButton *>(sender());
    if (pButton == nullptr)
        return;
    setColor(pButton->property(COLOR_PROPERTY).value<QColor>());
}

// The slot runs on each edit of the hex field, tidies the text and takes over the colour only once
// it is complete. Until then the previous colour stays current, also when the field is emptied.
void CustomColorDialog::onHexColorEdit()
{
    const QString strTyped = m_pHexEdit->text().trimmed();
    if (strTyped.isEmpty()) {
        // Text of nothing but blanks is removed here, so the field becomes truly empty.
        m_pHexEdit->clear();
        return;
    }
    const QString strPrefixed = strTyped.startsWith('#') ? strTyped : "#" + strTyped;
    const QString strClean = CleanHexColorText(strTyped);
    // The field is rewritten only if cleaning changed more than a missing "#". Typing 12 whose
    // clean form is #12 leaves the field as typed, which spares the user a cursor jump to the end,
    // as setText causes.
    if (strClean != strPrefixed)
        m_pHexEdit->setText(strClean);
    if (IsCompleteHexColor(strClean)) {
        const QSignalBlocker objBlocker(m_pHexEdit);
        // updatePreview, reached from here, writes the colour back into the field as "#" and eight
        // upper-case digits.
        setColor(QColor(strClean));
    }
}
