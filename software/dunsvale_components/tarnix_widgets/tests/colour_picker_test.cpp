/*
 * Exercises ColourPicker as a whole: colours go in through setters, handler methods, actions or
 * simulated input, and the checks read them back from colour(), the child widgets, signals and
 * grabbed images. The fixture finds the picker's parts by object name, so those names are a
 * contract between the widget and these tests. gtest builds a new fixture for each test, but the
 * palette model is reached through a shared instance(), so the palette test takes out what it put
 * in. Two states recur: a complete colour flagged RGBData::All, and RGBData(), which colour()
 * returns for a mixed, empty or incomplete selection.
 */
#include "tarnix_widgets/colour_palette.h"
#include "tarnix_widgets/colour_picker.h"
#include "tarnix_widgets/rgb_colour.h"

#include "widget_test_app.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds a complete colour. The defaults, alpha 255 and temperature 128, are also the values the
// picker falls back to when those rows are hidden, so a comparison with a three-argument colour
// checks these two bytes as well.
RGBData pickerTestColour(quint8 red, quint8 green, quint8 blue, quint8 alpha = 255, quint8 temperature = 128)
{
    return RGBData{red, green, blue, alpha, temperature, RGBData::All};
}

class ColourPickerTest : public ::testing::Test
{
protected:
    void SetUp() override { WidgetTestSupport::application(); }

