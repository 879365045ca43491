#pragma once

// A pixel wall playing a pattern preset: where each pixel stands in the
// pattern and its cycle, and the scene editor's page that edits the preset.

#include "pixel_wall_fixture.h"

#include "orbisk/widgets/presets/preset_property_editors.h"
#include "orbisk/widgets/presets/preset_template_editor_widget.h"
#include "orbisk/widgets/presets/preset_template_property_editor_widget.h"
#include "orbisk/widgets/scene/scene_editor_properties_widget.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_el_editor.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_row_model.h"
#include "orbisk/widgets/scene_editor/time_cursor.h"
#include "orbisk/widgets/tests/timeline_input_support.h"

#include "lx_gui/widgets/preset_element_editor.h"

#include "lx_objects/programming/fx_table.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTimer>

#include <QFile>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <thread>

namespace editing_while_simulated {

// The pattern kinds these presets use, over a grid of width × height.
struct Pattern
{
    enum Kind { Linear = 0, Radial = 1, Angular = 2, Box = 3, MirroredLinear = 6, Chevron = 8 };
    Kind kind = Radial;
    double angle = 0, twist = 0;
    quint32 repeatCount = 0x8000;
    int repeatMode = 1;
    bool radialFit = false;

    double at(int x, int y, int width, int height) const
    {
        const double u = x + 0.5 - width / 2.0, v = y + 0.5 - height / 2.0;
        double e = 0;
        if (kind == Linear) {
            const double a = angle * 0.017453292519943295;
            const double range = width * std::abs(std::cos(a)) + height * std::abs(std::sin(a));
            e = 0.5 + (u * std::cos(a) + v * std::sin(a)) / range;
        } else if (kind == Angular) {
            // Clockwise from straight above the centre, twisted into a
            // spiral in whole degrees.
            e = std::fmod(std::atan2(v, u) * 57.29577951308232 - angle + 90 + 720, 360);
            if (twist != 0) {
                const double a = angle * 0.017453292519943295;
                const double range = width * std::abs(std::cos(a)) + height * std::abs(std::sin(a));
                const int degrees = int(e - std::sqrt(u * u + v * v) * twist / (range / 2));
                e = ((degrees % 360) + 360) % 360;
            }
            e /= 360;
        } else if (kind == Box) {
            const double fx = width / 2.0, fy = height / 2.0, m = std::min(fx, fy), ax = std::abs(u), ay = std::abs(v);
            if (ax > fx - fy + ay)
                e = ax < fx - m ? 0 : (ax - (fx - m)) / m;
            else
                e = ay < fy - m ? 0 : (ay - (fy - m)) / m;
        } else if (kind == MirroredLinear) {
            // Distance from the centre line across the direction.
            const double a = angle * 0.017453292519943295;
            const double range = (width * std::abs(std::cos(a)) + height * std::abs(std::sin(a))) / 2;
            e = std::abs(u * std::cos(a) + v * std::sin(a)) / range;
        } else if (kind == Chevron) {
            // A ramp along the direction bent into a V opening by the twist.
            const double m = std::min(width, height), X = 2 * u / m, Y = 2 * v / m;
            const double a = angle * 0.017453292519943295, c = std::cos(a), s = std::sin(a);
            e = (std::tan(twist * M_PI / 180) * std::abs(c * X - s * Y) + s * X + c * Y) / 2;
            e = repeatMode == 0 ? std::min(1.0, std::max(0.0, e)) : e - std::floor(e);
        } else {
            const double range = radialFit ? std::sqrt(double(width * width + height * height)) / 2 : height / 2.0;
            e = std::sqrt(u * u + v * v) / range;
            if (repeatMode == 0)
                e = std::min(e, 1.0);
        }
        if (repeatMode != 0) {
            const float p = 65536.0f / float(repeatCount);
            const double q = std::trunc(e / double(p));
            e = (e - double(float(quint32(q)) * p)) / double(p);
            if (repeatMode == 2 && (quint32(q) & 1))
                e = 1 - e;
        }
        return e;
    }
};

// Where in its cycle of P hundredths an effect stands at clock c, started
// at 0 with phase u: a 16-bit fraction.
inline qint64 cyclePhase(qint64 c, qint64 period, qint64 phase)
{
    const qint64 offset = (period + phase) % period;
    // A multiply, not a shift: a clock before the start is negative.
    return (((c + offset) * 65536) / period) & 0xFFFF;
}

// An effect's period, phase and width as its element keeps them: in tens,
// hundreds, ... once any of them passes 4095.
struct Stored
{
    qint64 period, phase, width;
};
inline Stored stored(qint64 period, qint64 phase, qint64 width)
{
    qint64 unit = 1;
    while (std::max({period, phase, width}) > 4095) {
        period /= 10;
        phase /= 10;
        width /= 10;
        unit *= 10;
    }
    return {period * unit, phase * unit, width * unit};
}

// A 128-entry waveform sampled at a 16-bit position.
inline qint64 sample(const CurveTable &table, qint64 p)
{
    if (p >= 0x10000)
        return table[127];
    const qint64 x = p * 127, i = x >> 16, f = x & 0xFFFF;
    return table[size_t(i)] + (((table[size_t(i + 1)] - table[size_t(i)]) * f + 0x8000) >> 16);
}

// From b towards a by the 16-bit fraction s.
inline Rgb mix(const Rgb &a, const Rgb &b, qint64 s)
{
    Rgb c;
    for (size_t k = 0; k < 3; ++k)
        c[k] = int(std::lround(b[k] + (a[k] - b[k]) * double(s) / 65536.0));
    return c;
}

// A colour as the sequences split it: its hue at full and its brightness.
inline Lit litOf(const Rgb &c)
{
    const int top = std::max({c[0], c[1], c[2]});
    if (top == 0)
        return {White, 0};
    return {{int(std::lround(c[0] * 255.0 / top)), int(std::lround(c[1] * 255.0 / top)), int(std::lround(c[2] * 255.0 / top))},
            top / 255.0};
}

// Hue (a turn is 65536), saturation and value (65536 is 1) of a colour, in
// the controllers' integer steps.
struct Hsv
{
    quint32 hue = 0, saturation = 0, value = 0;
};
inline Hsv hsvOf(const Rgb &c)
{
    const quint32 R = quint32(c[0]), G = quint32(c[1]), B = quint32(c[2]);
    const quint32 M = std::max({R, G, B});
    Hsv out;
    out.value = (M * 65536 + 127) / 255;
    if (out.value == 0)
        return out;
    const quint32 half = out.value / 2;
    const quint32 r = (R * 65536 + half) / out.value, g = (G * 65536 + half) / out.value,
                  b = (B * 65536 + half) / out.value;
    const quint32 ir = 255 - r, ig = 255 - g, ib = 255 - b;
    quint32 mn = r;
    if (ir < ig)
        mn = g;
    if (255 - mn < ib)
        mn = b;
    const quint32 d = 255 - mn;
    out.saturation = (d * 65536 + 127) / 255;
    if (d == 0)
        return out;
    const auto ratio = [&](quint32 x) { return (x * 65536 + d / 2) / d; };
    quint32 base, fraction;
    if (ir < ig && ir < ib) {
        if (ig < ib) {
            base = 0;
            fraction = 65536 - ratio(ig);
        } else {
            base = 5 * 65536;
            fraction = ratio(ib);
        }
    } else if (ig < ib) {
        if (ir < ib) {
            base = 65536;
            fraction = ratio(ir);
        } else {
            base = 2 * 65536;
            fraction = 65536 - ratio(ib);
        }
    } else if (ir < ig) {
        base = 4 * 65536;
        fraction = 65536 - ratio(ir);
    } else {
        base = 3 * 65536;
        fraction = ratio(ig);
    }
    out.hue = (base + fraction + 3) / 6;
    return out;
}

// A 16-bit channel over its whole range at a 16.16 fraction.
inline qint64 wideAt(qint64 fraction) { return std::min<qint64>(65535, (65535 * fraction + 32768) >> 16); }

// A colour of that hue and saturation at the given value (65536 is 1).
inline Rgb rgbOf(quint32 hue, quint32 saturation, quint32 value)
{
    const quint32 h6 = 6 * (hue & 0xFFFF), t = (((h6 & 0xFFFF) + 254) * 255) >> 16;
    const Rgb sectors[6] = {{255, int(t), 0}, {255 - int(t), 255, 0}, {0, 255, int(t)},
                            {0, 255 - int(t), 255}, {int(t), 0, 255}, {255, 0, 255 - int(t)}};
    Rgb c = sectors[h6 >> 16];
    for (int &k : c)
        k = int(((255 - (((255 - quint32(k)) * saturation + 32768) >> 16)) * value + 32768) >> 16);
    return c;
}

// A colour's hue turned round the wheel by the three hue waveforms (cyan,
// magenta, yellow), f a 16-bit way through the turn: each channel rides
// its waveform as far as the colour is saturated, on the colour's light.
inline Lit hueTurned(const std::array<CurveTable, 3> &waves, const Rgb &colour, qint64 f)
{
    const Hsv hsv = hsvOf(colour);
    const qint64 amplitude = (wideAt(hsv.saturation / 2) * 255 / 65535) * 257;
    Rgb hue;
    for (size_t k = 0; k < 3; ++k) {
        const qint64 v = std::clamp<qint64>((amplitude * sample(waves[k], f) + 0x8000) >> 16, 0, 65535);
        hue[k] = 255 - int(std::lround(double(v) * 255 / 65535));
    }
    return {hue, double(wideAt(hsv.value)) / 65535};
}

// What pixel (x, y) of a grid of width × height shows at clock c.
using Look = std::function<Rgb(int x, int y, int width, int height, qint64 c)>;
// The same, and how bright.
using LitLook = std::function<Lit(int x, int y, int width, int height, qint64 c)>;

// A list of colours stepped through once a loop, each step fading into
// the next for the fade's share of the step.
struct Steps
{
    std::vector<Rgb> colours{{190, 229, 255}, {175, 87, 255}, {103, 253, 255}, {255, 66, 97}};
    int loopMs = 5000, fadeMs = 1250;
    bool inwards = false;
    Pattern pattern;
    // Where pixel (x, y) stands in the cycle of P hundredths, in place of
    // the pattern: for lists played over a row of fixtures.
    std::function<qint64(int x, int y, qint64 P)> offset;

