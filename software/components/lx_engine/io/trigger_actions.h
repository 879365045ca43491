#pragma once

// The actions a fired trigger runs, one after the other in list order.

#include "lx_engine/io/trigger_value.h"

#include <QByteArray>
#include <QEvent>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <string>

class PlaybackEngine;
struct PlaybackCommand;
class TriggerAction;
class TriggerActionSpec;
struct DaliAddress;
struct SerialString;
struct IoMTriggerData;
struct TriggerEvent;

// The colour record Set RGB hands to the engine: 16.16 components, -1
// leaving one unchanged; the fade in hundredths; the further value as stored.
struct TriggerRgb
{
    int32_t intensity = -1;
    int32_t red = -1;
    int32_t green = -1;
    int32_t blue = -1;
    int32_t temperature = -1;
    int32_t fade = 0;
    uint16_t further = 0;
};

// The engine calls the actions make; by default they go to the playback
// engine as commands, a stand-in records them in tests.
class TriggerActionEngine
{
public:
    // The process's engine when none is given.
    TriggerActionEngine();
    explicit TriggerActionEngine(PlaybackEngine &engine) : m_engine(engine) {}
    virtual ~TriggerActionEngine() = default;
    virtual void startTimeline(int32_t id, int64_t time);
    virtual void startStaticScene(int32_t id, int64_t time);
    virtual void releaseTimeline(int32_t id, int32_t fade, int64_t time);
    virtual void releaseStaticScene(int32_t id, int32_t fade, int64_t time);
    // True when the call started the playback.
    virtual bool toggleTimeline(int32_t id, int32_t fade, int64_t time);
    virtual bool toggleStaticScene(int32_t id, int64_t time, int32_t fade);
    virtual void pauseTimeline(int32_t id, int64_t time);
    virtual void resumeTimeline(int32_t id, int64_t time);
    virtual void pauseAll(int64_t time);
    virtual void resumeAll(int64_t time);
    virtual void setTimelineRate(int32_t id, int64_t time, int32_t value);
    virtual void setTimelinePosition(int32_t id, int64_t time, int32_t value);
    virtual void releaseAll(int64_t time, int32_t fade, bool timelines, bool scenes);
    virtual void releaseAllInGroup(int64_t time, int32_t fade, int32_t group, bool notInGroup, bool timelines,
                                   bool scenes);
    virtual void setVolume(int32_t percent);
    virtual int32_t timelineIdForNumber(uint32_t number);
    virtual int32_t staticSceneIdForNumber(uint32_t number);
    virtual void runIoModuleAction(const TriggerAction &action, const TriggerEvent &event);
    virtual int32_t fixtureIdForNumber(uint32_t number);
    virtual int32_t groupIdForNumber(uint32_t number);
    virtual void setGroupFader(uint32_t key, int64_t time, int32_t level, int32_t fade, int32_t delay);
    virtual void increaseGroupFader(uint32_t key, int64_t time, int32_t amount, int32_t fade, int32_t delay);
    virtual void decreaseGroupFader(uint32_t key, int64_t time, int32_t amount, int32_t fade, int32_t delay);
    // 0 done, 1 nothing of it here.
    virtual int setFixtureRgb(int32_t fixtureId, const TriggerRgb &colour);
    virtual int setGroupRgb(int32_t groupId, const TriggerRgb &colour);
    virtual int clearFixtureRgb(int32_t fixtureId, int32_t fade);
    virtual int clearGroupRgb(int32_t groupId, int32_t fade);

protected:
    void post(PlaybackCommand command);

    PlaybackEngine &m_engine;
};

// A fixture, a group or a content target (0 to 7, 255 all).
struct ActionTarget
{
    enum Kind
    {
        Fixture,
        Group,
        ContentTarget
    };
    Kind kind = Fixture;
    int32_t id = -1;
    int32_t number = 0; // the fixture's number, for its log line
};

namespace TriggerActions {

void run(TriggerActionEngine &engine, const TriggerAction &action, TriggerEvent &event, bool startup,
         int32_t triggerNumber);
// Plugs the actions into the trigger manager.
void install(TriggerActionEngine &engine);

// Kinds 13 to 17: intensity and colour.
void runLightAction(TriggerActionEngine &engine, const TriggerActionSpec &spec, const TriggerEvent &event);

// Resolves the target of an intensity or colour action; false ends the
// action (with its line when one is due).
bool resolveActionTarget(TriggerActionEngine &engine, uint32_t kind, uint32_t value, uint16_t variableIndex,
                         const TriggerValueList &variables, const char *actionName, ActionTarget &target,
                         QString &name);
bool resolveActionLevel(uint32_t percent, uint16_t variableIndex, const TriggerValueList &variables,
                        const char *actionName, int32_t &fraction, uint32_t &byte);
// The four key bytes as the engine packs them: kind, space, then the group id or selector and target.
uint32_t faderKey(const ActionTarget &target, int32_t controllerSelector);

// Kinds 24 to 28: one DALI command, sent only to a live address.
void runDaliAction(const TriggerActionSpec &spec, const TriggerEvent &event);
// The name of a DALI kind, for its lines.
const char *daliCommandName(int32_t kind);

// Kinds 18, 19, 50, 51 and 52: texts, timecode and the remote site.
void runMessageAction(const TriggerActionSpec &spec, const TriggerEvent &event);
// The template's bytes with the captured variables inserted; escaped, when
// given, receives the result as escapeByteForLog writes it.
QByteArray expandTemplate(const SerialString &pattern, const TriggerValueList &variables,
                          std::string *escaped = nullptr);
void escapeByteForLog(std::string &text, uint8_t byte);
// The expanded template as UTF-8, or the captured variable's text.
bool actionMessageText(const SerialString &pattern, uint16_t variableIndex, const TriggerValueList &variables,
                       const char *actionName, const char *purpose, QString &text);

// "Timelines and Scenes", "Timelines", "Scenes" or empty, from bits 0 and 1.
const char *releaseText(uint32_t options);
// The percent of a 16.16 value as the rate and position lines show it.
uint32_t fractionPercent(int32_t value);

} // namespace TriggerActions

// Posted to the application object for the remote-management service.
class SendCirrowAlertEvent : public QEvent
{
public:
    SendCirrowAlertEvent(uint8_t notification, int64_t time, const QString &message);
    static QEvent::Type eventType();

    uint8_t notification;
    int64_t time; // 100-ns units since 1970-01-01
    QString message;
};

class RunCloudTaskEvent : public QEvent
{
public:
    explicit RunCloudTaskEvent(const QUuid &task);
    static QEvent::Type eventType();

    QUuid task;
};
