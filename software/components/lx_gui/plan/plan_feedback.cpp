/*
 * Carries parameter changes from the playback engine to the plan's picture of each fixture
 * element. The engine's hook only sets a dirty bit on the element in its slot and raises a shared
 * flag; the values are read later, when refresh() takes those bits. A timer tick steps the
 * strobing movers and emits one signal for whatever changed since the last tick. Slots are atomic
 * because the playback thread marks elements while others are being replaced, so a replaced
 * element is kept until the hook is removed and its running calls have ended.
 */
#include "lx_gui/plan/plan_feedback.h"

#include "lx_engine/playback/hue_components.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playfix_element.h"
#include "lx_engine/playback/playparam.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"

#include "tarnix_core/archive/typed_access.h"

#include <QThread>
#include <QTimerEvent>

#include <cmath>

namespace Gui {

namespace {

// The one feedback the hook serves, and how many hook calls are inside it.
// A call may have read the hook just before it was removed, so it checks
// the active feedback only once it is counted; a stopping feedback waits
// until no counted call is left.
std::atomic<PlanFeedback *> activeFeedback{nullptr};
std::atomic<int> hookCallsInFlight{0};

// Must not be called from inside a hook call: that call is counted itself, so the count would
// never reach zero.
void waitForHookCalls()
{
    while (hookCallsInFlight.load() != 0)
        QThread::yieldCurrentThread();
}

// Inverts the value, as a full filter level leaves none of its colour: Full gives 0 and 0 gives
// 255. The caller rules out NoValue first and clamps the result.
int channelOf(int32_t value) { return int(int64_t(FeedbackValue::Full - value) * 255 / FeedbackValue::Full); }

} // namespace

// Maps a percentage to a brighter display percentage, rounded down: 50 becomes 73, while 0 and 100
// stay put. Callers clamp the index to 0..100.
const std::array<uint8_t, 101> &feedbackGammaTable()
{
    static const std::array<uint8_t, 101> table = [] {
        std::array<uint8_t, 101> made{};
        for (int i = 0; i <= 100; ++i)
            made[size_t(i)] = uint8_t(int(100.0f * powf(float(i) / 100.0f, 0.45f)));
        return made;
    }();
    return table;
}

// Turns a strobe rate into a wait in ticks, shorter for faster rates: 100 gives 1, 50 gives 9 + 1
// = 10 and 0 gives 20.
uint32_t strobeInterval(int percentage)
{
    const int p = std::max(0, std::min(100, percentage));
    return uint32_t((100 - p) * 19 / 100) + 1;
}

// --- Elements

FeedbackElement::FeedbackElement(uint32_t elementId, uint32_t initialMask, const FeedbackValueReader *reader,
                                 Emitters emitters)
    : m_dirty(initialMask & ((1u << KindCount) - 1)), m_elementId(elementId), m_reader(reader),
      m_emitters(std::move(emitters))
{
    feedbackGammaTable();
}

// Emitter functions outside the plain kinds share one bit, since any of them requires the whole
// mix to be redone. False means that the element doesn't show this kind, so the caller raises no
// change flag.
bool FeedbackElement::markChanged(uint32_t kind)
{
    // Release: the engine marked the parameter notified before the mark,
    // and the read the mark brings must clear it after.
    if (kind < KindCount) {
        m_dirty.fetch_or(1u << kind, std::memory_order_release);
    } else if (m_emitters.count(kind) != 0) {
        m_dirty.fetch_or(1u << EmitterBit, std::memory_order_release);
    } else {
        return false;
    }
    countChange();
    return true;
}

// A missing or empty reader yields a default value instead of a call.
FeedbackValue FeedbackElement::read(uint32_t kind) const
{
    return m_reader && *m_reader ? (*m_reader)(m_elementId, kind) : FeedbackValue();
}

FeedbackICMYElement::FeedbackICMYElement(uint32_t elementId, uint32_t initialMask, const FeedbackValueReader *reader,
                                         bool normalise, bool noColour, bool gamma, Emitters emitters)
    : FeedbackElement(elementId, initialMask, reader, std::move(emitters)), m_normalise(normalise),
      m_noColour(noColour), m_gamma(gamma)
{
}

// Adds up the emitters' colour components weighted by level, then sets the brightness from the
// strongest emitter, not from the sum. With the highest level at 0.5 the table index is 50, so
// each channel is scaled to 73 percent. An emitter with no known components adds nothing, but it
// is read before being skipped, so its missing value still stops the mix.
void FeedbackICMYElement::mixEmitters()
{
    std::array<double, 3> sum{0, 0, 0};
    double largest = 0;
    for (const auto &emitter : emitters()) {
        const FeedbackValue value = read(emitter.first);
        // One emitter without a value leaves the whole mix as it was.
        if (value.value == FeedbackValue::NoValue)
            return;
        if (!emitter.second)
            continue;
        const double level = value.value / 6553600.0;
        for (size_t c = 0; c < 3; ++c)
            sum[c] += level * (*emitter.second)[c];
        largest = std::max(largest, level);
    }
    const QColor mixed = HueComponents::displayColour(sum);
    const int g = feedbackGammaTable()[size_t(std::max(0, std::min(100, int(100 * largest))))];
    m_working = QColor(mixed.red() * g / 100, mixed.green() * g / 100, mixed.blue() * g / 100, 255);
}

void FeedbackICMYElement::refresh()
{
    const uint32_t dirty = takeDirty();
    if (dirty == 0)
        return;
    if (dirty & 1) {
        const FeedbackValue value = read(0);
        // A value that carries text is a named state, not a level, so the last level stays.
        if (value.text.isEmpty() && value.value != FeedbackValue::NoValue) {
            m_raw = uint8_t(std::max(0, std::min(100, value.percentage())));
            m_displayed = m_gamma ? feedbackGammaTable()[m_raw] : m_raw;
        }
    }
    if (dirty & (1u << 4)) {
        const FeedbackValue value = read(4);
        if (value.value != FeedbackValue::NoValue) {
            m_temperature = uint8_t(std::max(0, std::min(100, value.percentage())));
            m_hasTemperature = true;
        }
    }
    if (!m_noColour) {
        const int channels[3] = {1, 2, 3};
        for (int c = 0; c < 3; ++c) {
            if (!(dirty & (1u << channels[c])))
                continue;
            const FeedbackValue value = read(uint32_t(channels[c]));
            if (value.value == FeedbackValue::NoValue)
                continue;
            const int level = std::max(0, std::min(255, channelOf(value.value)));
            if (c == 0)
                m_working.setRed(level);
            else if (c == 1)
                m_working.setGreen(level);
            else
                m_working.setBlue(level);
        }
        // The mix overwrites all of m_working, including channels just set above, so a change to
        // those channels must also bring a new mix when there are emitters.
        if ((dirty & (1u << EmitterBit)) || (!emitters().empty() && (dirty & 0xE)))
            mixEmitters();
        // Lifts the colour by the intensity: red 100 at 50 percent shows as 200, and red 200 is
        // capped at 255. The range keeps zero out of the division. The result goes to m_shown so
        // that the next refresh starts from the unscaled colour and the lift doesn't build up.
        if (m_normalise && m_raw >= 1 && m_raw <= 99) {
            m_shown = QColor(std::min(255, m_working.red() * 100 / m_raw), std::min(255, m_working.green() * 100 / m_raw),
                             std::min(255, m_working.blue() * 100 / m_raw), 255);
        } else {
            m_shown = m_working;
        }
    } else if (dirty & (1u << 11)) {
        // The value itself isn't used; the read clears the engine's notified mark.
        read(11);
        m_shown = QColor(Qt::white);
    }
}

FeedbackMoverElement::FeedbackMoverElement(uint32_t elementId, uint32_t initialMask, const FeedbackValueReader *reader,
                                           bitvector *animated)
    : FeedbackElement(elementId, initialMask, reader), m_animated(animated)
{
}

// Joins the set that tick() steps through only when no animation bit was set yet; a call while
// already strobing just changes the interval.
void FeedbackMoverElement::startStrobing(uint32_t interval)
{
    m_interval = interval;
    if (m_animation == 0 && m_animated)
        m_animated->setBit(elementId(), false);
    m_animation |= 1;
}

void FeedbackMoverElement::stopStrobing()
{
    // Only the strobe bit is cleared, and the element leaves the animated set once no other bit
    // remains.
    m_animation &= uint8_t(~1u);
    if (m_animation == 0 && m_animated)
        m_animated->clearBit(elementId());
}

void FeedbackMoverElement::refresh()
{
    const uint32_t dirty = takeDirty();
    if (dirty == 0)
        return;
    // Kind 0 carries either a plain level or a named shutter state. A named state shows full
    // intensity and opens, closes or strobes the shutter.
    if (dirty & 1) {
        const FeedbackValue value = read(0);
        if (value.text.isEmpty()) {
            if (value.value != FeedbackValue::NoValue)
                m_intensity = feedbackGammaTable()[size_t(std::max(0, std::min(100, value.percentage())))];
            // A plain level ends only a strobe that kind 0 started; one started by kind 7 alone
            // keeps running.
            if (m_intensityStrobing) {
                m_intensityStrobing = false;
                stopStrobing();
            }
        } else {
            m_intensity = 100;
            if (value.text == QLatin1String("open")) {
                m_shutterClosed = false;
                m_intensityStrobing = false;
                stopStrobing();
            } else if (value.text == QLatin1String("closed") || value.value == 0) {
                m_shutterClosed = true;
                m_intensityStrobing = false;
                stopStrobing();
            } else {
                startStrobing(strobeInterval(value.percentage()));
                m_intensityStrobing = true;
            }
        }
    }
    // Handled after kind 0, so when both are marked the shutter state from kind 7 prevails. No
    // text and no value leaves everything as it is.
    if (dirty & (1u << 7)) {
        const FeedbackValue value = read(7);
        if (value.text == QLatin1String("open")) {
            m_shutterClosed = false;
            stopStrobing();
        } else if (value.text == QLatin1String("closed") || value.value == 0) {
            m_shutterClosed = true;
            stopStrobing();
        } else if (value.value != FeedbackValue::NoValue) {
            startStrobing(strobeInterval(value.percentage()));
        }
    }
}

// Steps the strobe by one tick and returns whether the shutter moved. With an interval of 10 it
// closes, counts down for 10 ticks, opens on the next and closes again on the one after, so the
// open phase lasts a single tick.
bool FeedbackMoverElement::animate()
{
    if (m_shutterClosed && m_countdown == 0) {
        m_shutterClosed = false;
        countChange();
        return true;
    }
    if (m_shutterClosed) {
        --m_countdown;
        return false;
    }
    m_countdown = m_interval;
    m_shutterClosed = true;
    countChange();
    return true;
}

// --- PlanFeedback

PlanFeedback::PlanFeedback(FeedbackValueReader reader) : m_reader(std::move(reader))
{
    if (!m_reader) {
        // The record is the engine's global PlanFeedback, a different type from this class.
        m_reader = [](uint32_t elementId, uint32_t kind) {
            ::PlanFeedback record;
            PlaybackAPI::feedbackState(elementId, kind, record);
            FeedbackValue value;
            value.value = record.value;
            value.text = record.name;
            return value;
        };
    }
    // Before C++20 a default-constructed atomic has no defined value, and start() and the
    // destructor delete whatever the slots hold.
    for (auto &slot : m_slots)
        slot.store(nullptr);
}

PlanFeedback::~PlanFeedback()
{
    stop();
    for (auto &slot : m_slots)
        delete slot.exchange(nullptr);
}

// Can be called again to rebuild everything. The hook is removed and its calls awaited before the
// old elements are deleted, and the slots are filled before this object becomes active, so the
// hook never meets a deleted element.
void PlanFeedback::start(uint32_t dbId)
{
    unregisterHook();
    for (auto &slot : m_slots)
        delete slot.exchange(nullptr);
    createElementsOf(dbId);
    activeFeedback.store(this);
    setParamChangeHook(&PlanFeedback::hookEntry, this);
    if (m_timerId == 0)
        m_timerId = startTimer(TickMilliseconds, Qt::CoarseTimer);
}

void PlanFeedback::createElementsOf(uint32_t dbId)
{
    for (auto it = Archive::objects<Fixture>(dbId); it.next();) {
        const Fixture &fixture = **it;
        const auto model = Archive::getObject<FixtureModel>(fixture.fixtureModelId(), dbId);
        if (!model)
            continue;
        const QVector<quint32> &ids = fixture.elementIds();
        // Element ids and model elements are paired by position, so the shorter list sets the
        // limit.
        for (int i = 0; i < ids.size() && i < model->elements.size(); ++i) {
            if (ids[i] < Capacity)
                m_slots[ids[i]].store(
                    createFeedbackElement(ids[i], model->elements[i], model->spec.modelClass, model->hueTables)
                        .release());
        }
    }
}

// Clears the hook only if this object is the active one, so stopping it can't cut off another that
// has taken over. The exchange needs a local copy because it overwrites its argument on failure.
void PlanFeedback::unregisterHook()
{
    PlanFeedback *self = this;
    if (activeFeedback.compare_exchange_strong(self, nullptr))
        setParamChangeHook(nullptr, nullptr);
    waitForHookCalls();
}

void PlanFeedback::stop()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
    unregisterHook();
    m_changed.store(false);
    // Retired elements may be freed only now that no hook call can still hold one. Those in the
    // slots stay.
    m_retired.clear();
    m_animated.reset();
}