    // A call whose result is dropped still tests that the widget exists with this type and name.
    // EXPECT is used because gtest's ASSERT macros only work in functions returning void; a miss
    // is recorded and the null pointer goes back to the caller.
    template <class T>
    T *child(const char *name)
    {
        T *found = picker.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    ColourSpinBox *spin(const char *name) { return child<ColourSpinBox>(name); }
    ColourSlider *slider(const char *name) { return child<ColourSlider>(name); }
    // isVisibleTo answers whether the child would be visible if the picker were shown, so rows can
    // be checked while the window itself stays hidden.
    bool shown(const char *name) { return child<QWidget>(name)->isVisibleTo(&picker); }

    ColourPicker picker;
};

TEST_F(ColourPickerTest, StartsInTheWheelViewWithOpaqueBlack)
{
    EXPECT_EQ(picker.colour(), pickerTestColour(0, 0, 0));
    EXPECT_EQ(picker.view(), ColourPicker::HueSaturation);
    EXPECT_EQ(picker.mode(), 0);
    EXPECT_EQ(picker.colourModel(), ColourPicker::Rgb);
    // Only existence is checked here, through child(). Name lookup is case-sensitive, so the
    // lower-case s in temperatureslider has to match the widget's object name.
    for (const char *name : {"redSlider", "greenSlider", "blueSlider", "hueSlider", "saturationSlider", "intensitySlider",
                             "temperatureslider", "alphaSlider", "intensityVerticalSlider", "temperatureVerticalSlider",
                             "alphaVerticalSlider"})
        child<ColourSlider>(name);
    for (const char *name : {"redSpinBox", "greenSpinBox", "blueSpinBox", "hueSpinBox", "saturationSpinBox",
                             "intensitySpinBox", "temperatureSpinBox", "alphaSpinBox"})
        child<ColourSpinBox>(name);
    child<HSPicker>("hsPicker");
    EXPECT_EQ(child<QAction>("hsAction")->text(), QStringLiteral("HSI"));
    EXPECT_EQ(child<QAction>("cmyAction")->text(), QStringLiteral("CMY"));
    EXPECT_TRUE(child<QAction>("hsAction")->isChecked());
    EXPECT_EQ(child<QAction>("paletteAction")->data().toInt(), 3);
    EXPECT_EQ(child<QAction>("saveAction")->toolTip(), QStringLiteral("Save to palette"));
    EXPECT_EQ(child<QAction>("editAction")->toolTip(), QStringLiteral("Edit palette"));
    EXPECT_FALSE(QIcon(QStringLiteral(":/tarnix_widgets/icons/colour_picker/palettes.svg")).isNull());

    struct Visibility
    {
        const char *name;
        bool visible;
    } expected[] = {{"hsPicker", true},         {"intensityVerticalSlider", true}, {"alphaVerticalSlider", false},
                    {"temperatureVerticalSlider", false}, {"redSlider", false},    {"redSpinBox", true},
                    {"alphaSpinBox", false},    {"temperatureSpinBox", false},    {"palettesButton", false},
                    {"saveButton", false},      {"editButton", false}};
    for (const Visibility &v : expected)
        EXPECT_EQ(shown(v.name), v.visible) << v.name;
    EXPECT_EQ(child<ColourLabel>("previewLabel")->size(), QSize(40, 40));
}

TEST_F(ColourPickerTest, MultipleSelectionsShowWhatAgrees)
{
    // Equal colours collapse into one: the picker reports that colour and the overlay, which holds
    // the colours of a mixed selection, stays empty.
    picker.setColours({pickerTestColour(10, 20, 30), pickerTestColour(10, 20, 30)});
    EXPECT_EQ(picker.colour(), pickerTestColour(10, 20, 30));
    EXPECT_TRUE(picker.overlay()->colours().empty());

    QSignalSpy changed(&picker, &ColourPicker::colourChanged);
    // Red 10 and green 20 agree and stay on display, while blue 30 against 90 does not: its box
    // goes blank and its slider gets a negative level, meaning no marker. Setting the selection is
    // not an edit, so colourChanged stays quiet.
    picker.setColours({pickerTestColour(10, 20, 30), pickerTestColour(10, 20, 90)});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(picker.colour(), RGBData());
    EXPECT_EQ(spin("redSpinBox")->text(), QStringLiteral("10"));
    EXPECT_EQ(spin("greenSpinBox")->text(), QStringLiteral("20"));
    EXPECT_EQ(spin("blueSpinBox")->text(), QString());
    EXPECT_LT(slider("blueSlider")->level(), 0.0f);
    EXPECT_FLOAT_EQ(slider("redSlider")->level(), 10 / 255.0f);
    EXPECT_EQ(picker.overlay()->colours().size(), 2u);
    EXPECT_LT(child<HSPicker>("hsPicker")->hue(), 0.0f) << "no marker for a mixed selection";

    // The spin box emptied by the selection reports nothing until a value is typed.
    QSignalSpy typed(spin("blueSpinBox"), &ColourSpinBox::colourChanged);
    spin("blueSpinBox")->emitColour();
    EXPECT_EQ(typed.count(), 0);
    // Replacing the text and calling emitColour together give exactly one report. The typed 77
    // joins the red 10 and green 20 the selection agreed on, which makes a complete colour again.
    spin("blueSpinBox")->findChild<QLineEdit *>()->setText(QStringLiteral("77"));
    spin("blueSpinBox")->emitColour();
    ASSERT_EQ(typed.count(), 1);
    EXPECT_EQ(picker.colour(), pickerTestColour(10, 20, 77));
    EXPECT_TRUE(picker.overlay()->colours().empty()) << "an edit leaves the selection behind";

    // No colours, one incomplete colour, and a complete colour beside an incomplete one. In the
    // last list the bytes 1, 2, 3 agree, yet the boxes must still be blank: one incomplete colour
    // makes the whole selection unknown.
    const std::vector<std::vector<RGBData>> blanks = {
        {},
        {RGBData{1, 2, 3, 255, 128, 0x0F}},
        {pickerTestColour(1, 2, 3), RGBData{1, 2, 3, 255, 128, 0x0F}},
    };
    for (const auto &list : blanks) {
        picker.setColours(list);
        EXPECT_EQ(picker.colour(), RGBData());
        for (const char *name : {"redSpinBox", "hueSpinBox", "intensitySpinBox"})
            EXPECT_EQ(spin(name)->text(), QString()) << name << " of " << list.size();
    }

    // Thousands of colours, some incomplete, neither hang nor leave a colour.
    std::vector<RGBData> many;
    // The casts wrap at 256, so i = 300 gives red 44 and green 42. The incomplete colour sits at
    // index 5000, so looking at only the start of the list would miss it.
    for (int i = 0; i < 10000; ++i)
        many.push_back(i == 5000 ? RGBData() : pickerTestColour(quint8(i), quint8(i / 7), 3));
    picker.setColours(many);
    EXPECT_EQ(picker.colour(), RGBData());
    // grab() renders the picker without showing it, so the large selection also goes through the
    // paint code.
    picker.resize(500, 300);
    EXPECT_FALSE(picker.grab().isNull());
}

TEST_F(ColourPickerTest, ColourModelsAndLevelRounding)
{
    picker.setView(ColourPicker::Sliders);
    EXPECT_EQ(picker.view(), ColourPicker::Sliders);
    EXPECT_TRUE(shown("redSlider"));
    EXPECT_FALSE(shown("hsPicker"));
    // 0.5 * 255 is 127.5, which must round up to 128 and not be cut to 127.
    picker.handleLevelChange(ColourSlider::Red, 0.5f);
    EXPECT_EQ(picker.colour().red, 128);
    EXPECT_EQ(spin("redSpinBox")->text(), QStringLiteral("128"));

    QSignalSpy models(&picker, &ColourPicker::colourModelChanged);
    child<QAction>("cmyAction")->trigger();
    EXPECT_EQ(picker.colourModel(), ColourPicker::Cmy);
    EXPECT_EQ(models.count(), 1);
    EXPECT_EQ(picker.mode(), 2);
    EXPECT_EQ(child<QToolButton>("slidersButton")->defaultAction(), child<QAction>("cmyAction"));
    // at(0) depends on child order: a QLabel, or a subclass of it, placed ahead of this one would
    // shift the index. The row widgets are reused for both models, so redSlider keeps its name
    // while its component becomes Cyan.
    EXPECT_EQ(picker.findChildren<QLabel *>().at(0)->text(), QStringLiteral("C"));
    EXPECT_EQ(slider("redSlider")->component(), ColourSlider::Cyan);
    // Inverting the stored red byte would give 255 - 128 = 127 and a level of about 0.498. The
    // expected 128 and 0.5 require the exact level to survive the model change: 1 - 0.5 = 0.5,
    // rounded as before.
    EXPECT_EQ(spin("redSpinBox")->text(), QStringLiteral("128"));
    EXPECT_FLOAT_EQ(slider("redSlider")->level(), 0.5f);

    // Cyan 0 is full red.
    picker.handleLevelChange(ColourSlider::Cyan, 0.0f);
    EXPECT_EQ(picker.colour().red, 255);
    // The component names the row and the current model decides the meaning of the value: under
    // Cmy, 255 in the green row gives 255 - 255 = 0 green.
    picker.handleSpinBox(ColourSlider::Green, 255);
    EXPECT_EQ(picker.colour().green, 0);
    picker.setColourModel(ColourPicker::Rgb);
    EXPECT_TRUE(child<QAction>("rgbAction")->isChecked());
    EXPECT_EQ(spin("redSpinBox")->text(), QStringLiteral("255"));
}

TEST_F(ColourPickerTest, HueEditsOnMixedAndGreyColours)
{
    // The two colours differ in hue, saturation and intensity, so after the edit only the hue is
    // known. White is what zero saturation at full intensity gives, whatever the hue.
    picker.setColours({pickerTestColour(255, 0, 0), pickerTestColour(100, 100, 120)});
    picker.handleLevelChange(ColourSlider::Hue, 0.3f);
    EXPECT_EQ(picker.colour(), pickerTestColour(255, 255, 255));

    picker.setColour(pickerTestColour(100, 100, 100));
    // A grey has no saturation, so a new hue must leave its bytes alone, and the intensity of 100
    // is kept.
    picker.handleLevelChange(ColourSlider::Hue, 0.6f);
    EXPECT_EQ(picker.colour(), pickerTestColour(100, 100, 100));

    // Level 1.0 is 360 degrees, the same angle as 0, and the box shows it as 0. Stepping up from
    // 359 wraps in the same way and reports the wrapped value once.
    picker.handleLevelChange(ColourSlider::Hue, 1.0f);
    EXPECT_EQ(spin("hueSpinBox")->text(), QStringLiteral("0"));
    ColourSpinBox *hue = spin("hueSpinBox");
    hue->showValue(359);
    QSignalSpy stepped(hue, &ColourSpinBox::colourChanged);
    hue->stepBy(1);
    EXPECT_EQ(hue->value(), 0);
    ASSERT_EQ(stepped.count(), 1);
    EXPECT_EQ(stepped.at(0).at(1).toInt(), 0);

    // Typed keys reach the spin box like a user's.
    picker.setColour(pickerTestColour(0, 0, 0));
    ColourSpinBox *red = spin("redSpinBox");
    // Selecting the text first makes the typed digits replace the 0 instead of extending it.
    red->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(red, QStringLiteral("200"));
    QTest::keyClick(red, Qt::Key_Return);
    EXPECT_EQ(picker.colour(), pickerTestColour(200, 0, 0));
    EXPECT_EQ(spin("hueSpinBox")->text(), QStringLiteral("0"));
    EXPECT_EQ(spin("intensitySpinBox")->text(), QStringLiteral("200"));
}

TEST_F(ColourPickerTest, WheelEditsKeepAKnownIntensity)
{
    picker.setColour(pickerTestColour(0, 0, 0));
    // The saturation of 999 lies above the byte range and acts as 255.
    picker.handleColourPicker(120, 999);
    EXPECT_EQ(picker.colour(), pickerTestColour(0, 255, 0)) << "black has no intensity to keep";
    // The largest component, 128, is the intensity. Moving to hue 240 at full saturation keeps it,
    // so the result is blue 128 and not 255.
    picker.setColour(pickerTestColour(128, 0, 0));
    picker.handleColourPicker(240, 255);
    EXPECT_EQ(picker.colour(), pickerTestColour(0, 0, 128));
    EXPECT_EQ(child<HSPicker>("hsPicker")->hue(), 240 / 360.0f);
}

TEST_F(ColourPickerTest, OptionsShowRowsAndResetTheirBytes)
{
    // In the wheel view an option brings up the spin box and the vertical slider; the horizontal
    // slider belongs to the Sliders view.
    picker.setOption(ColourPicker::ShowAlpha, true);
    EXPECT_TRUE(shown("alphaSpinBox"));
    EXPECT_TRUE(shown("alphaVerticalSlider"));
    EXPECT_FALSE(shown("alphaSlider"));
    picker.setColour(pickerTestColour(10, 20, 30, 128));
    EXPECT_EQ(picker.colour().alpha, 128);
    EXPECT_EQ(spin("alphaSpinBox")->text(), QStringLiteral("128"));

    picker.resize(picker.sizeHint());
    const QImage image = picker.grab().toImage();
    const QRect preview = child<ColourLabel>("previewLabel")->geometry();
    // The points lie 10 pixels apart on one row, either side of the centre, and must fall on
    // squares of different tone.
    const QColor a = image.pixelColor(preview.center() + QPoint(-5, -5));
    const QColor b = image.pixelColor(preview.center() + QPoint(5, -5));
    EXPECT_NE(a, b) << "the checkerboard shows under alpha 128";

    QSignalSpy changed(&picker, &ColourPicker::colourChanged);
    // Hiding the row also resets its byte, so no invisible alpha of 128 stays in the colour. Since
    // that changes the colour, it is reported, once.
    picker.setOption(ColourPicker::ShowAlpha, false);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<RGBData>().alpha, 255);
    EXPECT_FALSE(shown("alphaSpinBox"));

