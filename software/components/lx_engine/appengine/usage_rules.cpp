#include "lx_engine/appengine/usage_rules.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/io_m_type_tracker.h"
#include "lx_objects/io_module_variables.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"

#include <initializer_list>

namespace UsageTracker {

namespace {

constexpr ArrayId usageRuleMiscArray = 0;

void usageRuleFeature(qint32 feature, bool add, uint32_t dbId)
{
    if (add)
        addGuiFeatureUse(feature, dbId);
    else
        removeGuiFeatureUse(feature, dbId);
}

// Parameter slots hold the stored value widened to 32 bits; an id of -1
// arrives here as 0xFFFFFFFF, which addReference ignores.
ObjectId usageRuleTarget(const std::array<quint32, 8> &params) { return params[0]; }

bool usageRuleIsDaliAction(qint32 kind) { return (kind >= 24 && kind <= 28) || kind == 40; }

// Group reference and composition-target rule of the level actions.
void usageRuleLevelTarget(ArrayId referrerArray, ObjectId action, quint32 targetType, ObjectId group,
                          quint32 targetKind, uint32_t dbId)
{
    if (targetType == 3)
        addReference(5, group, referrerArray, action, dbId);
    else if (targetType == 4)
        countCompositionTarget(quint8(targetKind), true, dbId);
}

} // namespace

void countTriggerVariable(quint16 parameter, bool add, uint32_t dbId)
{
    if (parameter == NoTriggerVariable)
        return;
    usageRuleFeature(18, add, dbId);
}

void countDaliCommandSet(quint8 commandSet, bool add, uint32_t dbId)
{
    if (commandSet == 3 || commandSet == 4)
        usageRuleFeature(34, add, dbId);
}

void countCompositionTarget(quint8 targetKind, bool add, uint32_t dbId)
{
    if (targetKind >= 2 && targetKind <= 7)
        usageRuleFeature(35, add, dbId);
    usageRuleFeature(25, add, dbId);
    if (targetKind >= 1 && targetKind <= 7)
        usageRuleFeature(26, add, dbId);
}

ObjectId ioModuleForType(ArrayId array, quint16 typeNumber, uint32_t dbId)
{
    const Archive::ObjectPtr<IoMTypeTracker> tracker(
        Archive::getObject(usageRuleMiscArray, IoMTypeTracker::OBJECT_ID, dbId));
    if (!tracker)
        return Archive::INVALID_OBJECT;
    IoMTypeKey key;
    key.kind = array;
    key.typeNumber = typeNumber;
    const int module = tracker->numberFor(key);
    return module < 0 ? Archive::INVALID_OBJECT : ObjectId(module);
}

void applyIoModuleRule(ArrayId array, ObjectId referrer, const IoMTriggerSlot &slot, uint32_t dbId)
{
    addReference(40, ioModuleForType(array, quint16(slot.module()), dbId), array, referrer, dbId);
    const qint32 instance = slot.moduleInstance();
    if (instance == -1)
        return;
    addReference(41, ObjectId(instance), array, referrer, dbId);
    addGuiFeatureUse(27, dbId);
}

void applyTriggerRule(const Trigger &trigger, uint32_t dbId)
{
    const ObjectId t = trigger.objectId();
    const TriggerEventSpec &event = trigger.event;
    const auto &p = event.params;
    const qint32 kind = event.type();
    const auto use = [&](qint32 feature) { addGuiFeatureUse(feature, dbId); };
    switch (kind) {
    case 2:
    case 3:
    case 4:
    case 5:
        addReference(14, p[0], 16, t, dbId);
        break;
    case 9:
    case 10:
        use(9);
        break;
    case 11:
        use(10);
        break;
    case 12:
        use(14);
        break;
    case 13:
    case 35:
        use(15);
        break;
    case 14:
        use(11);
        break;
    case 15:
        use(13);
        break;
    case 16:
        use(5);
        countDaliCommandSet(quint8(p[1]), true, dbId);
        break;
    case 17:
    case 18:
        use(5);
        break;
    case 19:
    case 20:
        use(17);
        break;
    case 21:
        use(16);
        break;
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
        use(8);
        break;
    case 30:
        use(23);
        break;
    case 31:
    case 32:
        addReference(6, p[0], 16, t, dbId);
        use(6);
        break;
    case TRIGGER_IO_MODULE:
        applyIoModuleRule(16, t, event.ioModule, dbId);
        break;
    case 34:
        use(29);
        break;
    case 36:
        use(37);
        break;
    default:
        break;
    }
    addReference(12, ObjectId(event.daliInterfaceOf()), 16, t, dbId);
}

void applyConditionRule(const TriggerCondition &condition, uint32_t dbId)
{
    const ObjectId k = condition.objectId();
    const TriggerConditionSpec &spec = condition.condition;
    const ObjectId target = usageRuleTarget(spec.params);
    const auto use = [&](qint32 feature) { addGuiFeatureUse(feature, dbId); };
    switch (spec.type()) {
    case 0:
    case 1:
        addReference(14, target, 17, k, dbId);
        break;
    case 5:
        addReference(29, target, 17, k, dbId);
        use(19);
        break;
    case 6:
    case 7:
    case 8:
        use(9);
        break;
    case 9:
    case 19:
        use(15);
        break;
    case 10:
        use(17);
        break;
    case 11:
        use(16);
        break;
    case 12:
        use(21);
        break;
    case 13:
        addReference(12, target, 17, k, dbId);
        use(5);
        break;
    case 14:
        // The interface byte 255 names none.
        addReference(12, ObjectId(spec.daliInterfaceOf()), 17, k, dbId);
        use(5);
        break;
    case 15:
        addReference(6, target, 17, k, dbId);
        use(6);
        break;
    case TRIGGER_CONDITION_IO_MODULE:
        applyIoModuleRule(17, k, spec.ioModule, dbId);
        break;
    case 17:
        use(29);
        break;
    case 18:
        addProtocolFeatureUse(quint16(target & 0xFFFF), dbId);
        break;
    case 20:
        use(37);
        break;
    case 21:
        use(8);
        break;
    default:
        break;
    }
}

std::vector<quint16> actionTriggerVariables(const TriggerAction &action)
{
    const TriggerActionSpec &spec = action.action;
    const auto &p = spec.params;
    const qint32 kind = spec.type();
    std::vector<quint16> result;
    const auto take = [&](std::initializer_list<int> indices) {
        for (int slot : indices)
            result.push_back(quint16(p[size_t(slot)]));
    };
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
    case 10:
    case 34:
    case 36:
    case 41:
    case 42:
    case 43:
    case 49:
        take({1});
        break;
    case 8:
    case 9:
        take({1, 3});
        break;
    case 13:
    case 14:
    case 15:
        take({2, 4, 6, 8});
        break;
    case 16:
    case 17:
        take({1, 4, 6, 11, 12, 13, 15, 17});
        break;
    case 18:
        take({0, 1});
        break;
    case 21:
        take({2, 3});
        break;
    case 23:
        take({2, 3, 4});
        break;
    case 30:
        take({0, 2, 4});
        break;
    case 31:
        take({1, 3});
        break;
    case 32:
    case 33:
    case 50:
        take({0});
        break;
    case 39:
        take({2, 4, 6, 8});
        break;
    case 44: {
        take({1});
        const quint32 mode = p[3] & 0xFFFF;
        if (mode >= 1 && mode <= 3)
            take({5});
        take({7, 9, 11});
        break;
    }
    case 45:
        take({1, 4, 6, 8});
        break;
    default:
        if (usageRuleIsDaliAction(kind)) {
            // Slots 0-6 and 8 in order; slot 7 is the command-set byte.
            static const int daliSlots[] = {0, 1, 2, 3, 4, 5, 6, 8};
            const quint8 commandSet = quint8(p[7]);
            size_t count = 1;
            if (kind == 24 || kind == 25)
                count += 2;
            else if (kind == 26 && commandSet == 10)
                count += 1;
            if (commandSet == 7)
                count += 3;
            else if (commandSet == 8)
                count += 1;
            else if (commandSet == 9)
                count += 5;
            for (size_t i = 0; i < count && i < std::size(daliSlots); ++i)
                result.push_back(quint16(p[size_t(daliSlots[i])]));
        }
        break;
    }
    return result;
}

