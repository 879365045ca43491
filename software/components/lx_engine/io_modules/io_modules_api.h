#pragma once

// The front of the IO-module runtime: starting it on its own thread and
// handing it requests as posted events. Requests other than synchronise are
// made only between start and stop, never on the IO-module thread itself.

#include "lx_engine/io/trigger_value.h"

#include <QString>

#include <cstdint>

class IoMAlarmService;
class IoMGpioService;
class IoMHttpManager;
class IoMRdm;
class IoMSerialManager;
class IoMStopwatchService;
class IoMTimerService;
class IoMRuntimeManager;
class QThread;
class TriggerAction;
class TriggerEventSpec;
struct IoMTriggerData;
struct TriggerEvent;

namespace IoModulesAPI {

void start(const QString &modulesFolder, const QString &certificatePath, const QString &privateKeyPath);
// The runtime of a project folder: its "io_modules" folder, and its own
// certificate when the project has one. Without one the TLS paths stay
// empty, so that no key is shared between installations.
void startForProject(const QString &projectFolder);
void stop();

void clearMatchData(int32_t instanceId, int32_t matchId, uint16_t triggerIndex);
void runAction(const TriggerAction &action, const TriggerEvent &event);
void broadcast(const TriggerValueList &values);
bool match(int32_t instanceId, int32_t matchId, const TriggerEventSpec &spec,
           TriggerValueList &capturedVariables);
// A true condition may append captured variables to the event.
bool testCondition(const IoMTriggerData &conditionData, TriggerEvent &event, int32_t negate);
int refresh(int64_t engineTime);
void synchronise();
void setModulesFolder(const QString &folder);

// Accessors for IO-module code on the IO-module thread. The facilities are
// null while no runtime exists, so that their constructors answer nil.
IoMAlarmService *alarms();
IoMGpioService *gpio();
IoMSerialManager *serialPorts();
IoMStopwatchService *stopwatches();
IoMTimerService *timers();
IoMHttpManager *webRequests();
QString certificatePath();
QString privateKeyPath();
int64_t engineTime();
bool cloudConnected();
IoMRdm *rdm();

QThread &thread();
// Null while no runtime exists.
IoMRuntimeManager *runtime();

} // namespace IoModulesAPI
