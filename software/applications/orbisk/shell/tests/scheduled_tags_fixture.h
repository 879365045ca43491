#pragma once

// The days of the scheduled tests with a timeline show in the hall and the
// tag set "Opening" that the schedule switches: what the tests build and
// read back from the running program.

#include "scheduled_days_fixture.h"

#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/commands/schedule_commands.h"
#include "orbisk/models/simulation_proxy_models.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/context/control_context_widget.h"
#include "orbisk/widgets/simulation/tag_simulation_widget.h"
#include "orbisk/widgets/tags_view.h"

#include "lx_engine/programming/build_queue.h"

#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include <QTest>

#include <tuple>

namespace scheduled_days {

class ScheduledTimelinesAndTags : public ScheduledDays
{
public:
    static constexpr quint32 LoopAtEnd = 0x4, HoldAtEnd = 0x20;

protected:
    // The stage's timeline of 60 s: 25 % from 0 s, 50 % from 15 s, 75 % from
    // 35 s, 100 % from 55 s, every cue reached at once; then the empty cue
    // at its length that every built timeline ends with.
    static constexpr int CueLevels[4] = {25, 50, 75, 100};
    static constexpr qint32 CueTimes[4] = {0, 1500, 3500, 5500};
    static constexpr qint32 Length = 6000;

    void build() override {}

    // The show every day, by default at 18:00 for two minutes, or with the
    // tag "Open" that the schedule switches on then.
    enum Start
    {
        ByScene,
        ByTag
    };
    void buildStage(quint32 optionFlags, Start start = ByScene, const QTime &at = QTime(18, 0),
                    qint64 durationSecs = 120)
    {
        addHallAndFoyer();
        show = addTimelineScene(hall, QPointF(100, 400), optionFlags);
        Scheduling::Recurrence r;
        r.setDaily(1);
        if (start == ByScene) {
            schedule(show, QDate(2026, 3, 2), {at, {}, durationSecs, r, {}});
        } else {
            addOpeningTags();
            setTag(show, open);
            schedule(open, QDate(2026, 3, 2), {at, {}, durationSecs, r, {}}, Lumek::SchedulingEvent::TAG_ARRAY);
        }
        engine()->undoManager()->projectStack()->clear();
    }

    ObjectId addTimelineScene(ObjectId space, const QPointF &at, quint32 optionFlags)
    {
        std::vector<CueSetup> cues;
        for (size_t i = 0; i < 4; ++i)
            cues.push_back({CueTimes[i], CueLevels[i]});
        const ObjectId scene = ScheduledDays::addTimelineScene(space, hallDimmer, at, optionFlags, Length, cues);
        timeline = ObjectId(Archive::getObject<Scene>(scene, db)->contentId);
        return scene;
    }

    // The tag set "Opening" without a fade: "Closed", its default, and
    // "Open".
    void addOpeningTags()
    {
        Archive::EditTransaction edit(db);
        auto *set = new CustomTagSet;
        set->id = UserObjectId(80, QStringLiteral("Opening"));
        set->fadeTime = 0;
        openingSet = addObject(TagSet::ARRAY_ID, set);
        UsageTracker::addTagSet(*set, db);
        for (auto [number, name, tag] : {std::tuple{81, "Closed", &closed}, std::tuple{82, "Open", &open}}) {
            auto *t = new Tag;
            t->id = UserObjectId(quint32(number), QString::fromLatin1(name));
            *tag = addObject(Tag::ARRAY_ID, t);
            Archive::editObject<TagSet>(openingSet, db)->insertTag(qint32(*tag), -1);
            UsageTracker::addTag(*t, openingSet, db);
        }
        edit.commit();
        QCoreApplication::processEvents();
    }

    void setTag(ObjectId scene, ObjectId tag)
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<Scene>(scene, db)->setTag(qint32(tag), true);
        edit.commit();
        QCoreApplication::processEvents();
    }

    ObjectId addTaggedScene(ObjectId space, quint32 element, int percent, const QPointF &at, ObjectId tag)
    {
        const ObjectId scene = addScene(space, element, percent, at);
        setTag(scene, tag);
        return scene;
    }

    void forward()
    {
        action(SimulatorActions::Forward)->trigger();
        QCoreApplication::processEvents();
    }

    // The hall's level at a moment of the timeline, counted from when the
    // engine took the scheduled start.
    static int levelAt(qint32 hundredths)
    {
        int level = 0;
        for (size_t i = 0; i < 4; ++i)
            if (hundredths >= CueTimes[i])
                level = CueLevels[i];
        return level;
    }
    // Forward steps from the show's start, each checked against the cue
    // at its position. The engine's clock runs on in real time between the
    // steps: moments shortly before a cue or the end, or while the end's
    // release fades, are not checked.
    void forwardThroughShow(int steps, bool loops)
    {
        for (int step = 0; step <= steps; ++step) {
            forward();
            const qint32 position = step * 1000, inRound = loops ? position % Length : position;
            const qint32 sinceEnd = loops ? inRound : position - Length;
            bool settled = position < Length || sinceEnd >= 300;
            for (qint32 next : {CueTimes[0], CueTimes[1], CueTimes[2], CueTimes[3], Length})
                settled = settled && !(next > inRound && next - inRound < 300);
            if (settled)
                expectPlaying(hallOnly(show, levelAt(inRound)), std::to_string(position / 100) + " s into the show");
        }
    }