    // The colour pixel (x, y) leaves at clock c, the one it fades into and
    // how far it is on the way, 0 to 0x10000.
    struct Place
    {
        size_t from, to;
        qint64 towards;
    };
    Place placeAt(int x, int y, int w, int h, qint64 c) const
    {
        const qint64 P = loopMs / 10, Q = P, n = qint64(colours.size());
        const qint64 S = P / n, F = fadeMs / 10;
        const qint64 hold = (std::max<qint64>(S, 1) - F) * 4095 / std::max<qint64>(S, 1);
        const qint64 hold16 = hold * 0x10000 / 4095;
        const qint64 k = offset ? offset(x, y, P) : qint64(unsigned(double(P) * pattern.at(x, y, w, h)));
        const qint64 u = inwards ? (k + Q) % P : P - (k + Q) % P;
        const qint64 f = cyclePhase(c, P, u);
        // The list closes on its first colour.
        const qint64 stepWidth = std::max<qint64>(2, ((0x10000 / n) & 0xFFFF) + 1);
        const qint64 i = ((f << 16) / stepWidth) >> 16;
        const qint64 r = ((f - stepWidth * i) << 16) / stepWidth;
        const size_t from = size_t(i % n), to = size_t((i + 1) % n);
        return {from, to, r <= hold16 ? 0 : (((r - hold16) << 16) / (0x10000 - hold16))};
    }
    Look look() const
    {
        return [*this](int x, int y, int w, int h, qint64 c) {
            const Place at = placeAt(x, y, w, h, c);
            return at.towards == 0 ? colours[at.from] : mix(colours[at.to], colours[at.from], at.towards);
        };
    }
    // The brightness and the hue each move on their own, so that a step
    // through black dims the light without darkening its hue.
    LitLook litLook() const
    {
        return [*this](int x, int y, int w, int h, qint64 c) {
            const Place at = placeAt(x, y, w, h, c);
            const Lit from = litOf(colours[at.from]), to = litOf(colours[at.to]);
            return Lit{mix(to.hue, from.hue, at.towards), from.level + (to.level - from.level) * double(at.towards) / 0x10000};
        };
    }
};

class PatternPresetsOnArrays : public PixelWall
{
protected:
    using Values = std::vector<std::pair<PresetTemplates::PropertyKey, QVariant>>;

