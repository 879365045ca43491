#pragma once

// One trigger event and the pool its records come from.

#include "lx_engine/io/trigger_value.h"

#include "tarnix_core/util/date_time.h"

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

// The fixed part travels as one packed block, so a record's bytes are the
// same whichever compiler laid out the rest.
#pragma pack(push, 1)
struct TriggerEventFixed
{
    static constexpr size_t TYPE_DATA_SIZE = 1030;

    int32_t type;
    int64_t time;
    std::array<uint8_t, 2> origin;
    std::array<uint8_t, TYPE_DATA_SIZE> data;
    uint16_t flagWord;
};
#pragma pack(pop)
static_assert(sizeof(TriggerEventFixed) == 1046, "the fixed part of a trigger event is 1046 bytes");

struct TriggerEvent : TriggerEventFixed
{
    static constexpr int32_t DEFAULT_TYPE = 37;
    static constexpr uint8_t DEFAULT_ORIGIN_0 = 100; // 'd'
    static constexpr uint8_t DEFAULT_ORIGIN_1 = 1;
    static constexpr uint16_t DEFAULT_FLAGS = 0xDFFF;
    static constexpr uint16_t MERGE_FIELD_MASK = 0x1FFF;
    static constexpr uint16_t AIMED = 0x2000;
    static constexpr uint16_t TEST_CONDITIONS = 0x4000;
    static constexpr uint16_t PROPAGATE = 0x8000;

    TriggerEvent() { makeDefault(); }

    // Records come from TriggerEventPool.
    static void *operator new(std::size_t size);
    static void operator delete(void *record, std::size_t size);

    // A fresh record of type 37 that no trigger waits for.
    void makeDefault();
    void reset() { makeDefault(); }
    // Aimed at one trigger; a trigger that is gone, or whose kind is out of
    // range, gives an event of no target, which is dropped on arrival.
    void forTrigger(int32_t triggerId, bool testConditions, bool propagateFlag);
    // Refills the captured variables for this trigger; timeKind is the time
    // kind of a time trigger's entry (-1 otherwise).
    bool matches(int32_t eventKind, const TriggerEventSpec &spec, int32_t triggerNumber, int32_t timeKind = -1);
    // Whether this waiting record takes in the newer one, which the caller then drops.
    bool absorb(const TriggerEvent &newer);
    // Whether absorb can ever answer true for records of the type.
    static bool absorbable(int32_t type) { return (type >= 13 && type <= 15) || type == 6 || type == 11 || type == 23 || type == 24; }

    uint16_t flags() const { return flagWord; }
    void setFlags(uint16_t word) { flagWord = word; }
    uint16_t sourceKey() const { return flagWord & MERGE_FIELD_MASK; }
    bool aimed() const { return flagWord & AIMED; }
    bool testConditions() const { return flagWord & TEST_CONDITIONS; }
    bool propagate() const { return flagWord & PROPAGATE; }

    // Type data, read and written unaligned at a byte offset.
    int32_t dataInt32(size_t at) const;
    void setDataInt32(size_t at, int32_t v);
    uint16_t dataUint16(size_t at) const;
    void setDataUint16(size_t at, uint16_t v);

    // Timeline, scene and state records: the object id (or state byte) first.
    int32_t objectId() const { return dataInt32(0); }
    void setObjectId(int32_t id) { setDataInt32(0, id); }
    // The second field of flag (uint16) and type-23 (int32) records.
    uint16_t flagIndex() const { return dataUint16(4); }
    int32_t secondValue() const { return dataInt32(4); }
    void setSecondValue(int32_t v) { setDataInt32(4, v); }
    uint8_t stateByte() const { return data[0]; }
    // Records built for one trigger.
    uint16_t targetTrigger() const { return dataUint16(0); }

    // IO-module records: trigger type number, instance id, match id.
    uint16_t ioModuleTriggerIndex() const { return dataUint16(0); }
    int32_t ioModuleInstance() const { return dataInt32(2); }
    int32_t ioModuleMatchId() const { return dataInt32(6); }
    void setIoModule(uint16_t typeNumber, int32_t instanceId, int32_t matchId);

    TriggerValueList capturedVariables;
    std::vector<QByteArray> payloads;
};

// The special-time table; nothing in this application sets it.
Tarnix::DateTime specialTimeAt(int index);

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