std::unique_ptr<FeedbackElement> PlanFeedback::createFeedbackElement(uint32_t elementId,
                                                                     const FixtureModelElement &model, int fixtureType,
                                                                     const QVector<HueTable> &emitterList)
{
    uint32_t mask = 0;
    // The starting mask marks each plain kind the model has, so the first refresh reads them all.
    for (auto it = model.parameters.cbegin(); it != model.parameters.cend(); ++it) {
        if (it.key() < FeedbackElement::KindCount)
            mask |= 1u << it.key();
    }
    if (fixtureType == 5 || fixtureType == 6 || fixtureType == 7)
        return std::make_unique<FeedbackMoverElement>(elementId, mask, &m_reader, &m_animated);
    const bool intensityFlag = model.hasFunction(0) && model.intensityFlag();
    const bool hueTable = model.flags & FixtureModelElement::HueTableElement;
    FeedbackElement::Emitters emitters;
    if (hueTable) {
        for (const HueTable &emitter : emitterList)
            emitters[emitter.functionId] = HueComponents::find(emitter.name);
    }
    if (fixtureType == 9) {
        mask &= ~((1u << 5) | (1u << 6));
        return std::make_unique<FeedbackICMYElement>(elementId, mask, &m_reader, intensityFlag, false, true,
                                                     std::move(emitters));
    }
    // Levels are lifted only where no emitter table sets the colour. An element counts as
    // colourless when it has no such table and its colour is either generated or not mixed.
    const bool normalise = intensityFlag && !hueTable;
    const bool noColour = (model.flags & FixtureModelElement::GeneratedColour)
                              ? !hueTable
                              : !(model.flags & FixtureModelElement::ColourMixing) && !hueTable;
    return std::make_unique<FeedbackICMYElement>(elementId, mask, &m_reader, normalise, noColour, fixtureType != 10,
                                                 std::move(emitters));
}