    picker.setOption(ColourPicker::ShowTemperature, true);
    picker.handleSpinBox(ColourSlider::Temperature, 10);
    EXPECT_EQ(picker.colour().temperature, 10);
    picker.setOption(ColourPicker::ShowTemperature, false);
    EXPECT_EQ(picker.colour().temperature, 128);

    // preview still holds the rectangle measured earlier, so these samples rely on the label
    // staying in place when rows come and go.
    const QImage opaque = picker.grab().toImage();
    EXPECT_EQ(opaque.pixelColor(preview.center()), QColor(10, 20, 30));
    EXPECT_EQ(opaque.pixelColor(preview.center() + QPoint(-5, -5)), QColor(10, 20, 30));
}

TEST_F(ColourPickerTest, PaletteViewNeedsPalettes)
{
    QSignalSpy views(&picker, &ColourPicker::viewChanged);
    picker.setView(ColourPicker::Palette);
    EXPECT_EQ(picker.view(), ColourPicker::HueSaturation);
    // The action path must be refused like setView, and the check mark has to stay with the view
    // that is really active.
    child<QAction>("paletteAction")->trigger();
    EXPECT_EQ(picker.view(), ColourPicker::HueSaturation);
    EXPECT_TRUE(child<QAction>("hsAction")->isChecked());
    EXPECT_EQ(views.count(), 0);

    ColourPalette palette;
    // The model receives a pointer to a local object, so the palette has to be removed again
    // before it goes out of scope.
    ColourPaletteModel::instance()->insertPalette(0, &palette);
    EXPECT_TRUE(picker.hasPalettes());
    EXPECT_TRUE(shown("palettesButton"));
    EXPECT_TRUE(shown("saveButton"));

    picker.setColour(pickerTestColour(1, 2, 3));
    picker.show();
    picker.saveColourToPalette();
    ASSERT_EQ(palette.count(), 1);
    EXPECT_EQ(palette.colourAt(0), pickerTestColour(1, 2, 3));

    picker.setView(ColourPicker::Palette);
    EXPECT_EQ(picker.view(), ColourPicker::Palette);
    EXPECT_EQ(views.count(), 1);
    EXPECT_TRUE(shown("editButton"));
    EXPECT_FALSE(shown("saveButton"));
    // Switched on so that the removal below can show that falling back to the wheel also ends
    // editing.
    child<QAction>("editAction")->setChecked(true);

    // Losing the last palette while shown goes back to the wheel.
    ColourPaletteModel::instance()->removePalette(0);
    EXPECT_EQ(picker.view(), ColourPicker::HueSaturation);
    EXPECT_FALSE(child<QAction>("editAction")->isChecked());
    EXPECT_FALSE(shown("palettesButton"));
    picker.hide();
}

