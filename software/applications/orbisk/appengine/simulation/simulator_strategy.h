#pragma once

// What a simulator is to the generic player: the player commands it turns
// into playback engine commands, and where a simulation stood.

#include <QDateTime>

#include <cstdint>

enum class SimulatorState : uint8_t
{
    Stopped = 0,
    Paused = 1,
    Playing = 2
};

struct SimulationSnapshot
{
    SimulatorState state = SimulatorState::Stopped;
    // Milliseconds.
    int64_t position = 0;
};

class SimulatorStrategy
{
public:
    virtual ~SimulatorStrategy() = default;
    virtual void start(bool restoring) = 0;
    virtual void resume() = 0;
    virtual void pause() = 0;
    virtual void stop(bool reset) = 0;
    virtual void restart() = 0;
    // Milliseconds.
    virtual void skip(int64_t distance) = 0;
    virtual void seek(int64_t target) = 0;
    virtual int64_t position() = 0;
};

// The playback engine's commands the simulators send, under the names the
// simulators use; tests record them. The waiting calls block until the
// engine has run two more frames, except while its clock is halted.
class SimulationPlayback
{
public:
    virtual ~SimulationPlayback() = default;
    virtual void runClock();
    virtual void haltClock();
    virtual void sync();
    // The simulated date-time the new run starts on.
    virtual void resetAll(const QDateTime &dateTime);
    virtual void resetPlayback();
    // Trigger events still waiting for a run that has ended.
    virtual void dropTriggerEvents();
    virtual void setPaused(bool paused);
    // A 16.16 fraction of real time.
    virtual void setClockRate(int32_t rate);
    // Hundredths of a second; waits.
    virtual void skip(int64_t hundredths);
    virtual void setDateTime(const QDateTime &dateTime);
    virtual void setTimelineSimulation(bool on);
    virtual void startTimeline(uint32_t timelineId);
    virtual void stopTimeline(uint32_t timelineId);
    virtual void restartLiveLook();
    // The live edit written into a new look, handed to the live playback.
    virtual void setLiveLookFromEdit();
    // Hundredths of a second.
    virtual int64_t currentTime();
    // Milliseconds.
    virtual int64_t timelinePosition(uint32_t timelineId);
    // Milliseconds, -1 when there is no such timeline.
    virtual int64_t timelineLength(uint32_t timelineId);
    virtual bool timelineLoops(uint32_t timelineId);
};