// A null element empties the slot. The new element takes over the old one's change count, and the
// animated bit is cleared because it belonged to the old element; a new mover sets it again when a
// refresh finds it strobing.
void PlanFeedback::replaceElement(uint32_t elementId, std::unique_ptr<FeedbackElement> element)
{
    if (elementId >= Capacity)
        return;
    FeedbackElement *old = m_slots[elementId].exchange(element.release());
    if (old) {
        if (FeedbackElement *now = m_slots[elementId].load())
            now->adoptChangeCount(*old);
        // The playback thread may still be marking it.
        m_retired.emplace_back(old);
    }
    m_animated.clearBit(elementId);
}

void PlanFeedback::onFixtureElementsChanged(const std::vector<uint32_t> &elementIds, uint32_t dbId)
{
    // Room for one retired element per id is made up front, so storing the raw pointer later can't
    // fail on allocation and leak it.
    m_retired.reserve(m_retired.size() + elementIds.size());
    for (uint32_t id : elementIds) {
        std::unique_ptr<FeedbackElement> made;
        if (const auto element = Archive::getObject<FixtureElement>(id, dbId)) {
            const auto fixture = Archive::getObject<Fixture>(element->fixtureId(), dbId);
            const auto model = fixture ? Archive::getObject<FixtureModel>(fixture->fixtureModelId(), dbId)
                                       : Archive::ObjectPtr<FixtureModel>();
            if (model) {
                const int index = fixture->elementIds().indexOf(id);
                if (index >= 0 && index < model->elements.size())
                    made = createFeedbackElement(id, model->elements[index], model->spec.modelClass,
                                                 model->hueTables);
            }
        }
        // An id whose element, fixture or model is gone arrives here as null and clears its slot.
        replaceElement(id, std::move(made));
    }
}

