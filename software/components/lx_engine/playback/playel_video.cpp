/*
 * Computes the levels of channels that follow a look's timeline, either steps in a list of values
 * or one colour component of a pixel in a frame array. The SequenceSteps functions do the step
 * arithmetic in 16-bit fixed point. A VideoPlayEl counts itself on its VideoTimer, takes its times
 * and cycle in initialise(), and is then driven through refreshPlaying() and refreshReleasing().
 * Both read the frame through current(), which mixes it with the start level while the fade runs.
 */
#include "lx_engine/playback/playel_video.h"

#include <algorithm>

namespace SequenceSteps {

uint16_t stepWidth(int valueCount)
{
    if (valueCount < 2)
        return 0xFFFF;
    // The quotient is cut to 16 bits before the one is added: 3 values give 0x8001, while 2 give
    // 0x10000, cut to 0, so 1, which the next line turns into 0xFFFF.
    const uint32_t width = uint32_t(uint16_t(0x10000 / uint32_t(valueCount - 1))) + 1;
    return width < 2 ? 0xFFFF : uint16_t(width);
}

uint32_t holdFraction(quint64 primaryScaled)
{
    // 4095 is full scale: it gives 0x10000, a hold of the whole step, and larger input is capped
    // there.
    return uint32_t(std::min<quint64>(primaryScaled * 0x10000 / 4095, 0x10000));
}

int32_t valueAt(const QVector<qint32> &values, uint32_t fraction, uint16_t stepWidth, uint32_t hold)
{
    if (values.isEmpty())
        return 0;
    const int64_t f = fraction;
    const int64_t w = std::max<int64_t>(stepWidth, 1);
    const int64_t last = values.size() - 1;
    const int64_t i = std::min<int64_t>(((f << 16) / w) >> 16, last);
    // The remainder as a share of the step. For the values 0, 100, 200 with width 0x8001, fraction
    // 0x4000 gives i 0 and r 32767, so without a hold the result is 50.
    const int64_t r = ((f - w * i) << 16) / w;
    const int64_t from = values[int(i)];
    // Past the last value there is nothing to move towards: it holds.
    if (r <= int64_t(hold) || i >= last || hold >= 0x10000)
        return int32_t(from);
    const int64_t to = values[int(i + 1)];
    // What is left of the step after the hold is stretched to a full move: with hold 0x8000, r
    // 0xC000 is halfway.
    const int64_t share = ((r - hold) << 16) / (0x10000 - int64_t(hold));
    return int32_t(from + ((share * (to - from) + 0x8000) >> 16));
}

Steps::Steps(uint16_t stepWidth, uint32_t hold)
    : byWidth(StepDivisor::magicOf(std::max<uint32_t>(stepWidth, 1))),
      byRest(StepDivisor::magicOf(hold < 0x10000 ? 0x10000 - hold : 1)), width(std::max<uint32_t>(stepWidth, 1)),
      hold(hold)
{}

} // namespace SequenceSteps

VideoPlayEl::VideoPlayEl(PlaybackBase *playback, uint16_t cueKey, bool wide, VideoTimer *videoTimer,
                         MappedFileRefPtr frameArray)
    : PlayElNuv(playback, cueKey), m_wide(wide), m_videoTimer(videoTimer), m_frameArray(std::move(frameArray))
{
    if (m_videoTimer) {
        m_videoTimer->addUser();
        m_timer.clock = &m_videoTimer->time;
    } else {
        m_timer.clock = playback->videoTimeCell();
    }
}

VideoPlayEl::~VideoPlayEl()
{
    if (m_videoTimer)
        m_videoTimer->removeUser();
}

void VideoPlayEl::initialise(const Lkel &element, PlayParamBase &param, const PlayElBuildContext &context,
                             uint16_t pixel, uint8_t component, int32_t cycle)
{
    setTiming(element.channel(), param, context.baseTime, context.fadeTime, context.delay, element.sourceFlags());
    overridePathByFadeKind(element.channel(), context.fixture, context.fadeKind);
    m_pixel = pixel;
    m_component = component;
    const uint32_t w = element.word(2);
    bool reverse = false, bounce = false;
    if (cycle == -1) {
        cycle = int32_t(std::min<quint64>(element.getScaledValue(), quint64(INT32_MAX)));
        reverse = w & 0x2;
        bounce = w & 0x4;
    }
    m_timer.initialiseSimple(cycle, reverse, bounce);
    setFlag(FxReversed, w & 0x2);
}