    // Each pixel's place in the wall's fixture order, from 0: the order a
    // row preset spreads its cycle over.
    std::vector<qint64> orderPlaces() const
    {
        std::vector<qint64> places;
        for (const Placed &pixel : pixels) {
            const auto fixture = Archive::getObject<Fixture>(pixel.fixture, db);
            EXPECT_TRUE(fixture);
            EXPECT_GE(fixture ? fixture->fixtureLastWord() : 0u, 1u) << "the wall's fixtures are numbered";
            places.push_back(fixture ? qint64(fixture->fixtureLastWord()) - 1 : 0);
        }
        return places;
    }

    // The project's square waveform: on for the first half of the cycle.
    CurveTable square() const
    {
        const auto table = Archive::getObject<FxTable>(1, db);
        EXPECT_TRUE(table);
        if (!table)
            return {};
        EXPECT_EQ(table->table()[0], 0);
        EXPECT_EQ(table->table()[32], 65536);
        EXPECT_EQ(table->table()[96], 0);
        return table->table();
    }

    // The project's half-sine waveform, which the waves are drawn with.
    CurveTable halfSine() const
    {
        const auto table = Archive::getObject<FxTable>(14, db);
        EXPECT_TRUE(table);
        if (!table)
            return {};
        for (size_t i = 0; i < 128; ++i)
            EXPECT_NEAR(table->table()[i], 65536 * std::sin(M_PI * double(i) / 127), 700) << "entry " << i;
        return table->table();
    }

