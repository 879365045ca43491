/*
 * Checks the cards that edit colour: swatches, level sliders with their number boxes, the picker,
 * the painted frame and the rows for single parameters. Slider moves and editor changes are played
 * by emitting the signals directly, and the tests then read the other control or the grabbed
 * pixels. The swatch test uses the application's scene editor; the others that need an editor
 * build their own with nothing selected. Two rules run through the file: slider and box show the
 * same level, and showing a state sends no edit back.
 */
#include "orbisk/widgets/colour/colour_editor_cards.h"
#include "orbisk/widgets/colour/direct_colour_editor_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/tests/shell_test_support.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "lx_engine/editor/colour_editors.h"
#include "lx_engine/editor/editor.h"

#include "tarnix_core/selection/selection_manager.h"
#include "lx_engine/playback/hue_components.h"

#include "tarnix_widgets/colour_picker.h"
#include "tarnix_widgets/colour_slider.h"
#include "tarnix_widgets/dpi.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ColourCardsTests {

namespace {

// Belongs to the running application and is shared by whoever asks for it, so tests that emit
// editor signals use OwnEditors instead.
SceneEditor *sceneEditor()
{
    return ShellTest::app().engine()->sceneEditor();
}

// A live editor of its own with nothing selected: the cards' edits reach
// editors that have no fixture to change.
struct OwnEditors
{
    // The order of the members matters: the editor is created from the selection, and both colour
    // editors take the finished editor. Destruction runs the other way, so nothing outlives what
    // it points to.
    SelectionManager selection{{{3, 64}}};
    std::unique_ptr<Editor> editor = Editor::create(&selection, [](quint32 id) { return id; });
    IcmyEditor icmy{editor.get()};
    DirectColourEditor direct{editor.get()};
};

// The pictures are for looking at; the result of saving is not checked, so a folder that cannot be
// written fails no test.
void save(QWidget &widget, const char *name)
{
    widget.grab().save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QString::fromLatin1(name)));
}

} // namespace

TEST(ColourCards, SwatchColoursLevelsAndPlaces)
{
    ASSERT_NE(sceneEditor()->icmyEditor(), nullptr);
    IntensityEditorCardWidget intensity(sceneEditor()->icmyEditor());
    ColourTemperatureEditorCardWidget temperature(sceneEditor()->icmyEditor());
    ColourSwatchCardWidget hues(sceneEditor());

    EXPECT_EQ(IntensityEditorCardWidget::swatchLevels(), (std::vector<int>{255, 191, 127, 63, 0}));
    // Runs from 255 down to 0, so index 0 is the coolest swatch and index 6 the warmest.
    EXPECT_EQ(ColourTemperatureEditorCardWidget::swatchLevels(), (std::vector<int>{255, 214, 171, 128, 86, 43, 0}));
    ASSERT_EQ(intensity.swatches().size(), 5);
    // The swatch has the exact quarter step. The level 191 that goes with it would give 191 / 255
    // = 0.749, which is a different QColor.
    EXPECT_EQ(intensity.swatches()[1]->colour(), QColor::fromRgbF(0.75, 0.75, 0.75));
    ASSERT_EQ(temperature.swatches().size(), 7);
    EXPECT_EQ(temperature.swatches()[6]->colour(), QColor::fromRgbF(1.0, 0.5, 0.0)) << "warm orange";
    EXPECT_EQ(temperature.swatches()[0]->colour(), QColor::fromRgbF(0.0, 0.5, 1.0)) << "cool blue";
    const QColor middle = temperature.swatches()[3]->colour();
    // 128 lies a little above the middle of 0 to 255, so a trace of blue is left and pure white
    // cannot be asked for.
    EXPECT_GT(std::min({middle.red(), middle.green(), middle.blue()}), 240) << "128 is nearly white";

    ASSERT_EQ(hues.swatches().size(), 12);
    auto *grid = qobject_cast<QGridLayout *>(hues.layout());
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // Three to a row: swatch 4 sits in row 1, column 1, and its hue is 4 / 12, a third of the
        // circle, which is green.
        EXPECT_EQ(grid->itemAtPosition(i / 3, i % 3)->widget(), hues.swatches()[i]);
        EXPECT_EQ(hues.swatches()[i]->colour(), QColor::fromHsvF(i / 12.0, 1.0, 1.0, 1.0));
        // A click on a swatch must leave the keyboard focus where it was.
        EXPECT_EQ(hues.swatches()[i]->focusPolicy(), Qt::NoFocus);
    }
    const int side = int(dpiScaled(48));
    EXPECT_EQ(hues.swatches()[0]->minimumSizeHint(), QSize(side, side));

    const struct
    {
        QColor colour;
        quint64 bytes;
    } rgb[] = {{QColor(10, 20, 30, 40), 0x1F80281E140Aull}, {QColor(), 0x1880FF000000ull}};
    // The expected number also goes through RGBData, so both sides are compared in the same packed
    // form. The invalid colour is a case of its own and must still give a defined value.
    for (const auto &c : rgb)
        EXPECT_EQ(ColourSwatchButton::toRgbData(c.colour).packed(), RGBData::unpacked(c.bytes).packed());

    hues.resize(200, 280);
    save(hues, "colour_card_hues.png");
}