void applyActionRule(const TriggerAction &action, uint32_t dbId)
{
    const ObjectId a = action.objectId();
    const TriggerActionSpec &spec = action.action;
    const auto &p = spec.params;
    const qint32 kind = spec.type();
    const auto use = [&](qint32 feature) { addGuiFeatureUse(feature, dbId); };
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
    case 8:
    case 9:
        addReference(14, p[0], 18, a, dbId);
        break;
    case 11:
        addReference(29, p[0], 18, a, dbId);
        use(19);
        break;
    case 13:
    case 14:
    case 15:
        usageRuleLevelTarget(18, a, p[0] & 0xFF, p[1], p[3], dbId);
        break;
    case 16:
    case 17:
        usageRuleLevelTarget(18, a, p[2] & 0xFF, p[3], p[8], dbId);
        break;
    case 19:
        use(12);
        break;
    case 20:
        use(10);
        break;
    case 21:
        use(14);
        break;
    case 22:
        use(11);
        break;
    case 23:
        use(9);
        break;
    case 29:
        use(13);
        break;
    case 30:
        use(16);
        break;
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 53:
        use(8);
        break;
    case 38:
        use(21);
        break;
    case 39:
        use(23);
        break;
    case 41:
    case 42:
    case 43:
        addReference(6, p[0], 18, a, dbId);
        use(6);
        break;
    case 44:
    case 45:
        countCompositionTarget(quint8(p[2]), true, dbId);
        break;
    case TRIGGER_ACTION_IO_MODULE:
        applyIoModuleRule(18, a, spec.ioModule, dbId);
        if (const IoMTriggerData *data = spec.ioModule.get()) {
            const int variableType = qMetaTypeId<IoMVariable>();
            for (const auto &entry : data->properties) {
                if (entry.second.userType() == variableType)
                    countTriggerVariable(quint16(entry.second.value<IoMVariable>().variableIndex), true, dbId);
            }
        }
        return;
    case 47:
        addProtocolFeatureUse(quint16(p[0]), dbId);
        break;
    case 49:
        use(32);
        break;
    case 51:
    case 52:
        use(37);
        break;
    default:
        if (usageRuleIsDaliAction(kind)) {
            addReference(12, ObjectId(spec.daliInterfaceOf()), 18, a, dbId);
            use(5);
            if (kind == 26)
                countDaliCommandSet(quint8(p[7]), true, dbId);
        }
        break;
    }
    for (quint16 parameter : actionTriggerVariables(action))
        countTriggerVariable(parameter, true, dbId);
}

} // namespace UsageTracker
