#pragma once

// The playback engine's live output on the plan: one feedback element per
// fixture element, marked from the playback thread and taken over by the
// GUI thread in a coarse timer.

#include "tarnix_core/util/bitvector.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVector>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct FixtureModelElement;
struct HueTable;

// The playback engine names its per-function record PlanFeedback too.
namespace Gui {

// One value of a play parameter: 16.16 with 100 % = 0x640000; NoValue when
// the kind has none; an optional text ("open", "closed").
struct FeedbackValue
{
    static constexpr int32_t Full = 0x640000;
    static constexpr int32_t NoValue = 0x7FFFFFFF;
    int32_t value = NoValue;
    QString text;
    int percentage() const { return value >> 16; }
};
using FeedbackValueReader = std::function<FeedbackValue(uint32_t elementId, uint32_t kind)>;

// int(100 * (i / 100)^0.45), i = 0..100.
const std::array<uint8_t, 101> &feedbackGammaTable();
// trunc((100 - p) * 19 / 100) + 1 ticks.
uint32_t strobeInterval(int percentage);

class FeedbackElement
{
public:
    static constexpr uint32_t KindCount = 28;
    static constexpr uint32_t EmitterBit = 28;
    // Function kind -> the three tristimulus values of its hue component;
    // null when the component is not in the table.
    using Emitters = std::map<uint32_t, const std::array<double, 3> *>;
    FeedbackElement(uint32_t elementId, uint32_t initialMask, const FeedbackValueReader *reader,
                    Emitters emitters = Emitters());
    virtual ~FeedbackElement() = default;
    virtual void refresh() = 0;
    virtual bool animate() { return false; }
    virtual uint8_t intensity() const = 0;
    virtual std::pair<bool, uint8_t> colourTemperature() const { return {false, 0}; }
    virtual std::optional<QColor> colour() const { return std::nullopt; }

    // Any thread.
    bool markChanged(uint32_t kind);
    uint32_t changeCount() const { return m_changeCount.load(std::memory_order_relaxed); }
    void adoptChangeCount(const FeedbackElement &previous) { m_changeCount.store(previous.changeCount()); }
    uint32_t elementId() const { return m_elementId; }
    const Emitters &emitters() const { return m_emitters; }

protected:
    uint32_t takeDirty() { return m_dirty.exchange(0); }
    FeedbackValue read(uint32_t kind) const;
    void countChange() { m_changeCount.fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> m_dirty;
    uint32_t m_elementId;
    std::atomic<uint32_t> m_changeCount{0};
    const FeedbackValueReader *m_reader;
    // Fixed at construction: the playback thread reads it.
    const Emitters m_emitters;
};

class FeedbackICMYElement : public FeedbackElement
{
public:
    FeedbackICMYElement(uint32_t elementId, uint32_t initialMask, const FeedbackValueReader *reader, bool normalise,
                        bool noColour, bool gamma, Emitters emitters = Emitters());
    void refresh() override;
    uint8_t intensity() const override { return m_displayed; }
    std::pair<bool, uint8_t> colourTemperature() const override { return {m_hasTemperature, m_temperature}; }
    std::optional<QColor> colour() const override { return m_shown; }

private:
    void mixEmitters();

    bool m_normalise;
    bool m_noColour;
    bool m_gamma;
    uint8_t m_raw = 100;
    uint8_t m_displayed = 100;
    bool m_hasTemperature = false;
    uint8_t m_temperature = 0;
    QColor m_working{Qt::white};
    std::optional<QColor> m_shown;
};

class FeedbackMoverElement : public FeedbackElement
{
public:
    FeedbackMoverElement(uint32_t elementId, uint32_t initialMask, const FeedbackValueReader *reader,
                         bitvector *animated);
    void refresh() override;
    bool animate() override;
    uint8_t intensity() const override { return m_shutterClosed ? 0 : m_intensity; }
    bool isStrobing() const { return m_animation & 1; }

private:
    void startStrobing(uint32_t interval);
    void stopStrobing();

    uint8_t m_intensity = 100;
    bool m_shutterClosed = false;
    bool m_intensityStrobing = false;
    uint32_t m_interval = 1;
    uint32_t m_countdown = 0;
    uint8_t m_animation = 0;
    bitvector *m_animated;
};

class PlanFeedback : public QObject
{
    Q_OBJECT
public:
    static constexpr uint32_t Capacity = 2000;
    static constexpr int TickMilliseconds = 66;

    // Without a reader the values come from the playback engine.
    explicit PlanFeedback(FeedbackValueReader reader = FeedbackValueReader());
    ~PlanFeedback() override;

    void start(uint32_t dbId = 0);
    void stop();
    bool isRunning() const { return m_timerId != 0; }
    // Added, removed and replaced elements (array 3) by id; the GUI thread.
    void replaceElement(uint32_t elementId, std::unique_ptr<FeedbackElement> element);
    void onFixtureElementsChanged(const std::vector<uint32_t> &elementIds, uint32_t dbId = 0);
    FeedbackElement *element(uint32_t elementId) const;
    // The emitters are the model's hue tables (function kind, component name).
    std::unique_ptr<FeedbackElement> createFeedbackElement(uint32_t elementId, const FixtureModelElement &model,
                                                           int fixtureType, const QVector<HueTable> &emitters);
    size_t retiredCount() const { return m_retired.size(); }

    // Any thread; ids past the slots and kinds past 31 are ignored.
    void onPlayParamChanged(uint32_t elementId, uint32_t kind);
    // The tick, callable directly by tests.
    void tick();

signals:
    void feedbackChanged();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    static void hookEntry(int32_t elementId, uint32_t functionId, void *context);
    void unregisterHook();
    void createElementsOf(uint32_t dbId);

    FeedbackValueReader m_reader;
    std::array<std::atomic<FeedbackElement *>, Capacity> m_slots;
    std::vector<std::unique_ptr<FeedbackElement>> m_retired;
    bitvector m_animated{Capacity};
    int m_timerId = 0;
    // Set by any mark since the last tick; a flag rather than a count keeps
    // the playback thread to one read-modify-write per element.
    std::atomic<bool> m_changed{false};
};

} // namespace Gui