TEST(ColourCards, LevelCardsMapTheSliderAndShowStatesWithoutEcho)
{
    OwnEditors own;
    IcmyEditor *icmy = &own.icmy;
    IntensityEditorCardWidget intensity(icmy);
    ColourTemperatureEditorCardWidget temperature(icmy);
    EXPECT_EQ(intensity.slider()->objectName(), QStringLiteral("intensitySlider"));
    EXPECT_EQ(intensity.slider()->minimumWidth(), int(dpiScaled(40)));
    EXPECT_EQ(intensity.focusProxy(), intensity.spinBox());
    EXPECT_EQ(temperature.slider()->stops().size(), 3);

    // The two cards turn a level into a number differently: intensity rounds and temperature cuts
    // off. 0.999 * 255 is 254.7, giving 255 and 254; 0.5 * 255 is 127.5, giving 128 and 127.
    const struct
    {
        float level;
        int intensity, temperature;
    } cases[] = {{0.999f, 255, 254}, {0.5f, 128, 127}, {0.498f, 127, 126}, {1.0f, 255, 255}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        // Emitting the signal stands in for dragging the handle.
        emit intensity.slider()->levelChanged(c.level);
        emit temperature.slider()->levelChanged(c.level);
        EXPECT_EQ(intensity.spinBox()->value(), c.intensity);
        EXPECT_EQ(temperature.spinBox()->value(), c.temperature);
    }
    intensity.spinBox()->setValue(51);
    // The way back from the box: 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(intensity.slider()->level(), 0.2f);

    // No fixture edited: neither state is a single level.
    ASSERT_FALSE(icmy->intensity().hasValue());
    // The one count expected below is the signal emitted here by hand. A second would mean that
    // showing the state had written to the editor.
    QSignalSpy echoes(icmy, &IcmyEditor::valuesChanged);
    emit icmy->valuesChanged();
    for (QSpinBox *spin : {intensity.spinBox(), temperature.spinBox()})
        EXPECT_TRUE(spin->text().isEmpty());
    // -1 marks a slider with no level to show, which keeps it apart from a real level of 0; the
    // boxes go blank for the same reason.
    EXPECT_EQ(intensity.slider()->level(), -1.0f);
    EXPECT_EQ(temperature.slider()->level(), -1.0f);
    EXPECT_EQ(echoes.size(), 1);

    intensity.resize(120, 300);
    temperature.resize(120, 300);
    save(intensity, "colour_card_intensity_none.png");
    save(temperature, "colour_card_temperature_none.png");

    IcmyEditorWidget picker(icmy);
    EXPECT_EQ(picker.picker()->objectName(), QStringLiteral("colourPicker"));
    emit icmy->valuesChanged();
    picker.resize(260, 300);
    save(picker, "colour_card_picker.png");
}

TEST(ColourCards, CardPaintsARoundedFrame)
{
    EditorCardWidget card;
    // Each role gets a colour of its own, so a single pixel tells which role painted it.
    QPalette palette = card.palette();
    palette.setColor(QPalette::Base, QColor(0, 0, 255));
    palette.setColor(QPalette::AlternateBase, QColor(255, 0, 0));
    palette.setColor(QPalette::Window, QColor(0, 255, 0));
    card.setPalette(palette);
    // Fills the whole rectangle with the window colour first, so the corner shows green wherever
    // the rounded frame leaves it out.
    card.setAutoFillBackground(true);
    card.resize(80, 60);
    const QImage image = card.grab().toImage();
    EXPECT_EQ(image.pixelColor(40, 30), QColor(0, 0, 255)) << "base fill";
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 255, 0)) << "the corner is rounded off";
    const QColor edge = image.pixelColor(40, 0);
    // Asks for a clear share of red instead of an exact colour, since the pen may be blended with
    // what lies around it.
    EXPECT_GT(edge.red(), 100) << "alternate-base pen";
}