    ObjectId show = 0, timeline = 0;
    ObjectId openingSet = 0, closed = 0, open = 0;
};


// Tags switched by the schedule: "Open" from 09:00 to 17:00 over the
// default "Closed". The hall has a scene for each tag, the foyer one for
// "Open" only; a directly scheduled event scene in the hall from 12:00 to
// 13:00 and from 16:30 to 17:30.
class ScheduledTags : public ScheduledTimelinesAndTags
{
protected:
    void build() override
    {
        addHallAndFoyer();
        addOpeningTags();
        hallClosed = addTaggedScene(hall, hallDimmer, 25, QPointF(100, 400), closed);
        hallOpen = addTaggedScene(hall, hallDimmer, 75, QPointF(250, 400), open);
        foyerOpen = addTaggedScene(foyer, foyerDimmer, 50, QPointF(100, 400), open);
        event = addScene(hall, hallDimmer, 100, QPointF(400, 400));
        const QDate first(2026, 3, 2);
        Scheduling::Recurrence daily, once;
        daily.setDaily(1);
        opening = schedule(open, first, {QTime(9, 0), {}, 8 * 3600, daily, {}}, Lumek::SchedulingEvent::TAG_ARRAY);
        noon = schedule(event, QDate(2026, 3, 23), {QTime(12, 0), {}, 3600, once, {}});
        schedule(event, QDate(2026, 3, 23), {QTime(16, 30), {}, 3600, once, {}});
        engine()->undoManager()->projectStack()->clear();
    }

    ObjectId activeTag() const
    {
        const bitvector tags = PlaybackAPI::activeTags();
        for (ObjectId t : {closed, open})
            if (tags.testBit(quint32(t)))
                return t;
        return none;
    }

    // The tags the simulation panel's tag tree shows as active.
    std::vector<ObjectId> shownActiveTags() const
    {
        std::vector<ObjectId> shown;
        const TagSetSimulationProxyModel *tree = engine()->tagSetSimulationProxyModel();
        for (int set = 0; set < tree->rowCount(); ++set) {
            const QModelIndex parent = tree->index(set, 0);
            for (int row = 0; row < tree->rowCount(parent); ++row) {
                const QModelIndex tag = tree->index(row, 0, parent);
                if (tag.data(TagSetSimulationProxyModel::TagStateRole).toBool())
                    shown.push_back(ObjectId(tag.data(TagSetSimulationProxyModel::TagIdRole).toUInt()));
            }
        }
        return shown;
    }

    ObjectId hallClosed = 0, hallOpen = 0, foyerOpen = 0, event = 0;
    ObjectId opening = 0, noon = 0;
};

// The same with the main window shown on its Control tab, whose tag chips a
// test clicks as a user would.
class TagChipsInTheControlTab : public ScheduledTags
{
protected:
    void SetUp() override
    {
        ScheduledTags::SetUp();
        LumekGui *gui = engine()->gui();
        gui->resize(1500, 950);
        gui->show();
        QCoreApplication::processEvents();
        SelectionContextWidget *tabs = gui->contextWidget()->selectionContext();
        tabs->tabWidget()->setCurrentIndex(SelectionContextWidget::ControlTab);
        QCoreApplication::processEvents();
        auto *control = qobject_cast<ControlContextWidget *>(tabs->page(SelectionContextWidget::ControlTab));
        ASSERT_NE(control, nullptr);
        chips = control->tagSimulation()->view();
        ASSERT_TRUE(chips->isVisible()) << "the tag list shows in the Control tab";
    }

    QModelIndex chipOf(ObjectId tag) const
    {
        QAbstractItemModel *model = chips->model();
        for (int set = 0; set < model->rowCount(); ++set) {
            const QModelIndex parent = model->index(set, 0);
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (ObjectId(index.data(TagSetSimulationProxyModel::TagIdRole).toUInt()) == tag)
                    return index;
            }
        }
        return QModelIndex();
    }

    void click(const QModelIndex &index, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_TRUE(index.isValid());
        chips->scrollTo(index);
        QCoreApplication::processEvents();
        const QRect r = chips->visualRect(index);
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(chips->viewport(), button, {}, r.center());
        QCoreApplication::processEvents();
    }

    TagsView *chips = nullptr;
};

} // namespace scheduled_days
