/*
 * Builds trigger event records, tests them against trigger definitions and merges waiting ones,
 * with their memory drawn from a free list. A record starts from makeDefault and is then narrowed
 * by forTrigger or the setters. Later matches reads the same data bytes, with the layout chosen by
 * the event kind, and gathers values for open fields in capturedVariables. Class operator new and
 * delete lead to the pool, whose state is shared under one mutex.
 */
#include "lx_engine/io_modules/trigger_event.h"

#include "lx_engine/io_modules/io_modules_api.h"

#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/util/log.h"

#include <climits>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr uint32_t TRIGGER_EVENT_LOG_AREA = 5;
constexpr size_t TRIGGER_EVENT_CHUNK = 64;

// Gives an empty pointer for an id outside 32 unsigned bits, such as the default object id -1, and
// for an archive exception, so callers need only test the pointer.
template <class T> Archive::ObjectPtr<T> triggerEventRead(int64_t id)
{
    if (id < 0 || id > 0xFFFFFFFFLL)
        return {};
    try {
        return Archive::getObject<T>(Archive::ObjectId(id), 0);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

// An open field of the trigger takes the event's object as a number.
void triggerEventAppendNumber(TriggerValueList &variables, int64_t number)
{
    TriggerValue value;
    value.setInteger(int32_t(number), -1);
    variables.push_back(std::move(value));
}

// A timeline that cannot be read adds nothing, yet the calling case still matches, so the variable
// list can be shorter than the number of open fields.
void triggerEventAppendTimelineNumber(TriggerValueList &variables, int32_t id)
{
    if (const auto timeline = triggerEventRead<Timeline>(id))
        triggerEventAppendNumber(variables, int64_t(timeline->userId().number()));
}

// The entry stored for the greatest flag number not above the index.
int32_t triggerEventFlagEntry(const Timeline &timeline, uint16_t index)
{
    const auto &byNumber = timeline.flags().get<ByNumber>();
    // With flags numbered 1, 4 and 9, index 5 finds 9 and steps back to the entry of 4. Index 0
    // finds the first element, has nothing before it and gives INT_MAX.
    auto above = byNumber.upper_bound(quint32(index));
    if (above == byNumber.begin())
        return INT_MAX;
    return (--above)->time;
}

} // namespace

// The chunks own the memory and the free list points into them. No chunk is released while the
// state lives, so a record's address stays valid however far the pool grows.
struct TriggerEventPool::State
{
    mutable std::recursive_mutex mutex;
    std::vector<std::unique_ptr<unsigned char[]>> chunks;
    std::vector<void *> free;
    size_t inUse = 0;
};

TriggerEventPool &TriggerEventPool::instance()
{
    static TriggerEventPool pool;
    // Builds the state before the pool is handed out. A static object whose constructor calls
    // instance() is therefore destroyed before the state, and can still give records back.
    pool.state();
    return pool;
}

TriggerEventPool::State &TriggerEventPool::state() const
{
    static State s;
    return s;
}

void *TriggerEventPool::take()
{
    State &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.free.empty()) {
        // Rounds the record size up to the strictest fundamental alignment, so that every slot in
        // a chunk is aligned. With an alignment of 16, a size of 1100 becomes 1104.
        constexpr size_t stride = (sizeof(TriggerEvent) + alignof(std::max_align_t) - 1) /
                                  alignof(std::max_align_t) * alignof(std::max_align_t);
        s.chunks.emplace_back(new unsigned char[stride * TRIGGER_EVENT_CHUNK]);
        unsigned char *base = s.chunks.back().get();
        // Pushed from last to first, because take() pops from the back and so hands out a new
        // chunk from its lowest address.
        for (size_t i = TRIGGER_EVENT_CHUNK; i-- > 0;)
            s.free.push_back(base + i * stride);
    }
    void *record = s.free.back();
    s.free.pop_back();
    ++s.inUse;
    return record;
}

// The record must come from take() and be given back once. It is not checked, and a second entry
// in the free list would hand one slot to two owners.
void TriggerEventPool::give(void *record)
{
    State &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.free.push_back(record);
    --s.inUse;
}

size_t TriggerEventPool::inUse() const
{
    State &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.inUse;
}

void *TriggerEvent::operator new(std::size_t size)
{
    // A derived class inherits this operator with a larger size, which does not fit a slot.
    // Operator delete makes the same size test, so memory returns to where it came from.
    if (size != sizeof(TriggerEvent))
        return ::operator new(size);
    return TriggerEventPool::instance().take();
}

