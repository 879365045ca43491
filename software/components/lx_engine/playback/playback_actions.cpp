/*
 * Carries out playback commands from scripts, web requests, touch and other sources: it checks or
 * converts the arguments, hands them to PlaybackAPI or the text slots, and writes a log line that
 * starts with the source. The functions in Lines do no playback work; they write the log text, and
 * releaseGroup also parses the group name. Fades and delays are in hundredths of a second, while
 * rates, positions and levels are fractions with 0x10000 as 100%. A refused request returns before
 * the engine is called, in some cases with a log line and in others silently. The only state kept
 * here is the multi-controller flag, which limits whether text slot changes are propagated.
 */
#include "lx_engine/playback/playback_actions.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/text_slots.h"

#include "lx_objects/display_names.h"
#include "lx_objects/programming/crossfade_path.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/log.h"

#include <atomic>
#include <cstdio>

namespace {

// Log areas. Releasing a single timeline is logged under its own area; the other lines here,
// including timeline toggles and releasing all, use the general one.
constexpr uint32_t PBACTIONS_AREA = 6;
constexpr uint32_t PBACTIONS_TIMELINE_RELEASE_AREA = 4;

// Atomic so that it can be set on one thread and read by setTextSlot on another without a lock. It
// stays false until setMultiControllerProject is called.
std::atomic<bool> pbactionsMultiController{false};

// Names from the project and texts from requests travel as "%s" arguments,
// never inside a format, so they need no escaping.
std::string pbactionsUtf8(const QString &text) { return text.toUtf8().toStdString(); }

std::string pbactionsTimelineName(uint32_t id) { return pbactionsUtf8(DisplayNames::timelineName(qint32(id))); }
std::string pbactionsSceneName(uint32_t id) { return pbactionsUtf8(DisplayNames::staticSceneName(qint32(id))); }

// Hundredths to seconds, for log text only: 150 gives 1.5.
double pbactionsSeconds(int32_t time) { return time / 100.0; }

// "<start> in default time" or "<start> in 1.50s", for a line whose format
// ends with the fade.
void pbactionsLogFade(uint32_t area, int32_t level, const char *defaultFormat, const char *timedFormat,
                      const std::string &prefix, const std::string &name, int32_t fade)
{
    // DEFAULT_TIME is a marker and not a duration, so it is tested before any conversion to
    // seconds. The formats arrive as plain pointers: both must take the prefix and the name as
    // "%s" in that order, and the timed one a floating-point value after them.
    if (fade == PlaybackActions::DEFAULT_TIME)
        engineLog(area, level, defaultFormat, prefix.c_str(), name.c_str());
    else
        engineLog(area, level, timedFormat, prefix.c_str(), name.c_str(), pbactionsSeconds(fade));
}

// Rounds down: 0x10000 gives 100 and 0x8000 gives 50, but 0x7FFF gives 49. The 64-bit product
// keeps large fractions from overflowing before the shift.
int pbactionsPercent(int32_t fraction) { return int((int64_t(fraction) * 100) >> 16); }

// Finds the object id of the first crossfade path with this name, ignoring case. An empty name and
// a name without a match both give 0, so a caller can't tell a misspelt name from none given.
int32_t pbactionsCrossfadePath(const QString &name)
{
    if (name.isEmpty())
        return 0;
    // An archive exception during the search ends it and gives 0 as well, so the override that
    // asked for the path still goes ahead.
    try {
        for (auto it = Archive::objects<CrossfadePath>(0); it.next();)
            if ((*it)->name().compare(name, Qt::CaseInsensitive) == 0)
                return int32_t((*it)->objectId());
    } catch (const Archive::archive_exception &) {
    }
    return 0;
}

// Turns a request's channel word into an override level: -1 for a channel to leave out, -2 for one
// to clear, otherwise 0 to 0x10000. The flags are tested in order, so "not given" wins over
// "clear", and both win over any value bits in the word.
int32_t pbactionsChannelValue(uint32_t word)
{
    if (word & PlaybackActions::CHANNEL_NOT_GIVEN)
        return -1;
    if (word & PlaybackActions::CHANNEL_CLEAR)
        return -2;
    // Scales so that the largest input lands exactly on 0x10000, rounding to the nearest step:
    // 0xFFFF gives 65536 and 0x8000 gives 32769. The product needs 64 bits, since 0xFFFF * 65536
    // doesn't fit in an int32_t.
    if (word & PlaybackActions::CHANNEL_16BIT)
        return int32_t((int64_t(word & 0xFFFF) * 65536 + 32767) / 65535);
    // Without the 16-bit flag only the low byte counts: 255 gives 65536 and 128 gives 32897. The
    // log line in Lines::setOverride converts these back to 255 and 128.
    return int32_t((int64_t(word & 0xFF) * 65536 + 127) / 255);
}

} // namespace

