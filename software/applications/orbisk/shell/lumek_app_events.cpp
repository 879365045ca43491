// Work done elsewhere reaching the engine on the GUI thread: the events that
// the playback and the build post, and the table that routes each watched
// array or object of the project database to its engine handler.
#include "orbisk/shell/lumek_app.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/shell/application_events.h"

#include "lx_engine/playback/playback_events.h"
#include "lx_engine/playback/tag_engine.h"
#include "lx_engine/programming/build_queue.h"

namespace {

using ArrayRoute = void (LumekAppEngine::*)(const Archive::ArrayChangeSignal &);
using ObjectRoute = void (LumekAppEngine::*)(const Archive::ObjectChangeSignal &);

} // namespace

// Hands the playback and build events to the engine first and still passes them on to
// TarnixApp::event, whose answer is the one returned. The launch event is the exception: it ends
// here.
bool LumekApp::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    // The engine goes with the application's launch; events that arrive
    // before it or after it only reach the framework.
    if (m_engine) {
        bool handled = true;
        // Comparing the type is what makes each static_cast valid, so a new branch must pair an
        // eventType() with the class it belongs to. It goes before the last else, which alone
        // clears handled.
        if (type == PlaybackAPI::SpaceStatesChangeEvent::eventType())
            m_engine->onSpaceStatesChanged(static_cast<const PlaybackAPI::SpaceStatesChangeEvent &>(*event));
        else if (type == PlaybackAPI::SpaceOverrideChangeEvent::eventType())
            m_engine->onSpaceOverridesChanged(static_cast<const PlaybackAPI::SpaceOverrideChangeEvent &>(*event));
        else if (type == PlaybackAPI::ActiveTagsChangeEvent::eventType())
            m_engine->onActiveTagsChanged(static_cast<const PlaybackAPI::ActiveTagsChangeEvent &>(*event));
        else if (type == PlaybackAPI::GroupFaderChangeEvent::eventType())
            m_engine->onGroupFadersChanged(static_cast<const PlaybackAPI::GroupFaderChangeEvent &>(*event));
        else if (type == TimelineBuilder::QueueEvent::eventType())
            m_engine->onBuildQueueChanged(static_cast<const TimelineBuilder::QueueEvent &>(*event).busy);
        else
            handled = false;
        if (handled)
            return TarnixApp::event(event);
    }
    // Tested outside the engine block, so that a launch is recognised while m_engine is still
    // null. An event the engine took has returned above and never reaches this test.
    if (type == ApplicationLaunchedEvent::eventType()) {
        onLaunched();
        event->accept();
        return true;
    }
    return TarnixApp::event(event);
}

// Fills the table that archiveChangeHandlers() hands to the framework. Its handlers capture this
// application object and therefore must not be called after it is gone.
void LumekApp::buildChangeHandlers()
{
    // The inner lambda keeps the route but not an engine: engine() is asked again at each signal.
    // The table can thus be built before an engine exists, and a signal that finds none is
    // dropped.
    const auto array = [this](Archive::ArrayId arrayId, ArrayRoute route) {
        return ArchiveChangeHandler::forArray(arrayId, [this, route](const Archive::ArrayChangeSignal &signal) {
            if (LumekAppEngine *current = engine())
                (current->*route)(signal);
        });
    };
    // Same late lookup for a single object, addressed by its array and its place in it: object(0,
    // 13, ...) watches object 13 of array 0 and not its neighbours.
    const auto object = [this](Archive::ArrayId arrayId, Archive::ObjectId objectId, ObjectRoute route) {
        return ArchiveChangeHandler::forObject(arrayId, objectId,
                                               [this, route](const Archive::ObjectChangeSignal &signal) {
                                                   if (LumekAppEngine *current = engine())
                                                       (current->*route)(signal);
                                               });
    };
    using E = LumekAppEngine;
    // The assignment replaces the whole list, so building the table again does not double the
    // handlers. Arrays 15, 9 and 8 share one engine method, which has to tell them apart by the
    // signal if it needs to.
    m_changeHandlers = QList<ArchiveChangeHandler>{
        object(19, 0, &E::onControllerChanged),
        object(0, 2, &E::onGuiFeaturesChanged),
        object(0, 13, &E::onDirectConnectAddressesChanged),
        object(0, 0, &E::onProjectPropertiesChanged),
        object(0, 15, &E::onProjectProvenanceChanged),
        object(35, 13, &E::onOnboardingStateChanged),
        object(35, 14, &E::onPlanItemMaskStateChanged),
        object(35, 12, &E::onScheduleViewStateChanged),
        object(37, 10, &E::onGuiFeatureUsageChanged),
        object(37, 34, &E::onProjectCloudConnectionChanged),
        array(15, &E::onPlaybackArraysChanged),
        array(51, &E::onBackgroundElementsChanged),
        array(2, &E::onFixturesChanged),
        array(3, &E::onFixtureElementsChanged),
        array(4, &E::onFixtureInstancesChanged),
        array(34, &E::onFixtureModelsChanged),
        array(49, &E::onFixtureSamplersChanged),
        array(9, &E::onPlaybackArraysChanged),
        array(53, &E::onIntegrationBindingsChanged),
        array(21, &E::onKinetPowerSuppliesChanged),
        array(23, &E::onLayoutsChanged),
        array(7, &E::onMediaClipsChanged),
        array(20, &E::onRemoteDevicesChanged),
        array(48, &E::onScenesChanged),
        array(8, &E::onPlaybackArraysChanged),
        array(45, &E::onSpacesChanged),
        array(6, &E::onStaticScenesChanged),
        array(50, &E::onStationsChanged),
        array(14, &E::onTimelinesChanged),
        array(30, &E::onUniversesChanged),
        array(47, &E::onTagsChanged),
        array(46, &E::onTagSetsChanged),
        array(52, &E::onSchedulingEventsChanged),
    };
}

// Unlike the routes above, this carries no detail of what changed; without an engine the edit is
// not reported further.
void LumekApp::onArchiveEdit()
{
    if (m_engine)
        m_engine->onArchiveEdit();
}