    // The project's three hue waveforms, which turn a colour round the
    // wheel together.
    std::array<CurveTable, 3> hueWaves() const
    {
        std::array<CurveTable, 3> waves;
        for (size_t k = 0; k < 3; ++k) {
            const auto table = Archive::getObject<FxTable>(Archive::ObjectId(7 + k), db);
            EXPECT_TRUE(table) << "waveform " << 7 + k;
            if (table)
                waves[k] = table->table();
        }
        return waves;
    }

    // The project's linear ramp.
    CurveTable ramp() const
    {
        const auto table = Archive::getObject<FxTable>(15, db);
        EXPECT_TRUE(table);
        if (!table)
            return {};
        for (size_t i = 0; i < 128; ++i)
            EXPECT_NEAR(table->table()[i], 65536.0 * double(i) / 127, 660) << "entry " << i;
        return table->table();
    }

    // Looks for the clock near the given one at which every pixel shows
    // its colour on the engine, the wire and the plan. The clock found, or -1.
    qint64 expectShown(const std::string &step, const Look &look, qint64 near)
    {
        std::string wrong;
        const qint64 shown =
            firstShown(near, 8, [&](qint64 c, size_t p) { return look(int(p % 4), int(p / 4), 4, 2, c); }, &wrong);
        EXPECT_GE(shown, 0) << step << ", " << near << " hundredths in: " << wrong;
        return shown;
    }

