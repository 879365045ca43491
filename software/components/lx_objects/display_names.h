#pragma once

#include <QString>
#include <QtGlobal>

class IoModule;
class IoMInstance;
class Tag;
class Trigger;
struct FixOrGroupKey;
struct UniverseKey;

// The names under which the user sees project objects, and the labels of the
// small enumerations. Object names are read from the committed view of the
// current database (database 0 unless one is given). Every function answers
// an empty text for id -1 and for an absent object, and then leaves isDefault
// alone; otherwise isDefault tells whether a default replaced an empty name.
// withNumber prefixes the object's number and ": ".
namespace DisplayNames {

// Editions 0 to 3 choose model names; 1 also gives sACN its alternate label;
// 4 and above stand for none.
constexpr int NO_EDITION = 4;

// ---- Labels of enumerations and value formats
QString protocolName(quint16 kind, int edition = NO_EDITION);
QString logLevelName(int level);
QString tagSetKindName(int kind);
QString builtinPageName(int kind);
QString builtinPageDescription(int kind);
QString remainingCapacityMessage(quint32 arrayId, int remaining);
// The accepted list of universe numbers and ranges for a protocol; "*" when
// the protocol takes any text.
QString universeNumberPattern(quint16 protocolKind);
QString byteSize(quint64 bytes);

// ---- Project objects
QString fixtureName(qint32 id, bool withNumber = false);
QString groupName(qint32 id, bool withNumber = false, bool *isDefault = nullptr);
QString staticSceneName(qint32 id, bool withNumber = false, bool *isDefault = nullptr);
QString mediaClipName(qint32 id, bool *isDefault = nullptr);
QString daliInterfaceName(qint32 id, bool *isDefault = nullptr);
QString daliGroupName(qint32 interfaceId, int group, bool withNumber = false, bool *isDefault = nullptr);
QString timelineName(qint32 id, bool withNumber = false, bool *isDefault = nullptr);
QString remoteDeviceName(qint32 id, int edition = NO_EDITION, bool withNumber = false, bool withModel = false,
                         bool *isDefault = nullptr, quint32 dbId = 0);
QString kinetPowerSupplyName(qint32 id, bool withNumber = false, bool useLabel = false, bool *isDefault = nullptr);
QString layoutName(qint32 id, bool *isDefault = nullptr);
QString triggerScriptName(qint32 id, bool *isDefault = nullptr);
QString compositionName(qint32 id, bool withNumber = false, bool *isDefault = nullptr, quint32 dbId = 0);
QString adjustmentName(qint32 id, bool withNumber = false, bool *isDefault = nullptr);
QString pixtureGroupName(qint32 id, bool withNumber = false, bool *isDefault = nullptr);
QString spaceName(qint32 id, bool withNumber = false, bool *isDefault = nullptr);
QString tagSetName(qint32 id, bool *isDefault = nullptr);
QString tagName(qint32 id, bool *isDefault = nullptr);
// A scene of kind 3 is always "Off", without a number.
QString sceneName(qint32 id, bool withNumber = false, bool *isDefault = nullptr);
QString triggerName(const Trigger *trigger, bool *isDefault = nullptr);
// The same for the trigger with that id.
QString triggerName(qint32 id);

// "Tag <number>" whatever the tag's own name.
QString numberedTagName(const Tag &tag);
QString numberedTagName(qint32 id);
QString ioModuleInstanceName(const IoModule *module, const IoMInstance *instance);
// packedId: container id in the low byte, element index in the upper 24 bits.
QString pixtureElementName(quint32 packedId, bool withNumber = false);
// The release group letters A to H of the playback log.
QString playbackGroupName(int index, bool *isDefault = nullptr);
// modelBytes: device type in the low byte, device number in the next.
QString remoteDeviceModelLabel(quint16 modelBytes, int edition, bool anyForm, bool capitalAny = true);
QString patchPointName(qint32 modelId, int patchPoint, bool omitSingle);
QString targetName(quint64 key, bool qualifyElement, bool shortForm, bool *isDefault = nullptr);
// A programming target as its timeline row names it: a space by its name
// alone, every other kind as targetName gives it with its number.
QString fixOrGroupKeyName(const FixOrGroupKey &key, bool *isDefault = nullptr);
QString groupFaderName(quint32 key, bool withNumber = false, bool *isDefault = nullptr);
QString universeKeyDescription(const UniverseKey &key, bool shortForm, int edition = NO_EDITION);
QString universeName(qint32 id, bool shortForm, int edition = NO_EDITION);
// The hidden name under which a controller's upload is written.
QString uploadFileName(qint32 controllerId, const QString &suffix);

} // namespace DisplayNames

// The full-text pattern of a protocol's universe numbers and ranges.
inline QString universeRangePattern(quint16 protocolKind)
{
    return DisplayNames::universeNumberPattern(protocolKind);
}
