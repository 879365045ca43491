/*
 * Pins the numbers and sizes of the shared enumerations at compile time, then checks at run time
 * that values survive the trip through the communication signals. A renumbered enumerator stops
 * the build instead of failing a test. The run-time tests emit from fakes and read the arguments
 * back through queued receivers or signal spies, so the types have to be registered with Qt first.
 */
#include "touch_engine/appengine/comms_interfaces.h"
#include "touch_engine/appengine/property_lookups.h"

#include "test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <type_traits>

// The numbers peers and stored pages hold; one byte each.
static_assert(sizeof(Touch::SceneState) == 1 && sizeof(Touch::PageTemplateType) == 1 &&
              sizeof(Touch::WelcomePageZoneMode) == 1 && sizeof(Touch::Orientation) == 1 &&
              sizeof(Touch::GraphicsQuality) == 1);
static_assert(int(Touch::SceneState::Inactive) == 0 && int(Touch::SceneState::Active) == 1 &&
              int(Touch::SceneState::Modified) == 2 && int(Touch::SceneState::Overridden) == 3 &&
              int(Touch::SceneState::Disabled) == 4);
// Two separate ranges share one byte: station templates from 0 and project templates from 200,
// with 255 for Invalid. Each End value is one past the last member, so a station template added
// after ColourOverride (4) would take 5 and move the end to 6.
static_assert(Touch::FirstStationTemplate == 0 && Touch::SceneRecall == 0 && Touch::IntensityMaster == 1 &&
              Touch::IntensityOverride == 2 && Touch::ColourTemperatureOverride == 3 && Touch::ColourOverride == 4 &&
              Touch::StationTemplatesEnd == 5 && Touch::FirstProjectTemplate == 200 && Touch::Tags == 200 &&
              Touch::Schedule == 201 && Touch::Spaces == 202 && Touch::Welcome == 203 &&
              Touch::ProjectTemplatesEnd == 204 && Touch::Invalid == 255);
static_assert(Touch::Nothing == 0 && Touch::Text == 1 && Touch::TextAndTime == 2 && Touch::Image == 3 &&
              Touch::ScenesPanel == 4 && Touch::TagsPanel == 5);
static_assert(Touch::Landscape == 0 && Touch::Portrait == 1 && Touch::Unspecified == 2);
static_assert(int(Touch::GraphicsQuality::Low) == 0 && int(Touch::GraphicsQuality::High) == 1);
// The bits are reused: 1 and 2 mean one thing for scene recall and another for tunable white, so a
// flag value can only be read together with its template type.
static_assert(Touch::SceneRecallShowIntensityMaster == 1 && Touch::SceneRecallShowOffScene == 2 &&
              Touch::TunableWhiteOverrideIncludeChildSpaces == 1 && Touch::TunableWhiteOverrideAlwaysShowMaster == 2);
static_assert(sizeof(Touch::PageTemplateOptionFlags) == 4);
// Event ids must stay signed because -1 is used for no event. Scene ids are unsigned and have no
// such value.
static_assert(std::is_signed<Touch::EventId>::value && sizeof(Touch::EventId) == 4 &&
              std::is_unsigned<Touch::SceneId>::value && sizeof(Touch::TimeSinceEpoch) == 8);