    // The simulation held for a look at the pixels, then played on until
    // the clock has moved the given hundredths, so that the next look is
    // that far on in the loop.
    void held(const std::function<void(qint64 clock)> &check, qint64 playOn)
    {
        hold();
        check(PlaybackAPI::currentTime() - startedAt);
        playFor(playOn);
    }

    qint64 expectLit(const std::string &step, const LitLook &look, qint64 near)
    {
        std::string wrong;
        const qint64 shown =
            firstLit(near, 8, [&](qint64 c, size_t p) { return look(int(p % 4), int(p / 4), 4, 2, c); }, &wrong);
        EXPECT_GE(shown, 0) << step << ", " << near << " hundredths in: " << wrong;
        return shown;
    }

    // Holds the simulation and looks for the rendered frame every pixel
    // shows, near the one the clock says; then plays on for the given
    // hundredths of the clock.
    void expectHeldFrame(const std::string &step, int loopMs, const std::vector<std::vector<Rgb>> &frames,
                         qint64 playOn)
    {
        hold();
        const qint64 inLoop = (PlaybackAPI::currentTime() - startedAt) * 10 % loopMs;
        const int count = int(frames.size()), near = frameAt(inLoop, loopMs, count);
        std::string wrong;
        const qint64 shown = firstShown(near, 4, [&](qint64 frame, size_t p) {
            return frames[size_t((frame + count) % count)][p];
        }, &wrong);
        EXPECT_GE(shown, 0) << step << ", " << inLoop << " ms into the loop (frame " << near << " of " << count
                            << "): " << wrong;
        playFor(playOn);
    }

    // The wall's scene opened in the scene editor with its element selected,
    // and the properties page that shows the element's preset.
    void openEditor()
    {
        page = std::make_unique<SceneEditorPropertiesWidget>(engine());
        page->resize(320, 480);
        page->show();
        SceneEditor *editor = engine()->sceneEditor();
        editor->editScene(scene);
        flushQueuedCalls(engine()->stateMachine());
        ASSERT_EQ(editor->currentScene(), scene);
        ASSERT_TRUE(within([&] { return PlaybackEngine::instance().cuelistPlayback(quint32(contentOf(scene))) != nullptr; }));
        editor->timelineElementEditor()->setSelection(editor->rowModel()->allElementIds());
        QCoreApplication::processEvents();
        ASSERT_EQ(page->currentPage(), SceneEditorPropertiesWidget::PresetPage);
    }
    void closeEditor()
    {
        engine()->timeCursor()->setScrubbing(false);
        QCoreApplication::processEvents();
        stop();
        page.reset();
        SceneEditor *editor = engine()->sceneEditor();
        if (editor->currentScene() != Archive::INVALID_OBJECT) {
            AppTestSupport::ModalScript script(2000);
            script.click(QStringLiteral("Discard"));
            editor->cancelAction()->trigger();
            flushQueuedCalls(engine()->stateMachine());
            QCoreApplication::processEvents();
        }
    }
    template <class Widget> Widget *editorOf(PresetTemplates::PropertyId id) const
    {
        const auto &editors = page->presetEditor()->propertyPanel()->editors();
        const auto at = editors.find(id);
        return at == editors.end() ? nullptr : at->second->widget()->findChild<Widget *>();
    }
    PresetTemplates::ElementEditor *presetEditor() const
    {
        return engine()->sceneEditor()->timelineElementEditor()->elementEditor();
    }
    // The cursor held on a time of the playing timeline, as a person holds
    // the ruler's cursor, and the pixels looked at there.
    void expectAtCursor(const std::string &step, qint64 ms, const Look &look)
    {
        atCursor(step, ms, [&] { expectShown(step + " at " + std::to_string(ms) + " ms", look, ms / 10); });
    }
    void expectLitAtCursor(const std::string &step, qint64 ms, const LitLook &look)
    {
        atCursor(step, ms, [&] { expectLit(step + " at " + std::to_string(ms) + " ms", look, ms / 10); });
    }
    void atCursor(const std::string &step, qint64 ms, const std::function<void()> &check)
    {
        ASSERT_TRUE(built()) << step;
        TimeCursor *cursor = engine()->timeCursor();
        cursor->setScrubbing(true);
        cursor->setTime(std::chrono::milliseconds(ms));
        EXPECT_TRUE(within([&] { return PlaybackAPI::timelinePosition(quint32(contentOf(scene))) == ms; })) << step;
        // The frames at the held time reach the wire and the plan.
        ShellTest::engineFrames(3);
        check();
    }