void TriggerEvent::operator delete(void *record, std::size_t size)
{
    if (!record)
        return;
    if (size != sizeof(TriggerEvent)) {
        ::operator delete(record);
        return;
    }
    TriggerEventPool::instance().give(record);
}

// The caller keeps the offset plus four within the data block, as nothing here checks it. Copying
// bytes allows offsets such as 2 and 6, where a direct int32 access would be misaligned.
int32_t TriggerEvent::dataInt32(size_t at) const
{
    int32_t v = 0;
    std::memcpy(&v, data.data() + at, sizeof v);
    return v;
}

void TriggerEvent::setDataInt32(size_t at, int32_t v)
{
    std::memcpy(data.data() + at, &v, sizeof v);
}

uint16_t TriggerEvent::dataUint16(size_t at) const
{
    uint16_t v = 0;
    std::memcpy(&v, data.data() + at, sizeof v);
    return v;
}

void TriggerEvent::setDataUint16(size_t at, uint16_t v)
{
    std::memcpy(data.data() + at, &v, sizeof v);
}

void TriggerEvent::setIoModule(uint16_t typeNumber, int32_t instanceId, int32_t matchId)
{
    setDataUint16(0, typeNumber);
    setDataInt32(2, instanceId);
    setDataInt32(6, matchId);
}

void TriggerEvent::makeDefault()
{
    type = DEFAULT_TYPE;
    time = INT64_MAX;
    origin = {DEFAULT_ORIGIN_0, DEFAULT_ORIGIN_1};
    // Must come before setObjectId, since the object id lives in the first four of these bytes.
    data.fill(0);
    setObjectId(-1);
    setFlags(DEFAULT_FLAGS);
    capturedVariables.clear();
    payloads.clear();
}

void TriggerEvent::forTrigger(int32_t triggerId, bool testConditionsFlag, bool propagateFlag)
{
    makeDefault();
    // The source key keeps all its bits set. Testing conditions without propagating gives 0x1FFF +
    // 0x2000 + 0x4000 = 0x7FFF.
    setFlags(uint16_t(MERGE_FIELD_MASK | AIMED | (testConditionsFlag ? TEST_CONDITIONS : 0) |
                      (propagateFlag ? PROPAGATE : 0)));
    // The trigger id below fills only two bytes. Without this, bytes 2 and 3 would keep the 0xFF
    // of the default id -1.
    setObjectId(0);
    setDataUint16(0, uint16_t(triggerId));
    if (triggerId == -2) {
        type = TRIGGER_NO_TARGET;
    } else if (triggerId == -3) {
        // Here -3 was stored as 0xFFFD, which ioModuleTriggerIndex() reads back as
        // IOM_TRIGGER_INTERFACE, with instance and match id 0.
        type = TRIGGER_IO_MODULE;
    } else {
        const auto trigger = triggerEventRead<Trigger>(triggerId);
        const int32_t kind = trigger ? (trigger->event.type() & 0xFFFF) : TRIGGER_NO_TARGET;
        type = kind < TRIGGER_NUM_TYPES ? kind : TRIGGER_NO_TARGET;
    }
}

