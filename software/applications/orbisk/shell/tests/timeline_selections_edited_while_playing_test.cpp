// Several elements of a playing timeline selected together and edited in
// the timing column: times typed once for all of them, and their fades
// skewed over the hall's fixtures. What each element becomes follows the
// timeline's rule that elements on one row never overlap; what the engine
// plays is worked out from each element's times and the skew's delays.
// Each edit is one step to undo and redo, for all the elements at once.

#include "scrubbed_scene_editor.h"

#include "orbisk/property_models/timeline_element_time_model.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_row_model.h"
#include "orbisk/widgets/tests/timeline_input_support.h"
#include "orbisk/widgets/timeline/timeline_element_time_widget.h"

#include "lx_gui/presets/lumek_preset_library.h"
#include "lx_gui/widgets/create_timeline_elements_command.h"

#include "tarnix_widgets/input/natural_time_edit_widget.h"

#include <QComboBox>

#include <set>

namespace editing_while_simulated {

class TimelineSelectionsEditedWhilePlaying : public ScrubbedSceneEditor<EditingWhileSimulated>
{
protected:
    void SetUp() override
    {
        ScrubbedSceneEditor::SetUp();
        const ObjectId timeline = contentOf(timelineScene);
        for (const Span &s : made)
            ASSERT_TRUE(addWhite(timeline, s));
        ASSERT_TRUE(settled());
        const bitvector ids = Archive::getObject<Timeline>(timeline, db)->elementIds();
        for (quint32 id = 0; id < ids.size(); ++id)
            if (ids.testBit(id))
                made_ids.push_back(id);
        ASSERT_EQ(made_ids.size(), 3u);
        engine()->undoManager()->projectStack()->clear();
        openEditor(timelineScene, 15000);
        elements()->selectAll();
        QCoreApplication::processEvents();
        ASSERT_EQ(elements()->selection().count(), 3u);
    }

    TimelineElementTimeWidget *column() const { return panel->elementTimeWidget(); }

    // Each element holds its times, and both hall dimmers play them. The
    // cursor goes forwards only and stops on each start before a fade: a
    // fade jumped into starts from whatever was shown before the jump. So
    // the fade of an element that starts as another's release ends is not
    // looked at: no held time shows what it starts from.
    void expectPlays(const std::vector<Span> &spans, const std::string &step)
    {
        ASSERT_TRUE(settled()) << step;
        for (size_t i = 0; i < spans.size(); ++i)
            EXPECT_EQ(describe(span(made_ids[i])), describe(spans[i])) << step << ": element " << i;
        const auto followsARelease = [&](const Span &s) {
            for (const Span &r : spans)
                if (r.release > 0 && r.end + r.release == s.start)
                    return true;
            return false;
        };
        std::set<qint64> times;
        for (const Span &s : spans) {
            const std::vector<qint64> at = telling(s);
            times.insert(at.begin(), at.end());
            if (s.fade >= 200)
                times.insert(s.start);
        }
        for (const Span &s : spans)
            if (followsARelease(s))
                times.erase(times.lower_bound(s.start), times.lower_bound(s.start + s.fade));
        for (qint64 t : times) {
            double wanted = 0;
            for (const Span &s : spans)
                wanted = std::max(wanted, whiteAt(s, t));
            holdAt(t);
            EXPECT_NEAR(level(dimmerA.element), wanted, 1.5) << step << ": dimmer A at " << t;
            EXPECT_NEAR(level(dimmerB.element), wanted, 1.5) << step << ": dimmer B at " << t;
        }
        letGo();
    }
    // The two dimmers held at times, each against its own level.
    struct Moment
    {
        qint64 t;
        double a, b;
    };
    void expectMoments(const std::vector<Moment> &moments, const std::string &step)
    {
        ASSERT_TRUE(settled()) << step;
        for (const Moment &m : moments) {
            holdAt(m.t);
            EXPECT_NEAR(level(dimmerA.element), m.a, 1.5) << step << ": dimmer A at " << m.t;
            EXPECT_NEAR(level(dimmerB.element), m.b, 1.5) << step << ": dimmer B at " << m.t;
        }
        letGo();
    }
    qint32 skewOf(size_t i, bool direction) const
    {
        const TimelineEl content = Archive::getObject<Timeline>(edited, db)->elementContent(made_ids[i]);
        return direction ? content.skewDirection : content.skewType;
    }