    // A person's edits on the properties page: a time typed, a number
    // typed, an entry picked, a colour answered by the colour dialog.
    std::function<void()> typeTime(PresetTemplates::PropertyId id, const char *text)
    {
        return [this, id, text] {
            auto *edit = editorOf<Tarnix::NaturalTimeEditWidget>(id);
            ASSERT_TRUE(edit) << "property " << id;
            timeline_input::typeInto(edit, QString::fromLatin1(text));
        };
    }
    std::function<void()> typeNumber(PresetTemplates::PropertyId id, const char *text)
    {
        return typeInto<QDoubleSpinBox>(id, text);
    }
    std::function<void()> typeWhole(PresetTemplates::PropertyId id, const char *text)
    {
        return typeInto<QSpinBox>(id, text);
    }
    template <class Spin> std::function<void()> typeInto(PresetTemplates::PropertyId id, const char *text)
    {
        return [this, id, text] {
            auto *spin = editorOf<Spin>(id);
            ASSERT_TRUE(spin) << "property " << id;
            spin->setFocus();
            spin->selectAll();
            QTest::keyClicks(spin, QString::fromLatin1(text));
            QTest::keyClick(spin, Qt::Key_Return);
        };
    }
    std::function<void()> pick(PresetTemplates::PropertyId id, const char *text)
    {
        return [this, id, text] {
            auto *combo = editorOf<QComboBox>(id);
            ASSERT_TRUE(combo) << "property " << id;
            const int at = combo->findText(QString::fromLatin1(text));
            ASSERT_GE(at, 0) << text;
            combo->setCurrentIndex(at);
            emit combo->activated(at);
        };
    }
    std::function<void()> paint(quint16 index, const Rgb &c)
    {
        return [this, index, c] {
            presetEditor()->setPresetPropertyValue({PresetTemplates::Colour, index},
                                                   PresetTemplates::fromColour(PresetTemplates::makeColour(c[0], c[1], c[2])));
        };
    }

    // A person's edits on the page of a wall scene playing the preset, one
    // after the other: state 0 is checked as made, state i + 1 after edit i,
    // then each earlier state as the edits are undone and the last again
    // when they are redone. The wall and the page are saved as shots.
    struct PageEdit
    {
        const char *what;
        std::function<void()> act;
    };
    // An edit made once the page's merge window of the one before has
    // closed, so that the page does not fold the two into one undo step, as
    // a person who wants two steps waits: consecutive edits of one value
    // merge within the window.
    std::function<void()> afterAPause(const std::function<void()> &act)
    {
        return [this, act] {
            const QTimer *window = engine()->sceneEditor()->timelineElementEditor()->mergeTimer();
            ASSERT_TRUE(
                within([&] { return !window->isActive(); }, LumekTimelineElEditor::MergeIntervalMs + 20000))
                << "the merge window never closed";
            act();
        };
    }
    void editedOnThePage(const QUuid &preset, const std::vector<PageEdit> &edits,
                         const std::function<void(const std::string &step, size_t state)> &expectState,
                         const QString &shots)
    {
        addPresetScene(preset, {});
        ASSERT_NO_FATAL_FAILURE(openEditor());
        ASSERT_TRUE(ShellTest::pressPlay(engine()));
        expectState("as made", 0);
        for (size_t i = 0; i < edits.size(); ++i) {
            ASSERT_NO_FATAL_FAILURE(edits[i].act());
            QCoreApplication::processEvents();
            expectState(edits[i].what, i + 1);
        }
        wallShot(shots + QStringLiteral("_edited.png"));
        page->grab().save(qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath()) + QLatin1Char('/') + shots +
                          QStringLiteral("_page.png"));
        for (size_t i = edits.size(); i-- > 0;) {
            undo();
            expectState(std::string(edits[i].what) + " undone", i);
        }
        for (size_t i = 0; i < edits.size(); ++i)
            redo();
        expectState("redone", edits.size());
        closeEditor();
    }

