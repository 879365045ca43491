/*
 * Turns object ids and packed keys into display text: the object's own name, or a fallback built
 * from its number, optionally prefixed with that number. The usual path reads the object through
 * displayNamesRead, narrows it to the expected class and passes name, number and fallback to
 * displayNamesCompose. targetName, groupFaderName and universeKeyDescription sit on top: they take
 * a key apart, pick a case by its kind and mostly delegate to the per-object functions. A lookup
 * that finds no object typically returns an empty string and leaves isDefault unwritten, so
 * callers should initialise that flag themselves.
 */
#include "lx_objects/display_names.h"

#include "lx_objects/composition.h"
#include "lx_objects/controller.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/device_model_tables.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/group.h"
#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/layout.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/pixture_container.h"
#include "lx_objects/pixture_group.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/station.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/universe.h"

#include "os/file_system.h"
#include "tarnix_core/archive/archive_exception.h"

#include <QFileInfo>
#include <QObject>

namespace {

// Doubles as the exclusive upper bound for ids in displayNamesRead and as the "nothing assigned"
// number in universeKeyDescription.
constexpr quint32 DISPLAY_NAMES_NONE = 0xFFFFFFFFu;

// dynamic_cast on a null pointer gives null, so an empty handle and an object of another class
// look the same to callers.
template <class T> const T *displayNamesCast(const Archive::ObjectPtr<Archive::ObjectBase> &object)
{
    return dynamic_cast<const T *>(object.get());
}

// Objects are kept alive by the returned handle; another class reads as absent.
struct DisplayNamesHandle
{
    Archive::ObjectPtr<Archive::ObjectBase> object;
    // The pointer is borrowed from this handle. Keep the handle in a local while using it; calling
    // as() on a temporary would drop that reference at the end of the statement.
    template <class T> const T *as() const { return displayNamesCast<T>(object); }
};

// The id is taken as qint64 so that signed ids such as -1 and unsigned ones such as 0xFFFFFFFF
// both arrive unchanged and are rejected by the same range check. Only archive_exception is turned
// into an empty handle; other exceptions pass through.
DisplayNamesHandle displayNamesRead(Archive::ArrayId array, qint64 id, quint32 dbId = 0)
{
    if (id < 0 || id >= qint64(DISPLAY_NAMES_NONE))
        return {};
    try {
        return {Archive::getObject(array, Archive::ObjectId(id), dbId)};
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

// Number 7 with an empty name and fallback "Group %1" gives "Group 7", or "7: Group 7" with
// withNumber. isDefault may be null and reports whether the fallback was used, not whether the
// result is empty.
QString displayNamesCompose(const QString &name, quint32 number, const QString &fallback, bool withNumber,
                            bool *isDefault)
{
    QString text = name;
    if (text.isEmpty()) {
        // Some fallbacks, such as "Project Space" or the empty one for fixtures, have no
        // placeholder, and QString::arg prints a warning when there is nothing to replace.
        text = fallback.contains(QLatin1String("%1")) ? fallback.arg(number) : fallback;
        if (isDefault)
            *isDefault = true;
    } else if (isDefault) {
        *isDefault = false;
    }
    if (withNumber)
        text.prepend(QString::number(number) + QStringLiteral(": "));
    return text;
}

QString displayNamesCompose(const UserObjectId &id, const QString &fallback, bool withNumber, bool *isDefault)
{
    return displayNamesCompose(id.name(), id.number(), fallback, withNumber, isDefault);
}

// The range check comes before the narrowing, so an edition that is negative or too large becomes
// 0 instead of wrapping to some other edition.
quint8 displayNamesEdition(int edition)
{
    return edition >= 0 && edition < DeviceModels::EDITION_COUNT ? quint8(edition) : 0;
}

// Index 0 is the least significant byte. The index must stay within 0 to 7, since shifting a
// 64-bit value by 64 or more is undefined.
quint8 displayNamesKeyByte(quint64 key, int index)
{
    return quint8(key >> (8 * index));
}

// The model's name of one of its patch points; empty when it has none.
QString displayNamesModelPatchPoint(qint64 modelId, int patchPoint)
{
    const auto model = displayNamesRead(34, modelId);
    const FixtureModel *m = model.as<FixtureModel>();
    // The sign test must come before the cast, which would turn -1 into a huge unsigned patch
    // point.
    return m && patchPoint >= 0 ? m->patchGroupName(quint32(patchPoint)) : QString();
}

// Returns null for a wrong container, an index past the last slot or a slot marked NO_MODEL. The
// result belongs to the container, so the caller's handle has to outlive it.
const Pixture *displayNamesPixture(const DisplayNamesHandle &container, quint32 index)
{
    const PixtureContainer *c = container.as<PixtureContainer>();
    if (!c || index >= quint32(PixtureContainer::SLOT_COUNT))
        return nullptr;
    const Pixture &pixture = c->pixtureAt(int(index));
    return pixture.modelId == Pixture::NO_MODEL ? nullptr : &pixture;
}

} // namespace

// The fallback is empty, so an unnamed fixture numbered 12 yields "12: " with the number and an
// empty string without it.
QString DisplayNames::fixtureName(qint32 id, bool withNumber)
{
    const auto handle = displayNamesRead(Fixture::ARRAY_ID, id);
    const Fixture *fixture = handle.as<Fixture>();
    return fixture ? displayNamesCompose(fixture->userObjectId(), QString(), withNumber, nullptr) : QString();
}

QString DisplayNames::groupName(qint32 id, bool withNumber, bool *isDefault)
{
    // These four ids stand for fixed entries and are answered before the archive is read, so a
    // stored group under one of them would not be reached. They leave isDefault untouched.
    switch (id) {
    case 0xFFFC:
        return QObject::tr("Simulation");
    case 0xFFFD:
        return QObject::tr("Controllers");
    case 0xFFFE:
        return QObject::tr("Scenes");
    case 0xFFFF:
        return QObject::tr("DALI");
    default:
        break;
    }
    const auto handle = displayNamesRead(Group::ARRAY_ID, id);
    const Group *group = handle.as<Group>();
    if (!group)
        return QString();
    // A group numbered 0 is shown without a prefix even when the caller asks for one.
    return displayNamesCompose(group->id, QObject::tr("Group %1"), withNumber && group->id.number() != 0, isDefault);
}

QString DisplayNames::staticSceneName(qint32 id, bool withNumber, bool *isDefault)
{
    const auto handle = displayNamesRead(StaticScene::ARRAY_ID, id);
    const StaticScene *scene = handle.as<StaticScene>();
    return scene ? displayNamesCompose(scene->id, QObject::tr("Scene %1"), withNumber, isDefault) : QString();
}

QString DisplayNames::mediaClipName(qint32 id, bool *isDefault)
{
    const auto handle = displayNamesRead(MediaClip::ARRAY_ID, id);
    const MediaClip *clip = handle.as<MediaClip>();
    if (!clip)
        return QString();
    // The flag follows the clip's own name only. An unnamed clip with path "media/intro.mov" shows
    // "intro.mov" and still counts as default; "Media 4" appears only when the path has no file
    // part either.
    if (isDefault)
        *isDefault = clip->id.name().isEmpty();
    if (!clip->id.name().isEmpty())
        return clip->id.name();
    const QString file = QFileInfo(clip->filePath).fileName();
    return file.isEmpty() ? QObject::tr("Media %1").arg(clip->id.number()) : file;
}

QString DisplayNames::daliInterfaceName(qint32 id, bool *isDefault)
{
    const auto handle = displayNamesRead(DaliInterface::ARRAY_ID, id);
    const DaliInterface *dali = handle.as<DaliInterface>();
    return dali ? displayNamesCompose(dali->userObjectId, QObject::tr("Interface %1"), false, isDefault) : QString();
}

QString DisplayNames::daliGroupName(qint32 interfaceId, int group, bool withNumber, bool *isDefault)
{
    const auto handle = displayNamesRead(DaliInterface::ARRAY_ID, interfaceId);
    const DaliInterface *dali = handle.as<DaliInterface>();
    // Negative groups are refused here because the map is searched with an unsigned key.
    if (!dali || group < 0)
        return QString();
    const auto it = dali->groups.find(quint32(group));
    if (it == dali->groups.end())
        return QString();
    // The map key serves as the number, so an unnamed entry under key 3 becomes "Group 3".
    return displayNamesCompose(it->second.name, quint32(group), QObject::tr("Group %1"), withNumber, isDefault);
}

QString DisplayNames::timelineName(qint32 id, bool withNumber, bool *isDefault)
{
    const auto handle = displayNamesRead(Timeline::ARRAY_ID, id);
    const Timeline *timeline = handle.as<Timeline>();
    return timeline ? displayNamesCompose(timeline->userId(), QObject::tr("Timeline %1"), withNumber, isDefault)
                    : QString();
}

QString DisplayNames::remoteDeviceModelLabel(quint16 modelBytes, int edition, bool anyForm, bool capitalAny)
{
    const quint8 type = quint8(modelBytes);
    const quint8 number = quint8(modelBytes >> 8);
    // Type 100 is answered here without asking deviceModelName.
    const QString model =
        type == 100 ? QStringLiteral("???") : deviceModelName(type, displayNamesEdition(edition), false);
    if (number != 0)
        return model + QLatin1Char(' ') + QString::number(number);
    if (anyForm)
        return (capitalAny ? QObject::tr("Any %1") : QObject::tr("any %1")).arg(model);
    return model + QStringLiteral(" ???");
}

namespace {

// Builds the layout remoteDeviceModelLabel takes apart: type 5 and variant 3 give 0x0305. The
// shift binds tighter than the bitwise or, so no parentheses are needed.
quint16 displayNamesModelBytes(const RemoteDevice &device)
{
    return quint16(device.key().type | device.key().variant << 8);
}

} // namespace

// A device's variant acts as its number. With both options on, a device named "Lobby" with variant
// 3 reads "3: Lobby (model)", where model is its model name.
QString DisplayNames::remoteDeviceName(qint32 id, int edition, bool withNumber, bool withModel, bool *isDefault,
                                       quint32 dbId)
{
    const auto handle = displayNamesRead(RemoteDevice::ARRAY_ID, id, dbId);
    const RemoteDevice *device = handle.as<RemoteDevice>();
    if (!device)
        return QString();
    QString text = device->name();
    if (text.isEmpty()) {
        text = remoteDeviceModelLabel(displayNamesModelBytes(*device), edition, false);
        if (isDefault)
            *isDefault = true;
    } else {
        // The model is added only to a real name, because the fallback label already starts with
        // it.
        if (withModel)
            text += QStringLiteral(" (") + deviceModelName(device->key().type, displayNamesEdition(edition), false) +
                    QLatin1Char(')');
        if (isDefault)
            *isDefault = false;
    }
    if (withNumber)
        text.prepend(QString::number(device->key().variant) + QStringLiteral(": "));
    return text;
}

QString DisplayNames::kinetPowerSupplyName(qint32 id, bool withNumber, bool useLabel, bool *isDefault)
{
    const auto handle = displayNamesRead(KinetPowerSupply::ARRAY_ID, id);
    const KinetPowerSupply *supply = handle.as<KinetPowerSupply>();
    if (!supply)
        return QString();
    QString text = supply->userId.name();
    // Must be set before the type name replaces the empty text, or a supply shown by its type
    // would be reported as named.
    if (isDefault)
        *isDefault = text.isEmpty();
    if (text.isEmpty() && useLabel)
        text = supply->typeName;
    if (withNumber)
        text.prepend(QString::number(supply->userId.number()) + QStringLiteral(": "));
    return text;
}

QString DisplayNames::layoutName(qint32 id, bool *isDefault)
{
    const auto handle = displayNamesRead(23, id);
    const Layout *layout = handle.as<Layout>();
    return layout ? displayNamesCompose(layout->id, QObject::tr("Layout %1"), false, isDefault) : QString();
}

QString DisplayNames::triggerScriptName(qint32 id, bool *isDefault)
{
    const auto handle = displayNamesRead(TriggerScript::ARRAY_ID, id);
    const TriggerScript *script = handle.as<TriggerScript>();
    return script ? displayNamesCompose(script->id, QObject::tr("Trigger Script %1"), false, isDefault) : QString();
}

QString DisplayNames::compositionName(qint32 id, bool withNumber, bool *isDefault, quint32 dbId)
{
    const auto handle = displayNamesRead(36, id, dbId);
    const Composition *composition = handle.as<Composition>();
    return composition ? displayNamesCompose(composition->userId, QObject::tr("Composition") + QStringLiteral(" %1"),
                                             withNumber, isDefault)
                       : QString();
}

QString DisplayNames::adjustmentName(qint32 id, bool withNumber, bool *isDefault)
{
    const auto handle = displayNamesRead(43, id);
    const Adjustment *adjustment = handle.as<Adjustment>();
    return adjustment ? displayNamesCompose(adjustment->userId, QObject::tr("Adjustment") + QStringLiteral(" %1"),
                                            withNumber, isDefault)
                      : QString();
}

QString DisplayNames::pixtureGroupName(qint32 id, bool withNumber, bool *isDefault)
{
    const auto handle = displayNamesRead(PixtureGroup::ARRAY_ID, id);
    const PixtureGroup *group = handle.as<PixtureGroup>();
    return group ? displayNamesCompose(group->id, QObject::tr("Group %1"), withNumber, isDefault) : QString();
}

QString DisplayNames::spaceName(qint32 id, bool withNumber, bool *isDefault)
{
    const auto handle = displayNamesRead(Space::ARRAY_ID, id);
    const Space *space = handle.as<Space>();
    if (!space)
        return QString();
    // Space 0 gets a fixed fallback without a number; a name stored on it still wins, and
    // withNumber still adds the prefix.
    const QString fallback = id == 0 ? QObject::tr("Project Space") : QObject::tr("Space %1");
    return displayNamesCompose(space->id, fallback, withNumber, isDefault);
}

QString DisplayNames::tagSetName(qint32 id, bool *isDefault)
{
    const auto handle = displayNamesRead(TagSet::ARRAY_ID, id);
    const TagSet *set = handle.as<TagSet>();
    if (!set)
        return QString();
    // Custom sets fall back to their number, while the other kinds fall back to the name of the
    // kind, so two unnamed sets of one such kind read alike.
    const int kind = set->getType();
    if (kind == TagSet::Custom)
        return displayNamesCompose(set->id, QObject::tr("Custom %1"), false, isDefault);
    if (!set->id.name().isEmpty()) {
        if (isDefault)
            *isDefault = false;
        return set->id.name();
    }
    if (isDefault)
        *isDefault = true;
    return tagSetKindName(kind);
}

QString DisplayNames::tagName(qint32 id, bool *isDefault)
{
    const auto handle = displayNamesRead(Tag::ARRAY_ID, id);
    const Tag *tag = handle.as<Tag>();
    return tag ? displayNamesCompose(tag->id, QObject::tr("Tag %1"), false, isDefault) : QString();
}

QString DisplayNames::sceneName(qint32 id, bool withNumber, bool *isDefault)
{
    const auto handle = displayNamesRead(Scene::ARRAY_ID, id);
    const Scene *scene = handle.as<Scene>();
    if (!scene)
        return QString();
    QString fallback;
    switch (scene->type) {
    case Scene::Static:
        fallback = QObject::tr("Static %1");
        break;
    case Scene::Dynamic:
        fallback = QObject::tr("Dynamic %1");
        break;
    case Scene::TimelineScene:
        fallback = QObject::tr("Timeline %1");
        break;
    // Returns at once, so an Off scene shows neither its stored name nor its number, whatever
    // withNumber says.
    case Scene::Off:
        if (isDefault)
            *isDefault = true;
        return QObject::tr("Off");
    default:
        // For other types the fallback is the bare number, so an unnamed scene 5 reads "5", or "5:
        // 5" with the prefix.
        fallback = QStringLiteral("%1");
        break;
    }
    return displayNamesCompose(scene->id, fallback, withNumber, isDefault);
}

QString DisplayNames::triggerName(const Trigger *trigger, bool *isDefault)
{
    // Accepts null, which lets the id overload pass on a failed lookup without a check of its own.
    return trigger ? displayNamesCompose(trigger->id, QObject::tr("Trigger %1"), false, isDefault) : QString();
}

QString DisplayNames::triggerName(qint32 id)
{
    const auto handle = displayNamesRead(Trigger::ARRAY_ID, id);
    return triggerName(handle.as<Trigger>(), nullptr);
}

// Ignores the tag's own name on purpose of the result: tag 6 gives "Tag 6" even when it is named,
// unlike tagName.
QString DisplayNames::numberedTagName(const Tag &tag)
{
    return QObject::tr("Tag %1").arg(tag.id.number());
}

QString DisplayNames::numberedTagName(qint32 id)
{
    const auto handle = displayNamesRead(Tag::ARRAY_ID, id);
    const Tag *tag = handle.as<Tag>();
    return tag ? numberedTagName(*tag) : QString();
}

QString DisplayNames::ioModuleInstanceName(const IoModule *module, const IoMInstance *instance)
{
    if (!module || !instance)
        return QString();
    // Only an unnamed instance borrows the module's name: module "Relay" and instance number 2
    // give "Relay 2".
    if (!instance->userId.name().isEmpty())
        return instance->userId.name();
    return module->name + QLatin1Char(' ') + QString::number(instance->userId.number());
}

// The low byte selects the container and the upper 24 bits the slot, so 0x0502 is slot 5 of
// container 2. All ones in either part means no pixture. The text is the name of the pixture's
// model; the prefix uses the low 24 bits of its number.
QString DisplayNames::pixtureElementName(quint32 packedId, bool withNumber)
{
    const quint32 container = packedId & 0xFF;
    const quint32 index = packedId >> 8;
    if (container == 0xFF || index == 0xFFFFFF)
        return QString();
    const auto handle = displayNamesRead(38, container);
    const Pixture *pixture = displayNamesPixture(handle, index);
    if (!pixture)
        return QString();
    const auto model = displayNamesRead(34, pixture->modelId);
    const FixtureModel *m = model.as<FixtureModel>();
    if (!m)
        return QString();
    QString text = m->spec.name;
    if (withNumber)
        text.prepend(QString::number(pixture->number & 0xFFFFFF) + QStringLiteral(": "));
    return text;
}

// Indexes 0 to 7 become the letters A to H, so 2 gives "C", and are not flagged as default. -1
// means no group and gives an empty string; other values read like "Group 8" and are flagged.
QString DisplayNames::playbackGroupName(int index, bool *isDefault)
{
    if (index == -1)
        return QString();
    if (index >= 0 && index < 8) {
        if (isDefault)
            *isDefault = false;
        return QString(QChar('A' + index));
    }
    if (isDefault)
        *isDefault = true;
    return QObject::tr("Group %1").arg(index);
}

QString DisplayNames::patchPointName(qint32 modelId, int patchPoint, bool omitSingle)
{
    const auto model = displayNamesRead(34, modelId);
    const FixtureModel *m = model.as<FixtureModel>();
    // With omitSingle, a model that has exactly one patch group gives an empty string whatever
    // patchPoint is. That check comes first, so here empty means "nothing to tell apart", while an
    // unresolved name becomes "Unknown".
    if (m && omitSingle && m->patchGroups().size() == 1)
        return QString();
    QString name = m && patchPoint >= 0 ? m->patchGroupName(quint32(patchPoint)) : QString();
    if (name.isEmpty())
        name = QObject::tr("Unknown", "Patch point name");
    return name;
}

// Byte 0 of the key holds the kind and bytes 1 and 2 the id, high byte first: 0x020103 is kind 3,
// id 0x0102, or 258. The meaning of the later bytes depends on the kind. isDefault is written only
// by the kinds that pass it on.
QString DisplayNames::targetName(quint64 key, bool qualifyElement, bool shortForm, bool *isDefault)
{
    const quint8 kind = displayNamesKeyByte(key, 0);
    const quint16 id = quint16(displayNamesKeyByte(key, 1) << 8 | displayNamesKeyByte(key, 2));
    const bool withNumber = !shortForm;
    // Bytes 3 to 5 as one 24-bit slot number, high byte first; only the pixture kinds 11 and 18
    // use it.
    const quint32 index = quint32(displayNamesKeyByte(key, 3)) << 16 | quint32(displayNamesKeyByte(key, 4)) << 8 |
                          displayNamesKeyByte(key, 5);
    auto fixtureText = [&](bool shortText) {
        const auto handle = displayNamesRead(Fixture::ARRAY_ID, id);
        const Fixture *fixture = handle.as<Fixture>();
        if (!fixture)
            return QString();
        const UserObjectId &user = fixture->userObjectId();
        return shortText ? user.name() : QString::number(user.number()) + QStringLiteral(": ") + user.name();
    };
    switch (kind) {
    case 1:
    case 7:
        return fixtureText(shortForm);
    case 2: {
        // Here bytes 3 and 4 are an element id. The name is found by going from element to its
        // fixture, to that fixture's model, to the model's element list; a missing link on the way
        // leaves the name empty.
        const quint16 elementId = quint16(displayNamesKeyByte(key, 3) << 8 | displayNamesKeyByte(key, 4));
        const auto element = displayNamesRead(FixtureElement::ARRAY_ID, elementId);
        const FixtureElement *e = element.as<FixtureElement>();
        QString elementName;
        if (e) {
            const auto fixture = displayNamesRead(Fixture::ARRAY_ID, e->fixtureId());
            const Fixture *f = fixture.as<Fixture>();
            const auto model = f ? displayNamesRead(34, f->fixtureModelId()) : DisplayNamesHandle();
            const FixtureModel *m = model.as<FixtureModel>();
            // The element index comes from stored data, so it is checked against the model's list
            // before being used as a subscript.
            if (m && e->elementIndex() < m->elements.size())
                elementName = m->elements[e->elementIndex()].name;
        }
        if (!qualifyElement)
            return elementName;
        // The prefix comes from the fixture id in the key and keeps its number even when shortForm
        // is set.
        return fixtureText(false) + QStringLiteral(" - ") + elementName;
    }
    case 3:
        return groupName(id, withNumber, isDefault);
    case 4:
        return id == 0xFFFF ? QString() : PixelMatrix::displayName(id, isDefault, 0);
    case 5:
        return QObject::tr("Scenes");
    case 6:
        return daliInterfaceName(id, isDefault);
    case 8:
        return daliGroupName(id, displayNamesKeyByte(key, 3), withNumber, isDefault);
    case 9:
    case 20: {
        const auto fixture = displayNamesRead(Fixture::ARRAY_ID, id);
        const Fixture *f = fixture.as<Fixture>();
        return f ? displayNamesModelPatchPoint(f->fixtureModelId(), displayNamesKeyByte(key, 3)) : QString();
    }
    case 10:
        // This call does not go through displayNamesRead, so archive errors have to be caught here
        // to give the same empty result.
        try {
            return Controller::displayName(id, withNumber, NO_EDITION, isDefault, 0);
        } catch (const Archive::archive_exception &) {
            return QString();
        }
    case 11:
        // Repacks into the layout pixtureElementName expects. An id above 254 does not fit the
        // container byte and would spill into the slot bits, so it becomes 0xFF, which is answered
        // with an empty string.
        return pixtureElementName((id > 254 ? 0xFFu : quint32(id)) | index << 8, true);
    case 12:
        return compositionName(id, withNumber, isDefault, 0);
    case 13:
        return Station::contentTargetName(displayNamesKeyByte(key, 3));
    case 14: {
        // The high half of byte 4 is the target and the low half a zero-based index: 0x23 gives
        // the name of target 2 followed by " [4]".
        const quint8 target = displayNamesKeyByte(key, 4);
        return Station::contentTargetName(target >> 4) + QStringLiteral(" [") + QString::number((target & 0xF) + 1) +
               QLatin1Char(']');
    }
    case 15:
        return QObject::tr("Adjustments");
    case 16:
        return adjustmentName(id, withNumber, isDefault);
    case 17:
        return QObject::tr("All Fixtures");
    case 18: {
        const auto container = displayNamesRead(38, id);
        const Pixture *pixture = displayNamesPixture(container, index);
        // The patch point sits in byte 6 because the slot number already takes bytes 3 to 5.
        return pixture ? displayNamesModelPatchPoint(pixture->modelId, displayNamesKeyByte(key, 6)) : QString();
    }
    case 19: {
        if (id == 40)
            return QObject::tr("Simulation Audio");
        const auto handle = displayNamesRead(Controller::ARRAY_ID, id);
        const Controller *controller = handle.as<Controller>();
        if (controller && controller->kind() == 2)
            return QObject::tr("%1 audio").arg(controller->displayName(false));
        return QObject::tr("Audio");
    }
    case 21:
        return pixtureGroupName(id, true, isDefault);
    case 22:
        return spaceName(id, withNumber, isDefault);
    default:
        return QString();
    }
}

QString DisplayNames::fixOrGroupKeyName(const FixOrGroupKey &key, bool *isDefault)
{
    // Kind 22 is handled apart because targetName, called here with shortForm off, would put the
    // number in front of the space's name.
    if (key.kind() == 22)
        return spaceName(key.id(), false, isDefault);
    return targetName(key.value, true, false, isDefault);
}

// The low byte is the kind, and each kind keeps its id elsewhere: the top 16 bits for a group, the
// top byte for kind 2, bits 8 to 15 for a space. 0x00050001 is group 5 and 0x0403 is space 4.
QString DisplayNames::groupFaderName(quint32 key, bool withNumber, bool *isDefault)
{
    switch (key & 0xFF) {
    case 1:
        return groupName(qint32(key >> 16), withNumber, isDefault);
    case 2:
        return Station::contentTargetName(qint32(key >> 24));
    case 3:
        return spaceName(qint32((key >> 8) & 0xFF), withNumber, isDefault);
    default:
        return QStringLiteral("Invalid GroupFaderKey");
    }
}

QString DisplayNames::universeKeyDescription(const UniverseKey &key, bool shortForm, int edition)
{
    const quint32 number = key.number;
    // Maps the unassigned number to -1, which the cases below test or which displayNamesRead
    // rejects.
    const qint32 objectId = number == DISPLAY_NAMES_NONE ? -1 : qint32(number);
    switch (key.kind) {
    case UniverseKey::ArtNet: {
        const quint16 u = quint16(number);
        if (shortForm)
            return QString::number(u);
        // Splits the number into 7 bits of net, 4 of sub-net and 4 of universe, shown zero-based:
        // 0x0123 reads Net 1, Sub-Net 2, Universe 3, while the short form gives 291.
        return QObject::tr("%1 Net %2 Sub-Net %3 Universe %4")
            .arg(protocolName(UniverseKey::ArtNet, edition))
            .arg((u >> 8) & 0x7F)
            .arg((u >> 4) & 0xF)
            .arg(u & 0xF);
    }
    case UniverseKey::Kinet:
        if (objectId == -1)
            return QObject::tr("No power supply assigned");
        // Ports are stored from 0 and shown from 1.
        return QObject::tr("%1 (port %2)").arg(kinetPowerSupplyName(objectId, true, true)).arg(key.port + 1);
    case UniverseKey::TemDmx:
        if (objectId == -1)
            return QObject::tr("No remote device assigned");
        return remoteDeviceName(objectId, edition, false, false);
    case UniverseKey::WvkDmx:
    case UniverseKey::WvkSdi: {
        if (objectId == -1)
            return QObject::tr("No remote device assigned");
        // The device is read here rather than through remoteDeviceName because its output protocol
        // is needed too.
        const auto handle = displayNamesRead(RemoteDevice::ARRAY_ID, objectId);
        const RemoteDevice *device = handle.as<RemoteDevice>();
        if (!device)
            return QString();
        QString name = device->name();
        if (name.isEmpty())
            name = remoteDeviceModelLabel(displayNamesModelBytes(*device), edition, false);
        const QString output = key.kind == UniverseKey::WvkDmx     ? QStringLiteral("DMX")
                               : device->outputProtocol() == 11 ? QStringLiteral("UltraDMX")
                                                                 : QStringLiteral("SDI");
        return QObject::tr("%1 (%2 port %3)").arg(name, output).arg(key.port + 1);
    }
    case UniverseKey::Dali:
        return daliInterfaceName(objectId);
    default: {
        // Cut to 16 bits first and incremented in 32, so 65535 is shown as 65536 instead of
        // wrapping to 0.
        const quint32 shown = quint32(quint16(number)) + 1;
        if (shortForm)
            return QString::number(shown);
        return QObject::tr("%1 universe %2").arg(protocolName(key.kind, edition)).arg(shown);
    }
    }
}

QString DisplayNames::universeName(qint32 id, bool shortForm, int edition)
{
    const auto handle = displayNamesRead(Universe::ARRAY_ID, id);
    const Universe *universe = handle.as<Universe>();
    return universe ? universeKeyDescription(universe->key(), shortForm, edition) : QString();
}

QString DisplayNames::uploadFileName(qint32 controllerId, const QString &suffix)
{
    const auto handle = displayNamesRead(Controller::ARRAY_ID, controllerId);
    const Controller *controller = handle.as<Controller>();
    if (!controller)
        return QString();
    QString name = controller->nameFor(0);
    if (name.isEmpty())
        name = controller->displayName(false);
    // Runs on the bare name, before the dots and the suffix are added. The dot before the suffix
    // is supplied here: name "Lobby" and suffix "tmp" give ".Lobby.upload.tmp".
    FileUtils::sanitizeFileName(name, QLatin1Char('_'));
    return QLatin1Char('.') + name + QStringLiteral(".upload.") + suffix;
}