bool TriggerEvent::matches(int32_t eventKind, const TriggerEventSpec &spec, int32_t triggerNumber,
                           int32_t timeKind)
{
    (void)timeKind; // time triggers never fire in this application
    // One event can be tested against several triggers, so values captured for the previous one
    // must go first.
    capturedVariables.clear();
    const int32_t wanted = int32_t(spec.params[0]);
    const int32_t objectIdHere = objectId();
    switch (eventKind) {
    case TRIGGER_STARTUP:
        engineLog(TRIGGER_EVENT_LOG_AREA, 4, "Trigger %d (Startup): Matched", triggerNumber);
        return true;
    case TRIGGER_TIMELINE_START:
    case TRIGGER_TIMELINE_END:
    case TRIGGER_TIMELINE_RELEASE: {
        if (wanted == -1)
            triggerEventAppendTimelineNumber(capturedVariables, objectIdHere);
        else if (wanted != objectIdHere)
            return false;
        const char *what = eventKind == TRIGGER_TIMELINE_START ? "Start"
                           : eventKind == TRIGGER_TIMELINE_END ? "End"
                                                               : "Release";
        engineLog(TRIGGER_EVENT_LOG_AREA, 4, "Trigger %d (Timeline %s): Matched", triggerNumber, what);
        return true;
    }
    case TRIGGER_TIMELINE_FLAG: {
        const int32_t flag = int32_t(spec.params[1]);
        // A definition open to every timeline takes every flag.
        if (wanted == -1)
            triggerEventAppendTimelineNumber(capturedVariables, objectIdHere);
        else if (wanted != objectIdHere || (flag != -1 && flag != int32_t(flagIndex())))
            return false;
        // Appended after the timeline number: a definition open in both fields captures timeline,
        // then flag entry, while one naming its timeline captures the flag entry alone.
        if (flag == -1) {
            if (const auto timeline = triggerEventRead<Timeline>(objectIdHere))
                triggerEventAppendNumber(capturedVariables, triggerEventFlagEntry(*timeline, flagIndex()));
        }
        engineLog(TRIGGER_EVENT_LOG_AREA, 4, "Trigger %d (Flag): Matched", triggerNumber);
        return true;
    }
    case TRIGGER_SCENE_START:
    case TRIGGER_SCENE_RELEASE:
        if (wanted == -1) {
            if (const auto scene = triggerEventRead<StaticScene>(objectIdHere))
                triggerEventAppendNumber(capturedVariables, int64_t(scene->id.number()));
        } else if (wanted != objectIdHere) {
            return false;
        }
        engineLog(TRIGGER_EVENT_LOG_AREA, 4, "Trigger %d (Scene %s): Matched", triggerNumber,
                  eventKind == TRIGGER_SCENE_START ? "Started" : "Release");
        return true;
    case TRIGGER_IO_MODULE: {
        const IoMTriggerData *source = spec.ioModule.get();
        if (!source || source->moduleId != ioModuleTriggerIndex())
            return false;
        // An instance of -1 accepts any instance, but only if the event's instance and its module
        // can both be read and the module's configuration allows it.
        if (source->instanceId == -1) {
            const auto instanceObject = triggerEventRead<IoMInstance>(ioModuleInstance());
            if (!instanceObject)
                return false;
            const auto module = triggerEventRead<IoModule>(instanceObject->ioModuleId);
            if (!module || !module->configuration.triggersCanMatchAnyInstance)
                return false;
        } else if (source->instanceId != ioModuleInstance()) {
            return false;
        }
        if (!IoModulesAPI::match(ioModuleInstance(), ioModuleMatchId(), spec, capturedVariables))
            return false;
        engineLog(TRIGGER_EVENT_LOG_AREA, 5, "Trigger %d (IO Module): Matched", triggerNumber);
        return true;
    }
    case TRIGGER_DMX_INPUT_STATE:
    case TRIGGER_REMOTE_SITE_CONNECTION: {
        // Compared as whole bytes, so a wanted 1 does not match a state of 2, although the log
        // treats any nonzero state as present.
        const uint8_t wantedState = uint8_t(spec.params[0]);
        const uint8_t state = stateByte();
        if (wantedState != state)
            return false;
        if (eventKind == TRIGGER_DMX_INPUT_STATE)
            engineLog(TRIGGER_EVENT_LOG_AREA, 4, "Trigger %d (DMX Input State): %s", triggerNumber,
                      state ? "Input detected" : "Input lost");
        else
            engineLog(TRIGGER_EVENT_LOG_AREA, 4, "Trigger %d (Remote Site Connection State): %s",
                      triggerNumber, state ? "Remote Site connected" : "Remote Site disconnected");
        return true;
    }
    default:
        return false;
    }
}

// The older record survives. For the types that return true at once, it also keeps its own time
// and data.
bool TriggerEvent::absorb(const TriggerEvent &newer)
{
    if (type != newer.type || sourceKey() != newer.sourceKey() || origin != newer.origin)
        return false;
    switch (type) {
    case 6:
    case 11:
    case 13:
    case 14:
    case 15:
        return true;
    case 23:
    case 24: {
        // Records without byte arrays compare equal: neither has a first one to differ.
        const bool bothEmpty = payloads.empty() && newer.payloads.empty();
        const bool equalFirst =
            !payloads.empty() && !newer.payloads.empty() && payloads[0] == newer.payloads[0];
        if (!bothEmpty && !equalFirst)
            return false;
        // 23: two int32; 24: two bytes and an int32.
        std::memcpy(data.data(), newer.data.data(), type == 23 ? 8 : 6);
        time = newer.time;
        return true;
    }
    default:
        return false;
    }
}

Tarnix::DateTime specialTimeAt(int index)
{
    static const std::array<Tarnix::DateTime, 4> table{};
    if (index < 0 || index >= int(table.size()))
        return Tarnix::DateTime();
    return table[size_t(index)];
}