// Every prefix ends in a colon and a space, because the log formats put their text directly after
// the leading "%s".
std::string ActionSource::prefix() const
{
    // One overload per kind of source. std::visit must be able to call the visitor for every
    // alternative, so a new kind of source doesn't compile until it has a prefix here.
    struct Visitor
    {
        std::string operator()(const Script &) const { return "Script API: "; }
        std::string operator()(const WebRequest &w) const
        {
            // The requester is copied by its length, so the copy doesn't depend on a terminating
            // zero.
            return "Web API (" + std::string(w.requester.constData(), size_t(w.requester.size())) + "): ";
        }
        std::string operator()(const WebCommand &) const { return "ACTION Web Command: "; }
        std::string operator()(const RemoteSite &) const { return "ACTION Remote Site: "; }
        std::string operator()(const Touch &) const { return "Touch: "; }
        std::string operator()(const Ethernet &) const { return "Ethernet API: "; }
    };
    // A value without an alternative throws std::bad_variant_access here.
    return std::visit(Visitor(), value);
}

namespace PlaybackActions {

std::string targetName(int kind, uint32_t userNumber)
{
    // Any kind other than fixture or group is called a space, which matches how setOverride picks
    // its engine call.
    const char *word = kind == FixtureTarget ? "fixture" : kind == GroupTarget ? "group" : "space";
    std::string name(word);
    // User number 0 means there is none to show: group 12 gives "group 12", group 0 gives just
    // "group".
    if (userNumber != 0)
        name += " " + std::to_string(userNumber);
    return name;
}

namespace Lines {

void startTimeline(const std::string &name, const ActionSource &source)
{
    engineLog(PBACTIONS_AREA, 2, "%sStart timeline %s", source.prefix().c_str(), name.c_str());
}

void releaseTimeline(const std::string &name, int32_t fade, const ActionSource &source)
{
    pbactionsLogFade(PBACTIONS_TIMELINE_RELEASE_AREA, 2, "%sRelease timeline %s in default time",
                     "%sRelease timeline %s in %.2fs", source.prefix(), name, fade);
}

void toggleTimeline(const std::string &name, int32_t fade, const ActionSource &source)
{
    pbactionsLogFade(PBACTIONS_AREA, 2, "%sToggle timeline %s in default time", "%sToggle timeline %s in %.2fs",
                     source.prefix(), name, fade);
}

void pauseTimeline(const std::string &name, const ActionSource &source)
{
    engineLog(PBACTIONS_AREA, 2, "%sPause timeline %s", source.prefix().c_str(), name.c_str());
}

void resumeTimeline(const std::string &name, const ActionSource &source)
{
    engineLog(PBACTIONS_AREA, 2, "%sResume timeline %s", source.prefix().c_str(), name.c_str());
}

void pauseAllTimelines(const ActionSource &source)
{
    engineLog(PBACTIONS_AREA, 2, "%sPause all running timelines", source.prefix().c_str());
}

void resumeAllTimelines(const ActionSource &source)
{
    engineLog(PBACTIONS_AREA, 2, "%sResume all paused timelines", source.prefix().c_str());
}

void timelineRate(const std::string &name, int32_t rate, const ActionSource &source)
{
    engineLog(PBACTIONS_AREA, 4, "%sSet timeline %s rate to %d%%", source.prefix().c_str(), name.c_str(),
              pbactionsPercent(rate));
}

void timelinePosition(const std::string &name, int32_t position, const ActionSource &source)
{
    engineLog(PBACTIONS_AREA, 4, "%sSet timeline %s position to %d%%", source.prefix().c_str(), name.c_str(),
              pbactionsPercent(position));
}

void timelineSource(const std::string &name, int kind, const ActionSource &source)
{
    // Kind 0 is the default source; any other kind that reaches this line is shown as realtime.
    engineLog(PBACTIONS_AREA, 2, "%sSet timeline %s to %s source", source.prefix().c_str(), name.c_str(),
              kind == 0 ? "default" : "realtime");
}

void timelineTimecodeSource(const std::string &name, int bus, const ActionSource &source)
{
    // Timecode buses start at 100 but are shown counting from 1: bus 100 is source 1 and bus 111
    // is source 12.
    engineLog(PBACTIONS_AREA, 2, "%sSet timeline %s to timecode source %d", source.prefix().c_str(), name.c_str(),
              bus - 99);
}

void timelineAudioSource(const std::string &name, int bus, const ActionSource &source)
{
    // Audio buses start at 200 and are also shown from 1: bus 203 is source 4.
    engineLog(PBACTIONS_AREA, 2, "%sSet timeline %s to audio source %d", source.prefix().c_str(), name.c_str(),
              bus - 199);
}

void startScene(const std::string &name, const ActionSource &source)
{
    engineLog(PBACTIONS_AREA, 2, "%sStart scene %s", source.prefix().c_str(), name.c_str());
}

void releaseScene(const std::string &name, int32_t fade, const ActionSource &source)
{
    pbactionsLogFade(PBACTIONS_AREA, 2, "%sRelease scene %s in default time", "%sRelease scene %s in %.2fs",
                     source.prefix(), name, fade);
}

void toggleScene(const std::string &name, int32_t fade, const ActionSource &source)
{
    pbactionsLogFade(PBACTIONS_AREA, 2, "%sToggle scene %s in default time", "%sToggle scene %s in %.2fs",
                     source.prefix(), name, fade);
}

// Parses a group name for releasing: one capital letter A to H, with a leading "!" for everything
// outside that group. "C" gives index 2, and "!C" gives index 2 with notInGroup set. An empty name
// means no group was asked for and isn't an error, so callers must look at given before they use
// index.
ReleaseGroup releaseGroup(const QString &groupName, const ActionSource &source)
{
    ReleaseGroup group;
    if (groupName.isEmpty())
        return group;
    group.given = true;
    group.notInGroup = groupName.startsWith(QLatin1Char('!'));
    const QString rest = group.notInGroup ? groupName.mid(1) : groupName;
    // The size is tested first, so rest[0] isn't read when the name was only "!". Lower-case
    // letters and longer names are refused too, with valid set to false so that the caller
    // releases nothing.
    if (rest.size() != 1 || rest[0] < QLatin1Char('A') || rest[0] > QLatin1Char('H')) {
        engineLog(PBACTIONS_AREA, 2, "%sInvalid group name specified", source.prefix().c_str());
        group.valid = false;
        return group;
    }
    group.index = rest[0].unicode() - 'A';
    return group;
}

void releaseAll(int32_t fade, bool timelines, bool scenes, const ReleaseGroup &group, const ActionSource &source)
{
    const std::string prefix = source.prefix();
    // The line is put together from optional pieces that bring their own leading spaces. Timelines
    // only, group "!C" and a fade of 150 give "Release all timelines not in group C in 1.50s".
    const char *groupMark = !group.given ? "" : group.notInGroup ? " not in group " : " in group ";
    const std::string letter = group.given ? std::string(1, char('A' + group.index)) : std::string();
    const char *which = timelines && scenes ? "" : timelines ? " timelines" : " scenes";
    if (fade == DEFAULT_TIME)
        engineLog(PBACTIONS_AREA, 2, "%sRelease all%s%s%s in default time", prefix.c_str(), which, groupMark,
                  letter.c_str());
    else
        engineLog(PBACTIONS_AREA, 2, "%sRelease all%s%s%s in %.2fs", prefix.c_str(), which, groupMark,
                  letter.c_str(), pbactionsSeconds(fade));
}

void intensityMaster(uint32_t key, const std::string &name, int32_t level, int32_t fade, int32_t delay,
                     const ActionSource &source)
{
    const char *kind = "unknown";
    // The low byte of the key tells what kind of master it is; the rest of the key doesn't affect
    // the word chosen.
    switch (key & 0xFF) {
    case 1: kind = "group"; break;
    case 2: kind = "content target"; break;
    case 3: kind = "space"; break;
    default: break;
    }
    // The longest text, a fade and a delay that are both at the int32_t limit, takes 43 characters
    // and the terminator. A longer wording needs a larger buffer, or snprintf cuts it off.
    char suffix[48] = {};
    // A fade of 0 is left out of the text, so an immediate change shows only its delay, and with
    // no delay nothing at all.
    if (fade == 0) {
        if (delay != 0)
            std::snprintf(suffix, sizeof suffix, " after %.2fs delay", pbactionsSeconds(delay));
    } else if (fade == DEFAULT_TIME) {
        if (delay != 0)
            std::snprintf(suffix, sizeof suffix, " in default time after %.2fs delay", pbactionsSeconds(delay));
        else
            std::snprintf(suffix, sizeof suffix, " in default time");
    } else if (delay != 0) {
        std::snprintf(suffix, sizeof suffix, " in %.2fs after %.2fs delay", pbactionsSeconds(fade),
                      pbactionsSeconds(delay));
    } else {
        std::snprintf(suffix, sizeof suffix, " in %.2fs", pbactionsSeconds(fade));
    }
    // Rounds to the nearest percent, unlike pbactionsPercent: 0x7FFF shows as 50 here and as 49
    // there.
    const int percent = int((int64_t(level) * 100 + 0x8000) >> 16);
    engineLog(PBACTIONS_AREA, 4, "%sSet %s %s to %d%%%s", source.prefix().c_str(), kind, name.c_str(), percent,
              suffix);
}

void setOverride(int result, const std::string &target, const int32_t (&levels)[5], int32_t fade,
                 const ActionSource &source)
{
    const std::string prefix = source.prefix();
    // Result 1 means that no fixture of the target is patched locally, which gets its own line.
    // Any other result except 0 is passed over here, and the caller still gets the number back
    // from the action.
    if (result == 1) {
        engineLog(PBACTIONS_AREA, 4, "%sNo fixtures locally patched while setting override for %s", prefix.c_str(),
                  target.c_str());
        return;
    }
    if (result != 0)
        return;

    static const char *const names[5] = {"Intensity", "Red", "Green", "Blue", "Temperature"};
    static const char initials[5] = {'I', 'R', 'G', 'B', 'T'};
    std::string channelList;
    std::string valueList;
    int given = 0;
    int single = -1;
    // Collects the channels that take part: -1 is skipped, and -2 is listed with "x" for its
    // value. Levels of 65536 for intensity and -2 for green give "IG" and "255, x".
    for (int i = 0; i < 5; ++i) {
        const int32_t v = levels[i];
        if (v == -1)
            continue;
        ++given;
        single = i;
        channelList += initials[i];
        if (!valueList.empty())
            valueList += ", ";
        // Back to the 0 to 255 scale with rounding, so 32897 shows as 128. A 16-bit input loses
        // its finer steps in the log only.
        valueList += v == -2 ? std::string("x") : std::to_string((int64_t(v) * 255 + 32768) / 65536);
    }
    // With no channel given both lists show "-". A single channel is written with its full name,
    // which is why the loop remembers the last index it accepted.
    if (given == 0) {
        channelList = "-";
        valueList = "-";
    } else if (given == 1) {
        channelList = names[single];
    }
    if (fade == DEFAULT_TIME)
        engineLog(PBACTIONS_AREA, 4, "%sSet %s override on %s to %s in default time", prefix.c_str(),
                  channelList.c_str(), target.c_str(), valueList.c_str());
    else
        engineLog(PBACTIONS_AREA, 4, "%sSet %s override on %s to %s in %.2fs", prefix.c_str(), channelList.c_str(),
                  target.c_str(), valueList.c_str(), pbactionsSeconds(fade));
}

} // namespace Lines

// Each action builds the prefix first, so a source without an alternative
// throws before anything is called.

void startTimeline(uint32_t timelineId, int64_t time, ActionSource source)
{
    (void)source.prefix();
    // The line is written after the call and records the request; it doesn't tell whether the
    // engine could act on it.
    PlaybackAPI::startTimeline(timelineId, time);
    Lines::startTimeline(pbactionsTimelineName(timelineId), source);
}

void releaseTimeline(uint32_t timelineId, int32_t fade, int64_t time, ActionSource source)
{
    (void)source.prefix();
    PlaybackAPI::releaseTimeline(timelineId, fade, time);
    Lines::releaseTimeline(pbactionsTimelineName(timelineId), fade, source);
}

void toggleTimeline(uint32_t timelineId, int32_t fade, int64_t time, ActionSource source)
{
    (void)source.prefix();
    PlaybackAPI::toggleTimeline(timelineId, fade, time);
    Lines::toggleTimeline(pbactionsTimelineName(timelineId), fade, source);
}

void pauseTimeline(uint32_t timelineId, int64_t time, ActionSource source)
{
    (void)source.prefix();
    PlaybackAPI::pauseTimeline(timelineId, time);
    Lines::pauseTimeline(pbactionsTimelineName(timelineId), source);
}

void resumeTimeline(uint32_t timelineId, int64_t time, ActionSource source)
{
    (void)source.prefix();
    PlaybackAPI::resumeTimeline(timelineId, time);
    Lines::resumeTimeline(pbactionsTimelineName(timelineId), source);
}

void pauseAllTimelines(int64_t time, ActionSource source)
{
    (void)source.prefix();
    PlaybackAPI::pauseAllTimelines(time);
    Lines::pauseAllTimelines(source);
}

void resumeAllTimelines(int64_t time, ActionSource source)
{
    (void)source.prefix();
    PlaybackAPI::resumeAllTimelines(time);
    Lines::resumeAllTimelines(source);
}

void setTimelineRate(uint32_t timelineId, int32_t rate, int64_t time, ActionSource source)
{
    (void)source.prefix();
    // PlaybackAPI takes the time before the rate, the other way round from this function. Both are
    // integers that convert to each other silently, so a swapped pair would still compile.
    PlaybackAPI::setTimelineRate(timelineId, time, rate);
    Lines::timelineRate(pbactionsTimelineName(timelineId), rate, source);
}

void setTimelinePosition(uint32_t timelineId, int32_t position, int64_t time, ActionSource source)
{
    (void)source.prefix();
    // As with the rate, the time goes before the position here.
    PlaybackAPI::setTimelinePosition(timelineId, time, position);
    Lines::timelinePosition(pbactionsTimelineName(timelineId), position, source);
}

void setTimelineSource(uint32_t timelineId, int kind, ActionSource source)
{
    (void)source.prefix();
    // Kinds from 100 up are bus numbers, and the timecode and audio functions below take those
    // with their extra settings. Here they are dropped without a log line.
    if (kind >= 100)
        return;
    PlaybackAPI::setTimelineSource(timelineId, kind);
    Lines::timelineSource(pbactionsTimelineName(timelineId), kind, source);
}

void setTimelineTimecodeSource(uint32_t timelineId, int bus, int32_t offset, ActionSource source)
{
    (void)source.prefix();
    // Only buses 100 to 111 are timecode sources. Any other number leaves the timeline's source as
    // it was, and nothing is logged.
    if (bus < 100 || bus > 111)
        return;
    PlaybackAPI::setTimelineTimecodeSource(timelineId, bus, offset);
    Lines::timelineTimecodeSource(pbactionsTimelineName(timelineId), bus, source);
}

void setTimelineAudioSource(uint32_t timelineId, int bus, uint16_t band, uint16_t channel, uint8_t peak,
                            ActionSource source)
{
    (void)source.prefix();
    // Audio sources are buses 200 to 203; other numbers are ignored silently.
    if (bus < 200 || bus > 203)
        return;
    PlaybackAPI::setTimelineAudioSource(timelineId, bus, band, channel, peak);
    Lines::timelineAudioSource(pbactionsTimelineName(timelineId), bus, source);
}

void startScene(uint32_t staticSceneId, int64_t time, ActionSource source)
{
    (void)source.prefix();
    PlaybackAPI::startScenePlayback(staticSceneId, time);
    Lines::startScene(pbactionsSceneName(staticSceneId), source);
}

void releaseScene(uint32_t staticSceneId, int32_t fade, int64_t time, ActionSource source)
{
    (void)source.prefix();
    PlaybackAPI::releaseScene(staticSceneId, fade, time);
    Lines::releaseScene(pbactionsSceneName(staticSceneId), fade, source);
}

void toggleScene(uint32_t staticSceneId, int32_t fade, int64_t time, ActionSource source)
{
    (void)source.prefix();
    // The time goes before the fade in this call, while PlaybackAPI::toggleTimeline takes the fade
    // first.
    PlaybackAPI::toggleScene(staticSceneId, time, fade);
    Lines::toggleScene(pbactionsSceneName(staticSceneId), fade, source);
}

bool releaseAll(int64_t time, int32_t fade, bool timelines, bool scenes, const QString &groupName,
                ActionSource source)
{
    // The group is parsed before anything is released, so a mistyped name can't turn into a
    // release of everything. The parser has already logged the bad name, and false tells the
    // caller.
    const Lines::ReleaseGroup group = Lines::releaseGroup(groupName, source);
    if (!group.valid)
        return false;
    if (group.given)
        PlaybackAPI::releaseAllInGroup(time, fade, group.index, group.notInGroup, timelines, scenes);
    else
        PlaybackAPI::releaseAll(time, fade, timelines, scenes);
    Lines::releaseAll(fade, timelines, scenes, group, source);
    return true;
}

void setIntensityMaster(uint32_t key, int64_t time, int32_t level, int32_t fade, int32_t delay,
                        ActionSource source)
{
    (void)source.prefix();
    PlaybackAPI::setGroupFader(key, time, level, fade, delay);
    Lines::intensityMaster(key, pbactionsUtf8(DisplayNames::groupFaderName(key)), level, fade, delay, source);
}

// Sets an override on a fixture, group or space and returns the engine's result, which also
// decides what is logged. The channels are in the order intensity, red, green, blue, temperature,
// which the names in Lines::setOverride depend on.
int setOverride(int32_t targetId, int targetKind, uint32_t userNumber, const uint32_t (&channels)[5], int32_t fade,
                const QString &crossfadePathName, ActionSource source)
{
    (void)source.prefix();
    OverrideValues values;
    int32_t levels[5];
    // The levels are stored twice: in the values for the engine, and in a plain array for the log
    // line after the call.
    for (int i = 0; i < 5; ++i)
        values.words[i] = levels[i] = pbactionsChannelValue(channels[i]);
    // The fade and the crossfade path id follow the five channel words. The fade is passed on as
    // given, including DEFAULT_TIME.
    values.words[5] = fade;
    values.words[6] = pbactionsCrossfadePath(crossfadePathName);

    int result;
    if (targetKind == FixtureTarget)
        result = PlaybackAPI::setFixtureOverride(uint32_t(targetId), values);
    else if (targetKind == GroupTarget)
        result = PlaybackAPI::setGroupOverride(uint32_t(targetId), values);
    else
        result = PlaybackAPI::setSpaceOverride(uint32_t(targetId), values);
    Lines::setOverride(result, targetName(targetKind, userNumber), levels, fade, source);
    return result;
}

void clearOverride(int32_t targetId, int targetKind, uint32_t userNumber, int32_t fade, ActionSource source)
{
    // Target -1 stands for everything, whatever the kind says. The source is moved into the other
    // call, so this branch has to return without using it again.
    if (targetId == -1) {
        clearAllOverrides(fade, std::move(source));
        return;
    }
    const std::string prefix = source.prefix();
    int result;
    // Only fixtures and groups can be cleared one by one. Another kind, such as a space, returns
    // without calling the engine or logging.
    if (targetKind == FixtureTarget)
        result = PlaybackAPI::clearFixtureOverride(uint32_t(targetId), fade);
    else if (targetKind == GroupTarget)
        result = PlaybackAPI::clearGroupOverride(uint32_t(targetId), fade);
    else
        return;
    // For result 1 nothing is logged, unlike setOverride, which writes a line for it.
    if (result == 1)
        return;
    pbactionsLogFade(PBACTIONS_AREA, 2, "%sClear %s override in default time", "%sClear %s override in time %.2fs",
                     prefix, targetName(targetKind, userNumber), fade);
}

void clearAllOverrides(int32_t fade, ActionSource source)
{
    const std::string prefix = source.prefix();
    PlaybackAPI::clearAllOverrides(fade);
    if (fade == DEFAULT_TIME)
        engineLog(PBACTIONS_AREA, 2, "%sClear all overrides in default time", prefix.c_str());
    else
        engineLog(PBACTIONS_AREA, 2, "%sClear all overrides in %.2fs", prefix.c_str(), pbactionsSeconds(fade));
}

// The flag runs against the function's name: true is logged as "Disable" and false as "Enable",
// and it goes to PlaybackAPI unchanged.
void setOutputEnabled(uint16_t protocolKind, bool disable, ActionSource source)
{
    const std::string prefix = source.prefix();
    PlaybackAPI::setOutputEnabled(protocolKind, disable);
    engineLog(PBACTIONS_AREA, 2, "%s%s %s", prefix.c_str(), disable ? "Disable" : "Enable",
              pbactionsUtf8(DisplayNames::protocolName(protocolKind, DisplayNames::NO_EDITION)).c_str());
}

// Sets the text of an existing slot; it doesn't create one. It returns false, after logging the
// reason, for a read-only or unknown name.
bool setTextSlot(const QString &name, const QString &text, bool propagate, ActionSource source)
{
    const std::string prefix = source.prefix();
    // These two names are refused before the registry is asked, so the answer is the same whether
    // or not it has such slots. The comparison is case-sensitive.
    if (name == QLatin1String("time") || name == QLatin1String("date")) {
        engineLog(PBACTIONS_AREA, 2, "%sUnable to set read-only text slot", prefix.c_str());
        return false;
    }
    TextSlots &registry = TextSlots::instance();
    if (!registry.hasSlot(name)) {
        engineLog(PBACTIONS_AREA, 2, "%sUnable to set invalid text slot %s", prefix.c_str(),
                  pbactionsUtf8(name).c_str());
        return false;
    }
    // The caller's wish to propagate counts only in a multi-controller project; otherwise the text
    // is set with propagation off.
    registry.setText(name, text, propagate && multiControllerProject());
    engineLog(PBACTIONS_AREA, 3, "%sSet text slot %s to '%s'", prefix.c_str(), pbactionsUtf8(name).c_str(),
              pbactionsUtf8(text).c_str());
    return true;
}

TextSlotResult textSlot(const QString &name)
{
    TextSlotResult result;
    result.found = TextSlots::instance().getText(name, result.text);
    // On failure the text is emptied, so that nothing the lookup may have left there reaches the
    // caller beside the error.
    if (!result.found) {
        result.text.clear();
        result.error = QStringLiteral("Invalid text slot");
    }
    return result;
}

void setMultiControllerProject(bool on) { pbactionsMultiController = on; }
bool multiControllerProject() { return pbactionsMultiController; }

} // namespace PlaybackActions