    std::unique_ptr<SceneEditorPropertiesWidget> page;

    void expectMoments(const std::string &step, const Look &look)
    {
        heldMoments(step, [&](const std::string &moment, qint64 clock) { expectShown(moment, look, clock); });
    }
    // By brightness, so that a moment on a wave's edge is looked at too; a
    // pixel that should be dark is held to dark as the colour look holds it.
    void expectLitMoments(const std::string &step, const LitLook &look)
    {
        heldMoments(step, [&](const std::string &moment, qint64 clock) {
            const auto expected = [&](qint64 c, size_t p) { return look(int(p % 4), int(p / 4), 4, 2, c); };
            std::string wrong;
            const qint64 shown = firstAgreeing(clock, 8, [&](qint64 c) {
                std::string off = wrongLitPixels([&](size_t p) { return expected(c, p); });
                for (size_t p = 0; p < pixels.size(); ++p) {
                    if (expected(c, p).level <= 0 && (playedColour(pixels[p].element) != Unlit || wireColour(p) != Unlit))
                        off += "pixel " + std::to_string(p) + " lit for dark ";
                }
                return off;
            }, &wrong);
            EXPECT_GE(shown, 0) << moment << ", " << clock << " hundredths in: " << wrong;
        });
    }
    // The preset played from the start with the values set and held at a
    // few moments against the look; the wall saved as a shot named after
    // the case.
    void playedAndHeld(const std::string &what, const QUuid &preset, const Values &values,
                       const LitLook &look, const QString &shotPrefix = QString())
    {
        SCOPED_TRACE(what);
        addPresetScene(preset, values);
        start();
        expectLitMoments(what, look);
        wallShot(shotPrefix + QString::fromStdString(what).replace(' ', '_') + QStringLiteral(".png"));
        stop();
    }
    void heldMoments(const std::string &step, const std::function<void(const std::string &moment, qint64 clock)> &check)
    {
        for (int moment = 0; moment < 3; ++moment) {
            const std::string at = step + ", moment " + std::to_string(moment + 1);
            held([&](qint64 clock) { check(at, clock); }, 70);
        }
    }
};

// A wall whose presets run along the fixtures' order: each pixel's place
// in it and how many places there are.
class RowPresetsOnFixtures : public PatternPresetsOnArrays
{
protected:
    void SetUp() override
    {
        PatternPresetsOnArrays::SetUp();
        places = orderPlaces();
        ASSERT_EQ(places.size(), 8u);
        count = *std::max_element(places.begin(), places.end()) + 1;
    }

    // What each pixel shows, from its place, the number of places and the
    // effect clock.
    LitLook along(const std::function<Lit(qint64 place, qint64 count, qint64 c)> &effect) const
    {
        return [effect, this](int x, int y, int, int, qint64 c) {
            return effect(places[size_t(x + 4 * y)], count, c);
        };
    }

    std::vector<qint64> places;
    qint64 count = 1;
};

} // namespace editing_while_simulated
