/*
 * Declares a colour editor in which a wheel, sliders, spin boxes and a palette library work on one
 * current colour, and a dialog that wraps it. ColourPicker holds that colour in two forms, an
 * RGBData and an array of float levels, so a change to one form has to be carried into the other.
 * Slider and spin box input arrives with its component, and refresh() takes a bit mask that names
 * the widgets to update. The dialog keeps a colour of its own beside the picker's.
 */
#pragma once

#include "tarnix_core/util/rgb_data.h"
#include "tarnix_gui/checkerboard_brush.h"
#include "tarnix_widgets/colour_slider.h"
#include "tarnix_widgets/hs_picker.h"

#include <QDialog>
#include <QFrame>
#include <QSpinBox>
#include <QWidget>

#include <array>
#include <vector>

// Forward declarations are enough for these classes because the header only holds pointers to
// them. HSPickerOverlay is a base class and CheckerboardBrush a member by value, so those need
// their full headers.
class QAction;
class QActionGroup;
class QLabel;
class QPropertyAnimation;
class QStackedWidget;
class QToolButton;
class ColourPaletteLibraryWidget;

// A component's spin box; reports only values the user changed.
class ColourSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit ColourSpinBox(ColourSlider::Component component, QWidget *parent = nullptr);

    ColourSlider::Component component() const { return m_component; }
    int lastValue() const { return m_lastValue; }
    // Shows a value as the last one reported.
    void showValue(int value);
    // QAbstractSpinBox routes arrow buttons, arrow keys and the wheel through stepBy(), so this
    // override sees those user steps, while a plain setValue() call does not pass through it.
    void stepBy(int steps) override;

signals:
    // The parameters match ColourPicker::handleSpinBox(), so one slot can serve all the spin boxes
    // and tell them apart by component.
    void colourChanged(ColourSlider::Component component, int value);

public slots:
    void clear() override;
    void emitColour();

private:
    // Set through the constructor; unlike ColourSlider with its setComponent(), this class
    // declares no setter for it.
    ColourSlider::Component m_component;
    // Starts at -1, which lastValue() returns until another value is stored.
    int m_lastValue = -1;
};

// A framed colour preview; a click reports a complete colour.
class ColourLabel : public QFrame
{
    Q_OBJECT
public:
    explicit ColourLabel(QWidget *parent = nullptr);

    RGBData colour() const { return m_colour; }
    void setColour(RGBData colour);

signals:
    void clicked(RGBData colour);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    RGBData m_colour;
    CheckerboardBrush m_checkerboard{10};
};

// Marks every colour of a multiple selection on the wheel.
class MultipleHSOverlay : public HSPickerOverlay
{
    Q_OBJECT
public:
    using HSPickerOverlay::HSPickerOverlay;

    // Refers to the overlay's own vector, so the contents change with a later setColours(); copy
    // it to keep a snapshot.
    const std::vector<RGBData> &colours() const { return m_colours; }
    void setColours(const std::vector<RGBData> &colours);
    void clear();
    void paint(QPainter *painter, HSPicker *picker) override;

private:
    std::vector<RGBData> m_colours;
};

// Edits one colour through the wheel, slider rows or the palette library,
// and shows where a multiple selection agrees.
class ColourPicker : public QWidget
{
    Q_OBJECT
public:
    enum ColourModel { Cmy = 0, Rgb = 1 };
    Q_ENUM(ColourModel)
    enum View { HueSaturation = 0, Sliders = 1, Palette = 2 };
    Q_ENUM(View)
    enum Option { ShowAlpha = 1, ShowTemperature = 2 };
    Q_ENUM(Option)

    explicit ColourPicker(QWidget *parent = nullptr);

    RGBData colour() const { return m_colour; }
    ColourModel colourModel() const { return m_colourModel; }
    // m_view starts at -1, so before a view has been stored the result equals none of the View
    // enumerators.
    View view() const { return View(m_view); }
    int mode() const { return m_mode; }
    // Option values are single bits and can be combined: ShowAlpha with ShowTemperature gives 3,
    // and 0 means neither.
    quint32 options() const { return m_options; }
    bool hasPalettes() const { return m_hasPalettes; }
    void setOption(Option option, bool on);