TEST_F(ColourPickerTest, WheelMarksTheColourAndEverySelectedColour)
{
    picker.resize(picker.sizeHint());
    HSPicker *wheel = child<HSPicker>("hsPicker");
    // The reference image without markers. It is taken after the resize so that later grabs have
    // the same size and can be compared pixel by pixel.
    picker.setColours({});
    const QImage blank = wheel->grab().toImage();
    // Scans an 11 by 11 block for a change from the blank wheel. Points on the rim reach past the
    // image edge; there pixelColor returns an invalid colour for both images, which counts as
    // equal.
    auto differsNear = [&](const QImage &image, QPoint at) {
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5; dx <= 5; ++dx)
                if (image.pixelColor(at + QPoint(dx, dy)) != blank.pixelColor(at + QPoint(dx, dy)))
                    return true;
        return false;
    };
    const QPoint red = wheel->positionFor(0.0f, 1.0f), blue = wheel->positionFor(2 / 3.0f, 1.0f);
    picker.setColour(pickerTestColour(255, 0, 0));
    EXPECT_TRUE(differsNear(wheel->grab().toImage(), red));
    picker.setColours({pickerTestColour(255, 0, 0), pickerTestColour(0, 0, 255)});
    const QImage both = wheel->grab().toImage();
    EXPECT_TRUE(differsNear(both, red));
    EXPECT_TRUE(differsNear(both, blue));
    // Each view paints.
    for (ColourPicker::View view : {ColourPicker::Sliders, ColourPicker::HueSaturation})
    {
        picker.setView(view);
        EXPECT_FALSE(picker.grab().toImage().isNull());
    }
}

TEST_F(ColourPickerTest, ColourLabelReportsOnlyCompleteColours)
{
    ColourLabel label;
    label.resize(30, 30);
    QSignalSpy clicked(&label, &ColourLabel::clicked);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
    label.setColour(pickerTestColour(5, 6, 7));
    // The same label now holds a complete colour, and a right click is reported too.
    QTest::mouseClick(&label, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 1);

    ColourPickerDialog dialog;
    QSignalSpy dialogChanged(&dialog, &ColourPickerDialog::colourChanged);
    dialog.setColour(pickerTestColour(9, 9, 9));
    EXPECT_EQ(dialog.colour(), pickerTestColour(9, 9, 9));
    EXPECT_EQ(dialogChanged.count(), 1);
    // Like the picker inside a mixed selection, the dialog has no single colour to give, so
    // callers must expect RGBData() here.
    dialog.setColours({pickerTestColour(1, 1, 1), pickerTestColour(2, 2, 2)});
    EXPECT_EQ(dialog.colour(), RGBData());
}

} // namespace
