#pragma once

// One trigger event and the pool its records come from.

#include "lx_engine/io/trigger_value.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class TriggerEventSpec;

constexpr int32_t TRIGGER_STARTUP = 0;
constexpr int32_t TRIGGER_TIMELINE_START = 2;
constexpr int32_t TRIGGER_TIMELINE_END = 3;
constexpr int32_t TRIGGER_TIMELINE_FLAG = 4;
constexpr int32_t TRIGGER_TIMELINE_RELEASE = 5;
constexpr int32_t TRIGGER_TIME = 6;
constexpr int32_t TRIGGER_ASTRONOMICAL_TIME = 7;
constexpr int32_t TRIGGER_TABLE_TIME = 8;
constexpr int32_t TRIGGER_NO_TARGET = 29;
constexpr int32_t TRIGGER_SCENE_START = 31;
constexpr int32_t TRIGGER_SCENE_RELEASE = 32;
constexpr int32_t TRIGGER_DMX_INPUT_STATE = 35;
constexpr int32_t TRIGGER_REMOTE_SITE_CONNECTION = 36;

// IO-module trigger indexes with a meaning of their own.
constexpr uint16_t IOM_TRIGGER_BROADCAST = 0xFFFE;
constexpr uint16_t IOM_TRIGGER_INTERFACE = 0xFFFD;

struct TriggerEvent
{
    static constexpr int32_t DEFAULT_TYPE = 37;
    static constexpr uint8_t DEFAULT_ORIGIN_0 = 100; // 'd'
    static constexpr uint8_t DEFAULT_ORIGIN_1 = 1;
    static constexpr uint16_t DEFAULT_FLAGS = 0xDFFF;
    static constexpr uint16_t MERGE_FIELD_MASK = 0x1FFF;
    static constexpr uint16_t AIMED = 0x2000;
    static constexpr uint16_t TEST_CONDITIONS = 0x4000;
    static constexpr uint16_t PROPAGATE = 0x8000;

    TriggerEvent() { reset(); }

    // Records come from TriggerEventPool.
    static void *operator new(std::size_t size);
    static void operator delete(void *record, std::size_t size);

    void reset();
    // Aimed at one trigger; a trigger that is gone, or whose kind is out of
    // range, gives an event of no target, which is dropped on arrival.
    void forTrigger(int32_t triggerId, bool testConditions, bool propagateFlag);
    // Refills the captured variables for this trigger.
    bool match(int32_t eventKind, const TriggerEventSpec &spec, int32_t triggerNumber, int32_t timeKind = -1);
    // Whether this waiting event absorbs the newer one.
    bool mergeFrom(const TriggerEvent &newer);

    uint16_t flags() const
    {
        return uint16_t(mergeField | (aimed << 13) | (testConditions << 14) | (propagate << 15));
    }
    void setFlags(uint16_t word)
    {
        mergeField = word & MERGE_FIELD_MASK;
        aimed = (word >> 13) & 1;
        testConditions = (word >> 14) & 1;
        propagate = (word >> 15) & 1;
    }
    uint16_t ioModuleTriggerIndex() const { return uint16_t(uint32_t(value) & 0xFFFF); }

    int32_t type;
    int64_t time;
    std::array<uint8_t, 2> origin;
    int32_t value;
    int32_t instance;
    int32_t secondValue;
    std::array<uint8_t, 16> payload;
    uint16_t mergeField : 13;
    uint16_t aimed : 1;
    uint16_t testConditions : 1;
    uint16_t propagate : 1;
    TriggerValueList capturedVariables;
    std::vector<QByteArray> payloads;
};

// Fixed-size records under a recursive lock, so posting an event does not
// go to the heap once the pool has grown to the queue's working size.
class TriggerEventPool
{
public:
    static TriggerEventPool &instance();

    void *take();
    void give(void *record);
    // Records handed out and not yet given back.
    size_t inUse() const;

private:
    TriggerEventPool() = default;
    struct State;
    State &state() const;
};
