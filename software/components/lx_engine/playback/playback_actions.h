#pragma once

// The layer through which scripts and remote control surfaces act on the
// engine. Each action calls its PlaybackAPI entry point and then writes one
// engine log line saying who asked for what; the line is written even when
// the engine drops the request.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <variant>

// Who asked for an action.
struct ActionSource
{
    struct Script
    {
    };
    struct WebRequest
    {
        QByteArray requester;
    };
    struct WebCommand
    {
    };
    struct RemoteSite
    {
    };
    struct Touch
    {
    };
    struct Ethernet
    {
    };
    using Value = std::variant<Script, WebRequest, WebCommand, RemoteSite, Touch, Ethernet>;

    Value value;

    ActionSource() = default;
    ActionSource(Value v) : value(std::move(v)) {}

    // Throws std::bad_variant_access when the value holds no alternative.
    std::string prefix() const;
};

namespace PlaybackActions {

// Time values are hundredths of a second; this one means the default time.
constexpr int32_t DEFAULT_TIME = 0x7fffffff;

// Channel words of setOverride: bit 31 not given, bit 29 clear, bit 30 a
// 16-bit value in the low 16 bits, otherwise an 8-bit value in the low byte.
constexpr uint32_t CHANNEL_NOT_GIVEN = 0x80000000u;
constexpr uint32_t CHANNEL_16BIT = 0x40000000u;
constexpr uint32_t CHANNEL_CLEAR = 0x20000000u;

// Target kinds of the overrides.
enum TargetKind : int
{
    FixtureTarget = 0,
    GroupTarget = 1,
    SpaceTarget = 2,
};

// "fixture 12", or the kind word alone for number 0.
std::string targetName(int kind, uint32_t userNumber);

void startTimeline(uint32_t timelineId, int64_t time, ActionSource source);
void releaseTimeline(uint32_t timelineId, int32_t fade, int64_t time, ActionSource source);
void toggleTimeline(uint32_t timelineId, int32_t fade, int64_t time, ActionSource source);
void pauseTimeline(uint32_t timelineId, int64_t time, ActionSource source);
void resumeTimeline(uint32_t timelineId, int64_t time, ActionSource source);
void pauseAllTimelines(int64_t time, ActionSource source);
void resumeAllTimelines(int64_t time, ActionSource source);
// Rate and position are 16.16 fractions.
void setTimelineRate(uint32_t timelineId, int32_t rate, int64_t time, ActionSource source);
void setTimelinePosition(uint32_t timelineId, int32_t position, int64_t time, ActionSource source);
// Kinds from 100, timecode buses outside 100-111 and audio buses outside
// 200-203 are ignored without a line.
void setTimelineSource(uint32_t timelineId, int kind, ActionSource source);
void setTimelineTimecodeSource(uint32_t timelineId, int bus, int32_t offset, ActionSource source);
void setTimelineAudioSource(uint32_t timelineId, int bus, uint16_t band, uint16_t channel, uint8_t peak,
                            ActionSource source);

void startScene(uint32_t staticSceneId, int64_t time, ActionSource source);
void releaseScene(uint32_t staticSceneId, int32_t fade, int64_t time, ActionSource source);
void toggleScene(uint32_t staticSceneId, int32_t fade, int64_t time, ActionSource source);

// groupName: empty for all, else "A" to "H" with an optional leading "!"
// for "not in group". False, with its own line, for any other name.
bool releaseAll(int64_t time, int32_t fade, bool timelines, bool scenes, const QString &groupName,
                ActionSource source);

// key: a GroupFaderKey; level is a 16.16 fraction.
void setIntensityMaster(uint32_t key, int64_t time, int32_t level, int32_t fade, int32_t delay,
                        ActionSource source);

// channels: intensity, red, green, blue, temperature as channel words.
// Answers the entry point's result: 0 done, 1 nothing to override.
int setOverride(int32_t targetId, int targetKind, uint32_t userNumber, const uint32_t (&channels)[5], int32_t fade,
                const QString &crossfadePathName, ActionSource source);
// Target id -1 clears every override.
void clearOverride(int32_t targetId, int targetKind, uint32_t userNumber, int32_t fade, ActionSource source);
void clearAllOverrides(int32_t fade, ActionSource source);

void setOutputEnabled(uint16_t protocolKind, bool disable, ActionSource source);

// "time" and "date" are read-only.
bool setTextSlot(const QString &name, const QString &text, bool propagate, ActionSource source);
struct TextSlotResult
{
    bool found = false;
    QString text;
    QString error;
};
TextSlotResult textSlot(const QString &name);

// The lines alone, for a caller that reaches the engine through its own
// replaceable interface and names the target itself (UTF-8).
namespace Lines {
void startTimeline(const std::string &name, const ActionSource &source);
void releaseTimeline(const std::string &name, int32_t fade, const ActionSource &source);
void toggleTimeline(const std::string &name, int32_t fade, const ActionSource &source);
void pauseTimeline(const std::string &name, const ActionSource &source);
void resumeTimeline(const std::string &name, const ActionSource &source);
void pauseAllTimelines(const ActionSource &source);
void resumeAllTimelines(const ActionSource &source);
void timelineRate(const std::string &name, int32_t rate, const ActionSource &source);
void timelinePosition(const std::string &name, int32_t position, const ActionSource &source);
void timelineSource(const std::string &name, int kind, const ActionSource &source);
void timelineTimecodeSource(const std::string &name, int bus, const ActionSource &source);
void timelineAudioSource(const std::string &name, int bus, const ActionSource &source);
void startScene(const std::string &name, const ActionSource &source);
void releaseScene(const std::string &name, int32_t fade, const ActionSource &source);
void toggleScene(const std::string &name, int32_t fade, const ActionSource &source);

// A release-all group name: empty for all, else "A" to "H" with an optional
// leading "!". An invalid name writes its line and answers valid false.
struct ReleaseGroup
{
    bool valid = true;
    bool given = false;
    bool notInGroup = false;
    int index = 0;
};
ReleaseGroup releaseGroup(const QString &groupName, const ActionSource &source);
void releaseAll(int32_t fade, bool timelines, bool scenes, const ReleaseGroup &group, const ActionSource &source);

void intensityMaster(uint32_t key, const std::string &name, int32_t level, int32_t fade, int32_t delay,
                     const ActionSource &source);

// Levels in the 16.16 range, -1 not given, -2 cleared; result as setOverride's.
void setOverride(int result, const std::string &target, const int32_t (&levels)[5], int32_t fade,
                 const ActionSource &source);
} // namespace Lines

// Set while a project of format 5 or later with more than one controller is
// open; only then is a text slot's propagate flag passed on.
void setMultiControllerProject(bool on);
bool multiControllerProject();

} // namespace PlaybackActions
