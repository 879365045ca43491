// The plan feedback fed by the real playback engine on its own thread: the
// ids the engine passes to the hook, and marks arriving while the GUI ticks
// and replaces fixture elements.

#include "lx_gui/plan/plan_feedback.h"

#include "lx_gui/tests/templates_test_support.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playparam.h"
#include "lx_engine/tests/playback_project.h"

#include "lx_objects/programming/look.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

namespace {

struct HookLog
{
    std::mutex mutex;
    std::vector<std::pair<int32_t, uint32_t>> calls;
};

void logHook(int32_t elementId, uint32_t kind, void *context)
{
    auto *log = static_cast<HookLog *>(context);
    std::lock_guard<std::mutex> lock(log->mutex);
    log->calls.emplace_back(elementId, kind);
}

std::string describe(HookLog &log, const QVector<quint32> &elements)
{
    std::lock_guard<std::mutex> lock(log.mutex);
    std::string text = "elements";
    for (quint32 id : elements)
        text += " " + std::to_string(id);
    text += "; calls";
    for (const auto &call : log.calls)
        text += " " + std::to_string(call.first) + "/" + std::to_string(call.second);
    return text;
}

class PlanFeedbackPlayback : public PlaybackTest::EngineProject
{
protected:
    void SetUp() override
    {
        TemplatesTest::ensureGuiApplication();
        EngineProject::SetUp();
    }
    void TearDown() override
    {
        engine().stop();
        setParamChangeHook(nullptr, nullptr);
        EngineProject::TearDown();
    }

    // A fixture of `count` elements, each with a 16-bit intensity.
    QVector<quint32> addDimmers(int count)
    {
        auto *model = new FixtureModel;
        model->spec.name = QStringLiteral("Dimmers");
        model->spec.geometry.clear();
        for (int i = 0; i < count; ++i) {
            model->spec.geometry.append({i * 65536, 0});
            FixtureModelElement element;
            element.index = quint16(i);
            Parameter intensity;
            intensity.type = Parameter::Ltp16;
            ParamRange all;
            all.low = 0;
            all.high = 0xFFFF;
            intensity.ranges.append(all);
            element.parameters.insert(0, intensity);
            element.patchPoints.append(PatchPointData{0, 2});
            model->elements.append(element);
        }
        return addFixtureOfModel(add(34, model));
    }

    static void play(const QVector<quint32> &elements, quint16 level)
    {
        Look look;
        for (quint32 id : elements) {
            Lkel e(0, level);
            e.setFixelId(quint16(id));
            e.setSourceFlags(1);
            look.appendElement(e);
        }
        PlaybackAPI::setLiveLook(look);
    }

    // Runs the GUI's event loop until the test holds or twenty seconds pass.
    static bool within(const std::function<bool()> &test)
    {
        QElapsedTimer clock;
        clock.start();
        while (!test() && clock.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return test();
    }
};

TEST_F(PlanFeedbackPlayback, TheEngineThreadMarksElementsByTheirIdsWhileTheGuiReplacesThem)
{
    const QVector<quint32> elements = addDimmers(4) + addDimmers(2);
    // The engine passes fixture element ids and function kinds, from the
    // parameters' creation on.
    HookLog log;
    setParamChangeHook(logHook, &log);
    load();
    driver.reset();
    engine().start();
    play(elements, 0x8000);
    ASSERT_TRUE(within([&] {
        std::lock_guard<std::mutex> lock(log.mutex);
        std::set<int32_t> seen;
        for (const auto &call : log.calls)
            seen.insert(call.first);
        return seen.size() >= size_t(elements.size());
    })) << describe(log, elements);
    setParamChangeHook(nullptr, nullptr);
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        for (const auto &call : log.calls) {
            EXPECT_TRUE(elements.contains(quint32(call.first))) << call.first;
            EXPECT_EQ(call.second, 0u);
        }
    }

    Gui::PlanFeedback feedback;
    QSignalSpy changed(&feedback, &Gui::PlanFeedback::feedbackChanged);
    feedback.start(db);
    for (quint32 id : elements)
        ASSERT_TRUE(feedback.element(id)) << id;
    // As highlighted fixtures do: read every element now and after each
    // reported change; a read lets the engine report the next change.
    auto readAll = [&] {
        for (quint32 id : elements)
            feedback.element(id)->refresh();
    };
    QObject::connect(&feedback, &Gui::PlanFeedback::feedbackChanged, readAll);
    readAll();
    // Levels change on the engine thread while the GUI replaces elements
    // and ticks.
    std::vector<uint32_t> ids(elements.begin(), elements.end());
    for (int round = 0; round < 16; ++round) {
        play(elements, quint16(round % 2 ? 0xFFFF : 0x8000));
        feedback.onFixtureElementsChanged(ids, db);
        for (int wait = 0; wait < 6; ++wait) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    EXPECT_GT(feedback.retiredCount(), 0u);
    play(elements, 0xFFFF);
    ASSERT_TRUE(within([&] {
        for (quint32 id : elements) {
            Gui::FeedbackElement *element = feedback.element(id);
            element->refresh();
            if (element->intensity() != 100)
                return false;
        }
        return true;
    }));
    EXPECT_GT(changed.count(), 0);
    for (quint32 id : elements)
        EXPECT_GT(feedback.element(id)->changeCount(), 0u) << id;

    engine().stop();
    feedback.stop();
    EXPECT_EQ(feedback.retiredCount(), 0u);
}

// The GUI reading as fast as it can while the engine publishes every frame:
// each level the engine settles on reaches every element of the plan, none
// kept at an older one.
TEST_F(PlanFeedbackPlayback, EveryLevelTheEngineSettlesOnReachesThePlanReadWhileItPublishes)
{
    const QVector<quint32> elements = addDimmers(8) + addDimmers(8);
    load();
    driver.reset();
    engine().start();
    Gui::PlanFeedback feedback;
    feedback.start(db);
    QObject::connect(&feedback, &Gui::PlanFeedback::feedbackChanged, [&] {
        for (quint32 id : elements)
            feedback.element(id)->refresh();
    });
    // Full, off, half and a quarter: each shown through the display gamma.
    const struct
    {
        quint16 level;
        int percent;
    } levels[] = {{0xFFFF, 100}, {0, 0}, {0x8000, 50}, {0x4000, 25}};
    for (int round = 0; round < 24; ++round) {
        const auto &l = levels[round % 4];
        const uint8_t shown = Gui::feedbackGammaTable()[size_t(l.percent)];
        play(elements, l.level);
        const auto stale = [&] {
            std::string text;
            for (quint32 id : elements)
                if (feedback.element(id)->intensity() != shown)
                    text += " " + std::to_string(id) + ":" + std::to_string(feedback.element(id)->intensity());
            return text;
        };
        QElapsedTimer clock;
        clock.start();
        while (!stale().empty() && clock.elapsed() < 20000) {
            feedback.tick();
            QCoreApplication::processEvents();
            std::this_thread::yield();
        }
        ASSERT_EQ(stale(), "") << "round " << round << ": the plan keeps an older level than " << int(shown);
    }
    engine().stop();
    feedback.stop();
}

} // namespace