// What the level cards draw: the temperature band runs warm at the bottom
// through white to cool at the top, the intensity band black to white, and
// each swatch is filled with its own colour, hovered or not.
TEST(ColourCards, LevelCardsDrawTheirBandsAndSwatchesInTheirColours)
{
    OwnEditors own;
    IntensityEditorCardWidget intensity(&own.icmy);
    ColourTemperatureEditorCardWidget temperature(&own.icmy);
    // Allows 8 steps in each channel, because the first, middle and last pixel rows need not fall
    // exactly on the ends and the centre of the gradient.
    auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
               std::abs(a.blue() - b.blue()) <= 8;
    };
    auto text = [](const QColor &c) { return c.name().toStdString(); };
    const struct
    {
        const char *card;
        EditorCardWidget *widget;
        ColourSlider *slider;
        QColor bottom, middle, top;
    } bands[] = {
        {"temperature", &temperature, temperature.slider(), QColor(255, 128, 0), QColor(255, 255, 255),
         QColor(0, 128, 255)},
        {"intensity", &intensity, intensity.slider(), QColor(0, 0, 0), QColor(128, 128, 128), QColor(255, 255, 255)},
    };
    for (const auto &b : bands) {
        SCOPED_TRACE(b.card);
        b.widget->resize(120, 300);
        b.widget->show();
        // Lets the layout give the slider its final size before it is grabbed.
        QCoreApplication::processEvents();
        const QImage band = b.slider->grab().toImage();
        // Rows count downwards, so the last one is the bottom of the band, where level 0 belongs.
        const int x = band.width() / 2, last = band.height() - 1;
        EXPECT_TRUE(near(band.pixelColor(x, last), b.bottom)) << text(band.pixelColor(x, last));
        EXPECT_TRUE(near(band.pixelColor(x, last / 2), b.middle)) << text(band.pixelColor(x, last / 2));
        EXPECT_TRUE(near(band.pixelColor(x, 0), b.top)) << text(band.pixelColor(x, 0));
    }

    for (ColourSwatchButton *swatch : temperature.swatches() + intensity.swatches()) {
        SCOPED_TRACE(text(swatch->colour()));
        const QPoint centre = swatch->rect().center();
        // rgb() brings both sides to 8 bits a channel. The swatch colours are made from fractions
        // and held more finely, so comparing the QColors themselves could fail on a correct pixel.
        EXPECT_EQ(swatch->grab().toImage().pixelColor(centre).rgb(), swatch->colour().rgb());
        swatch->setAttribute(Qt::WA_UnderMouse, true);
        EXPECT_EQ(swatch->grab().toImage().pixelColor(centre).rgb(), swatch->colour().rgb()) << "no hover highlight";
        // Set back so that the swatch does not stay marked as hovered in the picture saved at the
        // end.
        swatch->setAttribute(Qt::WA_UnderMouse, false);
    }
    save(temperature, "colour_card_temperature_band.png");
}

TEST(DirectColourCard, ParameterRowsTakeTheirHueAndShowLevelsWithoutSignalling)
{
    // One name found in the hue table and one that is not; the unknown name falls back to a white
    // ramp.
    const struct
    {
        const char *name;
        QColor ramp;
    } names[] = {{"Red", HueComponents::displayColour(*HueComponents::find(QStringLiteral("Red")))},
                 {"Plum of no table", QColor(Qt::white)}};
    for (const auto &n : names) {
        SCOPED_TRACE(n.name);
        DirectParameterWidget row;
        row.setName(QString::fromLatin1(n.name));
        EXPECT_EQ(row.label()->text(), QString::fromLatin1(n.name));
        EXPECT_EQ(row.slider()->colour(), n.ramp);
        EXPECT_EQ(row.slider()->objectName(), QStringLiteral("hueTableParameterSlider"));
        EXPECT_EQ(row.slider()->minimumWidth(), 255);
        EXPECT_EQ(row.spinBox()->objectName(), QStringLiteral("hueTableParameterSpinBox"));
        QSignalSpy changed(&row, &DirectParameterWidget::levelChanged);
        row.setLevel(200);
        EXPECT_EQ(row.spinBox()->value(), 200);
        row.clear();
        EXPECT_TRUE(row.spinBox()->text().isEmpty());
        EXPECT_EQ(row.slider()->level(), -1.0f);
        // Neither setLevel() nor clear() may signal, or showing the editor's values would come
        // back to it as edits.
        EXPECT_EQ(changed.size(), 0);
        const struct
        {
            float level;
            // These levels round like the intensity card: 127.5 is sent as 128.
            int sent;
        } levels[] = {{0.999f, 255}, {0.5f, 128}};
        for (const auto &l : levels) {
            emit row.slider()->levelChanged(l.level);
            EXPECT_EQ(row.level(), l.sent);
            EXPECT_EQ(row.spinBox()->value(), l.sent);
        }
        // One signal for each slider move. The box follows the slider too, and its own change must
        // not send a second.
        EXPECT_EQ(changed.size(), 2);
        row.resize(320, row.sizeHint().height());
        save(row, n.ramp == QColor(Qt::white) ? "direct_row_unknown.png" : "direct_row_known.png");
    }

    // With nothing edited the card holds only its stretch.
    OwnEditors own;
    DirectColourEditor *direct = &own.direct;
    DirectColourEditorWidget card(direct);
    // Both signals are sent with nothing to edit, so the card has to build and fill an empty set
    // of rows without failing.
    emit direct->editableFunctionsChanged();
    emit direct->valuesChanged(direct->values());
    EXPECT_TRUE(card.parameters().empty());
    EXPECT_EQ(card.innerLayout()->count(), 1);
}

} // namespace ColourCardsTests
