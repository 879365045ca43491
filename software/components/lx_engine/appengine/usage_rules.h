#pragma once

// What one trigger, condition or action contributes to the usage index, and
// the small rules that other objects share with them.

#include "lx_engine/appengine/usage_records.h"

#include <vector>

class Trigger;
class TriggerAction;
class TriggerCondition;
class IoMTriggerSlot;

namespace UsageTracker {

constexpr quint16 NoTriggerVariable = 0xFFFF;

void countTriggerVariable(quint16 parameter, bool add, uint32_t dbId = 0);
void countDaliCommandSet(quint8 commandSet, bool add, uint32_t dbId = 0);
void countCompositionTarget(quint8 targetKind, bool add, uint32_t dbId = 0);

// The IO module registered for (array, type number) in the project's type
// tracker; -1 when there is no tracker or no such registration.
ObjectId ioModuleForType(ArrayId array, quint16 typeNumber, uint32_t dbId = 0);
void applyIoModuleRule(ArrayId array, ObjectId referrer, const IoMTriggerSlot &slot, uint32_t dbId = 0);

void applyTriggerRule(const Trigger &trigger, uint32_t dbId = 0);
void applyConditionRule(const TriggerCondition &condition, uint32_t dbId = 0);
void applyActionRule(const TriggerAction &action, uint32_t dbId = 0);

// The trigger-variable parameters that an action of this kind carries, in
// order; kind 46 counts those of its IO-module values instead.
std::vector<quint16> actionTriggerVariables(const TriggerAction &action);

} // namespace UsageTracker
