#pragma once

// The application's colour chooser: a tab of ten fixed colour series and a
// tab with a hue and brightness field, red, green, blue and alpha sliders
// with spin boxes, and a hexadecimal #AARRGGBB edit. A preview strip under
// the tabs shows the colour and its components.

#include <QColor>
#include <QDialog>

class ColorPickerWidget;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;

class CustomColorDialog : public QDialog
{
    Q_OBJECT

public:
    // Runs the dialog modally; the chosen colour, or the initial colour when
    // the user cancels.
    static QColor getColor(const QColor &objInitial, QWidget *pParent = nullptr);

    explicit CustomColorDialog(QWidget *pParent = nullptr);

    QColor color() const { return m_objColor; }
    // Makes the colour the current one and shows it everywhere.
    void setColor(const QColor &objColor);
    // Refreshes the preview, the info text and the hex edit from the colour.
    void updatePreview();

private slots:
    void onColorSeriesClicked();
    void onRedChanged(int value);
    void onGreenChanged(int value);
    void onBlueChanged(int value);
    void onAlphaChanged(int value);
    void updateColorFromRGB();
    void updateRGBFromColor();
    void onColorPicked(QColor color);
    void onAccepted();
    void onHexColorEdit();

private:
    void setupUi();
    void createColorSeries();
    QSlider *newComponentSlider();
    QSpinBox *newComponentSpinBox(QSlider *pSlider);
    void onComponentChanged(QSpinBox *pSpinBox, int nValue);
    void setSliders(const QColor &objColor);
    void setSpinBoxes(const QColor &objColor);

    QColor m_objColor = Qt::white;
    QTabWidget *m_pTabWidget = nullptr;
    QWidget *m_pSeriesPage = nullptr;
    QGridLayout *m_pSeriesGrid = nullptr;
    QWidget *m_pRgbPage = nullptr;
    QSlider *m_pRedSlider = nullptr;
    QSlider *m_pGreenSlider = nullptr;
    QSlider *m_pBlueSlider = nullptr;
    QSlider *m_pAlphaSlider = nullptr;
    QSpinBox *m_pRedSpin = nullptr;
    QSpinBox *m_pGreenSpin = nullptr;
    QSpinBox *m_pBlueSpin = nullptr;
    QSpinBox *m_pAlphaSpin = nullptr;
    QLineEdit *m_pHexEdit = nullptr;
    QLabel *m_pPreviewBox = nullptr;
    QLabel *m_pInfoLabel = nullptr;
    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
    ColorPickerWidget *m_pColorField = nullptr;
};