bool VideoPlayEl::noFrameYet() const
{
    return now() < m_startTime || !m_frameArray;
}

uint16_t VideoPlayEl::videoValue() const
{
    const uint32_t f = m_timer.curve();
    const uint16_t v = frameArrayPixelValue(m_frameArray.get(), m_pixel, m_component, f);
    // Times 257 repeats the byte in both halves: 0xFF becomes 0xFFFF.
    return m_wide ? uint16_t(v * 257) : v;
}

uint16_t VideoPlayEl::currentValue() const
{
    if (noFrameYet())
        return m_startLevel;
    int32_t v = videoValue();
    const int64_t elapsed = int64_t(now()) - m_startTime;
    if (m_fadeTime != 0 && elapsed < m_fadeTime && state() != Releasing) {
        // 500 of 2000 gives p 0x4000. It is stored halved, as 0x2000, because full progress of
        // 0x10000 would not fit 16 bits.
        const uint32_t p = uint32_t((elapsed << 16) / m_fadeTime);
        v = PlayElTables::pathMix(path(), m_startLevel, v, p);
        m_fadeProgressHalf = uint16_t(p >> 1);
        return uint16_t(std::clamp(v, 0, 0xFFFF));
    }
    m_fadeProgressHalf = 0x8000;
    return uint16_t(v);
}

uint16_t VideoPlayEl::current()
{
    const uint16_t v = currentValue();
    // A fade time of zero is what makes refreshPlaying() return false, already in the call that
    // finds the fade complete.
    if (!noFrameYet() && m_fadeTime != 0 && int64_t(now()) - m_startTime >= m_fadeTime)
        m_fadeTime = 0;
    return v;
}

bool VideoPlayEl::refreshPlaying(PlayParamBase &param)
{
    const int32_t t = now();
    if (!param.owner) {
        m_coverHalf = 0x8000;
        if (t < m_startTime && !hasFlag(Continuation)) {
            param.waiting = this;
            m_playback->setWaitingForDelay(true);
            return true;
        }
        if (!hasFlag(Initialised)) {
            m_startLevel = param.previousValue;
            if (param.previousOwner == m_playback)
                setFlag(Continuation);
            setFlag(Initialised);
        }
        int32_t value = current();
        ownThroughStack(param, value);
    } else if (t < m_startTime || !hasFlag(Active)) {
        setFlag(Active, false);
    } else {
        // Covered: the video shows through what fades in above it.
        int64_t a = 0, b = 0;
        coverWeights(param, m_coverHalf, a, b);
        // Below 655 of 0x10000, about one percent, the element stops showing and loses Active, so
        // a release that follows finishes at once.
        if (b < 655) {
            setFlag(Active, false);
        } else {
            const uint32_t weight = uint32_t((a * b + 0x8000) >> 16);
            const int32_t v = PlayElTables::pathMix(1, param.value, current(), weight);
            param.value = param.plainValue = uint16_t(std::clamp(v, 0, 0xFFFF));
            markOnStage();
        }
    }
    if (m_fadeTime == 0)
        return false;
    param.push(this);
    return true;
}

bool VideoPlayEl::refreshReleasing(PlayParamBase &param)
{
    const int64_t t = now();
    if (param.waiting && param.waiting->playback() == m_playback && !param.owner && param.stackCount > 0) {
        // Hold the picture while the next pass's first cue waits.
        m_startTime = int32_t(t);
        // With the start at now and no fade, the first later call that skips this branch ends the
        // element.
        m_fadeTime = 0;
        markOnStage();
        param.value = current();
        param.owner = m_playback;
        return false;
    }
    if (t < m_startTime || !hasFlag(Active) || t - m_startTime >= m_fadeTime) {
        setState(Finished);
        return true;
    }
    if (!param.owner)
        param.push(this);
    return true;
}