// "None" travels as an invalid colour or -1, also queued to another thread's
// receivers and back.
TEST(CommsInterfaces, NoneTravelsAsAnInvalidColourAndMinusOne)
{
    TouchTest::gui();
    // Queued calls and signal spies copy arguments through Qt's meta-type system, so the types are
    // registered before the first connection.
    Touch::registerCommsTypes();
    TouchTest::RecordingComms comms;
    QObject receiver;
    // Both variables start with values that differ from the expected ones, a valid red and 0, so a
    // signal that is never delivered fails the test.
    QColor colour(Qt::red);
    double level = 0;
    // Both objects live in this thread, where the default connection would call the lambda
    // directly. Forcing a queued one makes the value go through the same copy as between threads.
    QObject::connect(&comms, &Touch::AbstractCommsInterface::spaceColourOverrideChanged, &receiver,
                     [&](Touch::SpaceId, const QColor &value) { colour = value; }, Qt::QueuedConnection);
    QObject::connect(&comms, &Touch::AbstractCommsInterface::spaceIntensityOverrideChanged, &receiver,
                     [&](Touch::SpaceId, double value) { level = value; }, Qt::QueuedConnection);
    QSignalSpy states(&comms, &Touch::AbstractCommsInterface::sceneStateChanged);
    emit comms.spaceColourOverrideChanged(4, QColor());
    emit comms.spaceIntensityOverrideChanged(4, -1);
    emit comms.sceneStateChanged(7, Touch::SceneState::Overridden);
    // The queued lambdas run only here; until now the two variables still hold their starting
    // values.
    QCoreApplication::processEvents();
    EXPECT_FALSE(colour.isValid());
    EXPECT_EQ(level, -1.0);
    ASSERT_EQ(states.count(), 1);
    EXPECT_EQ(states.at(0).at(1).value<Touch::SceneState>(), Touch::SceneState::Overridden);
}

// The schedule's answers leave through the interface's signals member.
TEST(CommsInterfaces, ScheduleAnswersLeaveThroughTheSignalsMember)
{
    TouchTest::gui();
    Touch::registerCommsTypes();
    // A minimal schedule that answers inside the request call itself, so the spies can be checked
    // right away without running the event loop.
    struct Schedule : Touch::ScheduleCommsInterface
    {
        bool requestEventInstanceData(const Touch::TimeSinceEpoch &from, const Touch::TimeSinceEpoch &to) override
        {
            // The batch carries a start and a duration, not an end: a request from 100 to 160
            // gives 160 - 100 = 60. The finished signal must follow the data, since it closes the
            // answer.
            emit commsSignals.eventInstanceDataReceived({{from, to - from, 3}});
            emit commsSignals.finishedReceivingEventData();
            return true;
        }
        bool requestSeriesDetails(Touch::EventId, const QDate &) override { return false; }
        bool requestInstanceDetails(Touch::EventId, const QDate &) override
        {
            // The return value and the answer are separate: the call returns true, and that the
            // event is unknown is told only by the signal.
            emit commsSignals.invalidEventRequested();
            return true;
        }
        void addEvent(const Touch::NewEventRequest &) override {}
        void deleteSeries(Touch::EventId) override {}
        void deleteInstance(Touch::EventId, const QDate &) override {}
        void editSeries(const Touch::SeriesEditRequest &) override {}
        void editInstance(const Touch::InstanceEditRequest &) override {}
    } schedule;
    QSignalSpy batches(&schedule.commsSignals, &Touch::ScheduleCommsSignals::eventInstanceDataReceived);
    QSignalSpy finished(&schedule.commsSignals, &Touch::ScheduleCommsSignals::finishedReceivingEventData);
    QSignalSpy invalid(&schedule.commsSignals, &Touch::ScheduleCommsSignals::invalidEventRequested);
    EXPECT_TRUE(schedule.requestEventInstanceData(100, 160));
    ASSERT_EQ(batches.count(), 1);
    // The spy keeps each argument as a QVariant, so the container comes back out only under the
    // exact type it was sent with.
    const auto delivered = batches.at(0).at(0).value<EventInstanceDataContainer>();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered.front().duration, 60);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(schedule.requestInstanceDetails(3, QDate(2026, 1, 2)));
    EXPECT_EQ(invalid.count(), 1);
    // The records' "none" values.
    const Touch::NewEventRequest request;
    EXPECT_EQ(request.targetKind, 0u);
    // With an unsigned id the largest value takes the role that -1 has for the signed event id
    // below.
    EXPECT_EQ(request.targetId, 0xFFFFFFFFu);
    EXPECT_EQ(Touch::SeriesEditRequest().eventId, -1);
}