FeedbackElement *PlanFeedback::element(uint32_t elementId) const
{
    return elementId < Capacity ? m_slots[elementId].load() : nullptr;
}

void PlanFeedback::onPlayParamChanged(uint32_t elementId, uint32_t kind)
{
    if (elementId >= Capacity || kind > 31)
        return;
    FeedbackElement *element = m_slots[elementId].load(std::memory_order_acquire);
    if (element && element->markChanged(kind) && !m_changed.load(std::memory_order_relaxed))
        m_changed.store(true, std::memory_order_relaxed);
}

// A negative id turns into a very large unsigned number, which the capacity check rejects.
void PlanFeedback::hookEntry(int32_t elementId, uint32_t functionId, void *)
{
    hookCallsInFlight.fetch_add(1);
    if (PlanFeedback *feedback = activeFeedback.load())
        feedback->onPlayParamChanged(uint32_t(elementId), functionId);
    hookCallsInFlight.fetch_sub(1);
}

void PlanFeedback::tick()
{
    bool animated = false;
    for (auto id = m_animated.find_first(); id != bitvector::npos; id = m_animated.find_next(id)) {
        if (FeedbackElement *element = m_slots[id].load()) {
            element->animate();
            animated = true;
        }
    }
    // The exchange stands first so that the flag is cleared on every tick; after the || it would
    // be skipped whenever something is animated, causing an extra signal later.
    if (m_changed.exchange(false) || animated)
        emit feedbackChanged();
}

void PlanFeedback::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        tick();
    else
        QObject::timerEvent(event);
}

} // namespace Gui