    // Three full elements on the hall's row, apart from each other.
    const std::vector<Span> made = {{1000, 3000, 500, 0}, {5000, 7000, 1000, 500}, {9000, 10000, 0, 0}};
    std::vector<quint32> made_ids;
};

// A length, a fade and a release typed once for the three selected
// elements while they play: each takes the value where its neighbours
// leave room, the column shows what they share, and each typed value is
// one step that undo and redo take back and bring again for all three.
TEST_F(TimelineSelectionsEditedWhilePlaying, TimesTypedForASelectionApplyToEachAsItsRowAllows)
{
    using timeline_input::typeInto;
    startPlaying();
    expectPlays(made, "as made");

    struct Step
    {
        const char *what;
        int row;
        const char *typed;
        std::vector<Span> then;
        QString shownInRow;
    };
    const std::vector<Step> typed = {
        {"length typed", 2, "3s", {{1000, 4000, 500, 0}, {5000, 8000, 1000, 500}, {9000, 12000, 0, 0}}, "3.00"},
        {"fade typed", 3, "0.4s", {{1000, 4000, 400, 0}, {5000, 8000, 400, 500}, {9000, 12000, 400, 0}}, "0.40"},
        // The release of the first two ends where the next element starts,
        // so the three differ and the column shows none.
        {"release typed",
         4,
         "2s",
         {{1000, 4000, 400, 1000}, {5000, 8000, 400, 1000}, {9000, 12000, 400, 2000}},
         QString()},
    };
    const int before = steps()->index();
    for (const Step &s : typed) {
        typeInto(column()->timeEdit(s.row), QString::fromLatin1(s.typed));
        QCoreApplication::processEvents();
        expectPlays(s.then, s.what);
        EXPECT_EQ(column()->timeEdit(s.row)->text(), s.shownInRow) << s.what << ": what the selection shares";
    }
    EXPECT_EQ(steps()->index(), before + int(typed.size())) << "one step for each typed value";
    EXPECT_EQ(column()->timeEdit(0)->text(), QString()) << "the starts differ";
    shot(panel.get(), "timeline_selection_typed_while_playing");

    for (size_t i = typed.size(); i-- > 0;) {
        undo();
        expectPlays(i == 0 ? made : typed[i - 1].then, std::string(typed[i].what) + " undone");
    }
    for (const Step &s : typed) {
        redo();
        expectPlays(s.then, std::string(s.what) + " redone");
    }
}

// The selection's fades skewed over the hall's fixtures while they play:
// with "Snaps" each fixture snaps on in its turn over the element's fade,
// "Backwards" turns the order round; each choice is one step for the three
// elements, and undoing both gives back the plain fades.
TEST_F(TimelineSelectionsEditedWhilePlaying, SkewChosenForASelectionSpreadsEachFadeOverTheFixtures)
{
    QComboBox *type = column()->skewTypeCombo(), *direction = column()->skewDirectionCombo();
    ASSERT_EQ(type->count(), 7);
    ASSERT_EQ(direction->count(), 5);
    startPlaying();
    // The hall's dimmers and its colour fixture are three slots: a skewed
    // fade of e puts the second slot e / 2 after the first, the third at e.
    // Each fade is entered from the dark before it.
    const std::vector<Moment> plain = {{700, 0, 0},    {1250, 50, 50}, {4700, 0, 0},
                                       {5200, 20, 20}, {5700, 70, 70}, {9100, 100, 100}};
    expectMoments(plain, "not skewed");

    const int before = steps()->index();
    type->setCurrentIndex(1);
    QCoreApplication::processEvents();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(skewOf(i, false), 1) << "element " << i << " snaps";
    const std::vector<Moment> snaps = {{700, 0, 0},    {1100, 100, 0},   {1400, 100, 100}, {4700, 0, 0},
                                       {5200, 100, 0}, {5700, 100, 100}, {9100, 100, 100}};
    expectMoments(snaps, "snaps forwards");
    EXPECT_EQ(steps()->index(), before + 1);
    shot(panel.get(), "timeline_selection_skewed_while_playing");

    direction->setCurrentIndex(1);
    QCoreApplication::processEvents();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(skewOf(i, true), 1) << "element " << i << " backwards";
    // Backwards the last slot comes first: the first dimmer comes on at the
    // end of the fade, the second still halfway through it.
    const std::vector<Moment> backwards = {{700, 0, 0},  {1100, 0, 0},   {1400, 0, 100},  {1600, 100, 100},
                                           {4700, 0, 0}, {5200, 0, 0},   {5700, 0, 100},  {6200, 100, 100}};
    expectMoments(backwards, "snaps backwards");
    EXPECT_EQ(steps()->index(), before + 2);

    undo();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(skewOf(i, true), 0) << "element " << i << " forwards again";
    expectMoments(snaps, "backwards undone");
    undo();
    EXPECT_EQ(steps()->index(), before);
    expectMoments(plain, "skew undone");
    redo();
    redo();
    expectMoments(backwards, "both redone");
}

} // namespace editing_while_simulated

