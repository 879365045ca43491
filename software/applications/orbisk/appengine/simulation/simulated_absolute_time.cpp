/*
 * Computes the simulated time from a base date-time plus the scaled monotonic time since an
 * anchor, instead of adding up ticks, so late or missed ticks cause no drift. The tick timer just
 * prompts listeners to redraw, but its being active is also what marks the clock as running.
 * Whatever changes the rate or stops the clock must therefore first fold the elapsed time into the
 * base.
 */
#include "orbisk/appengine/simulation/simulated_absolute_time.h"

#include "orbisk/models/action_helpers.h"

#include <QAction>

#include <algorithm>
#include <chrono>

SimulatedAbsoluteTime::SimulatedAbsoluteTime()
{
    m_tickTimer.setInterval(1000);
    m_resetAction = new QAction(this);
    connect(m_resetAction, &QAction::triggered, this, [this] { reset(); });
    connect(&m_tickTimer, &QTimer::timeout, this, &SimulatedAbsoluteTime::onTick);
    reset();
    retranslateActions();
    updateIcons();
}

SimulatedAbsoluteTime::~SimulatedAbsoluteTime() = default;

int64_t SimulatedAbsoluteTime::now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The anchor is taken again because two clocks need not share a zero point. An empty function goes
// back to steady_clock.
void SimulatedAbsoluteTime::setMonotonicClock(MonotonicClock clock)
{
    m_clock = std::move(clock);
    m_anchor = now();
}

// Aims at one tick per simulated second within 16 to 1000 ms: rate 1 gives 1000, rate 10 gives
// 100, and rate 3600 gives 0, raised to 16.
int SimulatedAbsoluteTime::tickIntervalFor(unsigned rate)
{
    return std::clamp(int(1000 / std::max(rate, 1u)), 16, 1000);
}

int64_t SimulatedAbsoluteTime::elapsedSeconds(unsigned rate, int64_t elapsedNs)
{
    constexpr __int128 second = 1000000000;
    // At rate 3600 a 64-bit product would overflow after about 30 days of real time, hence 128
    // bits.
    const __int128 total = __int128(rate) * elapsedNs;
    __int128 whole = total / second;
    __int128 rest = total % second;
    // Division truncates towards zero; this turns it into a floor, so the rounding below also
    // works for negative spans.
    if (rest < 0) {
        rest += second;
        --whole;
    }
    // A total of 1.5 s becomes 2 and 2.5 s also becomes 2.
    if (rest * 2 > second || (rest * 2 == second && (whole & 1)))
        ++whole;
    return int64_t(whole);
}

QDateTime SimulatedAbsoluteTime::dateTime() const
{
    if (!m_tickTimer.isActive() || m_base.isNull())
        return m_base;
    return m_base.addSecs(elapsedSeconds(m_rate, now() - m_anchor));
}

// The time is read before the anchor moves, since it is measured from the old anchor.
void SimulatedAbsoluteTime::commitElapsed()
{
    const QDateTime current = dateTime();
    m_anchor = now();
    if (current != m_base) {
        m_base = current;
        emit timeChanged(m_base);
    }
}

void SimulatedAbsoluteTime::setRate(unsigned rate)
{
    rate = std::clamp(rate, MIN_RATE, MAX_RATE);
    if (rate == m_rate)
        return;
    // Charges the time so far at the old rate: 10 s at rate 1 followed by rate 60 count as 10 s,
    // not 600.
    commitElapsed();
    m_rate = rate;
    m_tickTimer.setInterval(tickIntervalFor(rate));
    emit rateChanged(m_rate);
}

void SimulatedAbsoluteTime::setDateTime(const QDateTime &dateTime)
{
    m_anchor = now();
    if (dateTime != m_base) {
        m_base = dateTime;
        emit timeChanged(m_base);
    }
}

void SimulatedAbsoluteTime::setDateTime(const QDate &date, const QTime &time)
{
    setDateTime(QDateTime(date, time, Qt::UTC));
}

// Local clock fields are relabelled as UTC: 14:30 local becomes 14:30 UTC, and adding seconds then
// meets no daylight-saving jump.
void SimulatedAbsoluteTime::reset()
{
    const QDateTime local = QDateTime::currentDateTime();
    setDateTime(local.date(), local.time());
}

void SimulatedAbsoluteTime::resetAll()
{
    reset();
    if (m_rate != 1) {
        commitElapsed();
        m_rate = 1;
        m_tickTimer.setInterval(1000);
        emit rateChanged(1);
    }
}

// Setting the unchanged base emits nothing but renews the anchor, so the time spent stopped is not
// counted.
void SimulatedAbsoluteTime::start()
{
    setDateTime(m_base);
    m_tickTimer.start();
}

// The commit must come first: once the timer is inactive, dateTime() returns the bare base and the
// elapsed time would be lost.
void SimulatedAbsoluteTime::stop()
{
    commitElapsed();
    m_tickTimer.stop();
}

void SimulatedAbsoluteTime::onTick()
{
    emit timeChanged(dateTime());
}

void SimulatedAbsoluteTime::retranslateActions()
{
    setActionTexts(m_resetAction, tr("Reset"), tr("Set the simulated date and time to the current time"));
}

void SimulatedAbsoluteTime::updateIcons()
{
    m_resetAction->setIcon(themeIcon(QStringLiteral("reset")));
}