    // Levels in the order red, green, blue, hue, saturation, intensity,
    // temperature, alpha; positive infinity where unknown.
    float level(int index) const { return m_levels[size_t(index)]; }
    const MultipleHSOverlay *overlay() const { return m_overlay; }

signals:
    void colourChanged(RGBData colour);
    // The enum is written with its class name because string-based Qt connections compare
    // parameter types as text.
    void colourModelChanged(ColourPicker::ColourModel model);
    void viewChanged(ColourPicker::View view);

public slots:
    void setColour(RGBData colour);
    // Taken by value, so the picker works on its own vector and the caller's is left unchanged.
    void setColours(std::vector<RGBData> colours);
    void setColourModel(ColourPicker::ColourModel model);
    void setView(ColourPicker::View view);
    void onModeActionTriggered(QAction *action);
    void handleLevelChange(ColourSlider::Component component, float level);
    void handleSpinBox(ColourSlider::Component component, int value);
    void handleColourPicker(int hue, int saturation);
    void handlePalette(RGBData colour);
    void saveColourToPalette();
    void setPaletteEditEnabled(bool on);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // This order indexes the level, label, slider and spin box arrays and sets the bit positions
    // below, so reordering it changes all of them. It is not the numbering of
    // ColourSlider::Component: alpha is 7 here but 9 there, and temperature is 6 here but 10
    // there, so a component must be mapped, not cast. Cyan, magenta and yellow have no entry of
    // their own.
    enum Level { LRed, LGreen, LBlue, LHue, LSaturation, LIntensity, LTemperature, LAlpha, LevelCount };
    // Refresh targets: bits 0-7 horizontal sliders, 8-15 spin boxes (both in
    // level order), 16 the wheel, 17-19 vertical intensity, temperature, alpha.
    enum : quint32 {
        // Starts right after the last spin box bit: spinBit(LAlpha) is 1 << 15. A ninth level
        // would make spinBit() collide with this value.
        TWheel = 1u << 16,
        TVIntensity = 1u << 17,
        TVTemperature = 1u << 18,
        TVAlpha = 1u << 19,
    };
    // Expects a level from 0 to 7; 8 would already be the bit of the first spin box.
    static quint32 sliderBit(int level) { return 1u << level; }
    // For example, LHue is 3, so its spin box is bit 11 while its slider is bit 3.
    static quint32 spinBit(int level) { return 1u << (8 + level); }
    // Static, so this set cannot depend on the options of a particular picker, whereas
    // optionTargets() can read them.
    static quint32 colourTargets();
    quint32 optionTargets() const;

    void checkPalettes();
    void applyOptionVisibility();
    void updateColour();
    void refresh(quint32 targets);
    void levelsFromColour(const RGBData &colour);
    void recomputeHsi();
    void recomputeRgb();
    quint32 targetOf(QObject *widget) const;
    int spinValue(int level) const;

    // Has no initialiser here, unlike the pointer arrays below, so it needs filling before a level
    // is read.
    std::array<float, LevelCount> m_levels;
    RGBData m_colour;
    // -1 matches no View, so even HueSaturation, which is 0, compares as different the first time.
    int m_view = -1;
    int m_mode = -1;
    ColourModel m_colourModel = Rgb;
    bool m_hasPalettes = false;
    quint32 m_options = 0;

    // The empty braces make every entry null until a widget is assigned; the same holds for the
    // two arrays that follow.
    std::array<QLabel *, LevelCount> m_labels{};
    std::array<ColourSlider *, LevelCount> m_sliders{};
    std::array<ColourSpinBox *, LevelCount> m_spinBoxes{};
    HSPicker *m_wheel = nullptr;
    ColourSlider *m_vIntensity = nullptr;
    ColourSlider *m_vTemperature = nullptr;
    ColourSlider *m_vAlpha = nullptr;
    MultipleHSOverlay *m_overlay = nullptr;
    QActionGroup *m_modeGroup = nullptr;
    QAction *m_hsAction = nullptr;
    QAction *m_rgbAction = nullptr;
    QAction *m_cmyAction = nullptr;
    QAction *m_paletteAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_editAction = nullptr;
    QToolButton *m_pickerButton = nullptr;
    QToolButton *m_slidersButton = nullptr;
    QToolButton *m_palettesButton = nullptr;
    QToolButton *m_saveButton = nullptr;
    QToolButton *m_editButton = nullptr;
    ColourPaletteLibraryWidget *m_library = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_slidersPage = nullptr;
    ColourLabel *m_preview = nullptr;
    ColourLabel *m_flyingLabel = nullptr;
    QPropertyAnimation *m_saveAnimation = nullptr;
};

// A dialog around one colour picker.
class ColourPickerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ColourPickerDialog(QWidget *parent = nullptr);

    ColourPicker *picker() const { return m_picker; }
    // Returns the dialog's own copy, not picker()->colour(), so the two agree only once the dialog
    // has stored the picker's value.
    RGBData colour() const { return m_colour; }

signals:
    void colourChanged(RGBData colour);

public slots:
    void setColour(RGBData colour);
    void setColours(std::vector<RGBData> colours);
    // Has the same parameter as ColourPicker::colourChanged, so it can receive that signal
    // directly.
    void onColourChanged(RGBData colour);
    void onSwatchColourSelected(RGBData colour);
    void accept() override;

private:
    ColourPicker *m_picker = nullptr;
    RGBData m_colour;
};
