/*
 * Builds fixtures and their plan instances from templates, and can take a whole creation back and
 * restore it. createFixtures runs createFixture, the custom properties, createFixtureInstance and
 * the default group adder for each placement, and records the resulting ids.
 * CreatedFixtures::remove moves the removed objects into those records and restore puts them back,
 * so the two calls must alternate. User numbers, model references and instances are also tracked
 * in UsageTracker, which has to change in step with the archive. The template readers turn
 * existing objects back into the form the creators accept.
 */
#include "lx_gui/operations/fixture_creation.h"

#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/operations/fixture_removal.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_objects/custom_properties.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

namespace VastelOperations {

namespace {

constexpr Archive::ArrayId creationOpsFixtureArray = Fixture::ARRAY_ID;
constexpr Archive::ArrayId creationOpsModelArray = 34;
constexpr qint32 creationOpsDaliFeature = 5;
constexpr quint32 creationOpsLastOrderNumber = 2000;

// The result may be empty, so callers test it before use and otherwise go on without custom
// properties.
Archive::ObjectPtr<CustomProperties> creationOpsEditProperties()
{
    return Archive::ObjectPtr<CustomProperties>(Archive::editObject(0, CustomProperties::OBJECT_ID, 0));
}

template <class T> Archive::ObjectPtr<Archive::ObjectBase> creationOpsBase(const Archive::ObjectPtr<T> &object)
{
    return Archive::ObjectPtr<Archive::ObjectBase>(object);
}

bool creationOpsIsDaliModel(const FixtureModel *model)
{
    // A missing model counts as not DALI, so its settings are read and written in the ordinary
    // layout.
    return model && model->spec.modelClass == FixtureModel::Dali;
}

void creationOpsSetNumber(Fixture &fixture, quint32 number)
{
    // The id is changed in a local copy and stored whole, which keeps the name in it. The number
    // is not claimed or released here; callers do that through UsageTracker.
    UserObjectId id = fixture.userObjectId();
    id.setNumber(number);
    fixture.setUserObjectId(id);
}

} // namespace

bool confirmFixtureCapacity(quint64 n)
{
    return confirmCapacity(creationOpsFixtureArray, n);
}

bool confirmFixtureElementCapacity(quint64 n)
{
    return confirmCapacity(FixtureElement::ARRAY_ID, n);
}

bool confirmFixtureInstanceCapacity(quint64 n)
{
    return confirmCapacity(FixtureInstance::ARRAY_ID, n);
}

// Takes over size and shape only; space, label, angle, flag and reference keep their values.
void FixtureInstanceTemplate::takeFootprint(const FixtureModelSpec &model)
{
    width = model.elementWidth;
    height = model.elementHeight;
    shape = model.shape;
}

Archive::ObjectPtr<Fixture> newFixture(Archive::ObjectId modelId)
{
    Archive::ObjectPtr<Archive::ObjectBase> handle(new Fixture, 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    // addObject supplies the id, which both the edit handle and the model reference below need.
    Archive::addObject(creationOpsFixtureArray, id, handle, 0);
    const auto fixture = Archive::editObject<Fixture>(id, 0);
    fixture->setFixtureModel(modelId, 0);
    UsageTracker::addReference(creationOpsModelArray, modelId, creationOpsFixtureArray, id, 0);
    // Every kind except 255 counts as a use of the feature.
    if (fixture->daliColourKind() != 255)
        UsageTracker::addGuiFeatureUse(creationOpsDaliFeature, 0);
    return fixture;
}

Archive::ObjectId createFixture(const FixtureTemplate &fixtureTemplate)
{
    const auto fixture = newFixture(fixtureTemplate.modelId);
    const Archive::ObjectId id = fixture->objectId();
    if (const quint32 current = fixture->userObjectId().number())
        UsageTracker::releaseUserNumber(creationOpsFixtureArray, current, id, 0);
    if (fixtureTemplate.userNumber != 0) {
        creationOpsSetNumber(*fixture, quint32(fixtureTemplate.userNumber));
        UsageTracker::claimUserNumber(creationOpsFixtureArray, quint32(fixtureTemplate.userNumber), true, id, 0);
    }
    // Read again after the number was set, so that storing the name does not put an older number
    // back.
    UserObjectId userId = fixture->userObjectId();
    userId.setName(fixtureTemplate.name);
    fixture->setUserObjectId(userId);
    fixture->setFixtureLastWord(quint32(fixtureTemplate.orderNumber));

    const auto model = Archive::getLatestObject<FixtureModel>(fixtureTemplate.modelId, 0);
    const auto &values = fixtureTemplate.settings;
    if (creationOpsIsDaliModel(model.get())) {
        DaliFixtureProperties dali;
        // Entries 0 to 6 are cut to one byte each, and entry 7 becomes the flag, with any nonzero
        // value meaning true.
        for (int i = 0; i < 7; ++i)
            dali.settings[i] = quint8(values[size_t(i)]);
        dali.flag = values[7] != 0;
        fixture->setDaliProperties(dali);
    } else {
        fixture->setDimmerCurve(quint16(values[0]));
        fixture->setFixtureWord(quint32(values[1]));
        // Three flags share one value, one per byte. 65537 is 0x010001, so the first and third
        // flags are set and the second is clear.
        const quint32 flags = quint32(values[2]);
        fixture->setFixtureFlags((flags & 0xFF) != 0, (flags >> 8 & 0xFF) != 0, (flags >> 16 & 0xFF) != 0);
    }
    return id;
}

Archive::ObjectId createFixtureInstance(Archive::ObjectId fixture, const QPointF &position,
                                        const FixtureInstanceTemplate &instanceTemplate)
{
    auto *instance = new FixtureInstance;
    instance->fixture = fixture;
    // The template's -1 becomes 0xFFFFFFFF in the unsigned field, and instanceTemplateOf casts it
    // back to -1. The same goes for the reference.
    instance->location.spaceId = quint32(instanceTemplate.spaceId);
    instance->location.position = position;
    instance->angle = quint16(instanceTemplate.angle);
    instance->flag = instanceTemplate.flag != 0;
    instance->width = quint16(instanceTemplate.width);
    instance->height = quint16(instanceTemplate.height);
    instance->shape = quint8(instanceTemplate.shape);
    instance->reference = quint32(instanceTemplate.referenceId);
    instance->text = instanceTemplate.label;
    Archive::ObjectPtr<Archive::ObjectBase> handle(instance, 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(FixtureInstance::ARRAY_ID, id, handle, 0);
    // Adding the object to the archive does not replace this call: the tracker is told separately,
    // here and again in CreatedFixtures::restore.
    UsageTracker::addFixtureInstance(*instance, 0);
    return id;
}

CreatedFixtures &createFixtures(CreatedFixtures &out, const std::vector<QPoint> &positions,
                                FixtureTemplate fixtureTemplate, const FixtureInstanceTemplate &instanceTemplate,
                                const QMap<QString, QString> &properties, PendingRebuild &pending)
{
    std::vector<FixturePlacement> placements;
    placements.reserve(positions.size());
    // Each placement gets the template's angle, so the per-placement angle in the other overload
    // changes nothing for these callers.
    for (const QPoint &position : positions)
        placements.push_back({QPointF(position), instanceTemplate.angle});
    return createFixtures(out, placements, std::move(fixtureTemplate), instanceTemplate, properties, pending);
}

CreatedFixtures &createFixtures(CreatedFixtures &out, const std::vector<FixturePlacement> &placements,
                                FixtureTemplate fixtureTemplate, FixtureInstanceTemplate instanceTemplate,
                                const QMap<QString, QString> &properties, PendingRebuild &pending)
{
    // Earlier contents of out are dropped first, so a reused object describes just this creation.
    out.records.clear();
    out.groupChange = GroupRemovalUndo();
    out.records.reserve(placements.size());
    const auto customProperties = creationOpsEditProperties();
    DefaultGroupAdder adder(FixtureModelKey::fromWord(fixtureTemplate.modelKey), pending);
    for (size_t i = 0; i < placements.size(); ++i) {
        // The first fixture keeps the template's number. Later ones search from the number of the
        // fixture before, which createFixture has claimed by then if it is not 0.
        if (i > 0) {
            const quint32 next = UsageTracker::nextFreeUserNumber(
                creationOpsFixtureArray, quint32(fixtureTemplate.userNumber), true, Archive::INVALID_OBJECT, 0);
            // A result of 0 means that no number is left. With 10 placements and the search
            // failing at i = 4, the warning reports room for 4 out of 10.
            if (next == 0) {
                // Fewer fixtures than asked would go unnoticed on the plan.
                showCapacityMessage(creationOpsFixtureArray, quint64(i), placements.size());
                // The throw unwinds the adder, whose destructor then skips the rebuild collection.
                // Fixtures made so far stay in the edit and in out.records, so the caller must
                // abandon the edit rather than keep the partial result.
                throw Archive::archive_exception(16, Archive::INVALID_OBJECT, creationOpsFixtureArray, 0);
            }
            fixtureTemplate.userNumber = qint32(next);
        }
        const Archive::ObjectId fixtureId = createFixture(fixtureTemplate);
        if (customProperties)
            customProperties->addProperties(creationOpsFixtureArray, fixtureId, properties);
        // instanceTemplate is a by-value copy, so overwriting its angle does not reach the caller.
        instanceTemplate.angle = placements[i].angle;
        const Archive::ObjectId instanceId = createFixtureInstance(fixtureId, placements[i].position, instanceTemplate);
        CreatedFixture record;
        record.fixtureId = qint32(fixtureId);
        record.instanceId = qint32(instanceId);
        // The fixture has to exist by now, because the adder asks it for its key. The key is kept
        // so that the command can move it out of the group and back.
        record.memberKey = adder.addFixture(fixtureId);
        out.records.push_back(std::move(record));
        // Order numbers count up and stop at the limit: starting from 1999, the fixtures get 1999,
        // 2000, 2000 and so on.
        const quint32 order = quint32(fixtureTemplate.orderNumber) + 1;
        fixtureTemplate.orderNumber = qint32(std::min(order, creationOpsLastOrderNumber));
    }
    // Finished explicitly so that the rebuild is collected before the function returns its result.
    // The group id survives this, so the undo record can still be made; it is -1 when no group was
    // bound.
    adder.finish();
    out.groupChange = adder.makeRemovalUndo();
    return out;
}

void CreatedFixtures::remove(const std::function<void(Archive::ObjectId)> &callback)
{
    const auto customProperties = creationOpsEditProperties();
    for (CreatedFixture &record : records) {
        const Archive::ObjectId fixtureId = Archive::ObjectId(record.fixtureId);
        // The returned handle keeps the removed fixture available for restore, and its element
        // list is still needed below.
        record.keptFixture = removeFixture(fixtureId, callback);
        // The values are taken out and kept in the record, since restore needs them to add the
        // properties again under the same fixture id.
        if (customProperties)
            record.keptProperties = customProperties->takeValues(creationOpsFixtureArray, fixtureId);
        if (record.keptFixture) {
            for (const quint32 elementId : record.keptFixture->elementIds()) {
                const auto element = Archive::getLatestObject<FixtureElement>(elementId, 0);
                // An element id that no longer leads to an object is skipped, so restore brings
                // back only what was removed here.
                if (!element)
                    continue;
                Archive::removeObject(FixtureElement::ARRAY_ID, creationOpsBase(element), 0);
                record.keptElements.push_back(element);
            }
        }
        // -1 marks a record without an instance.
        if (record.instanceId != -1)
            record.keptInstance = removeFixtureInstance(Archive::ObjectId(record.instanceId));
    }
}

void CreatedFixtures::restore()
{
    const auto customProperties = creationOpsEditProperties();
    for (CreatedFixture &record : records) {
        // The fixture comes back before its properties, elements and instance, and each kept slot
        // is emptied once it has been used.
        restoreFixture(record.keptFixture);
        record.keptFixture = Archive::ObjectPtr<Fixture>();
        if (customProperties)
            customProperties->addProperties(creationOpsFixtureArray, Archive::ObjectId(record.fixtureId),
                                            record.keptProperties);
        record.keptProperties.clear();
        for (const auto &element : record.keptElements)
            Archive::restoreObject(FixtureElement::ARRAY_ID, creationOpsBase(element), Archive::INVALID_OBJECT, 0);
        // remove() appends to this list, so without clearing it a second undo and redo would
        // restore the same elements twice.
        record.keptElements.clear();
        if (record.keptInstance) {
            Archive::restoreObject(FixtureInstance::ARRAY_ID, creationOpsBase(record.keptInstance),
                                   Archive::INVALID_OBJECT, 0);
            // The instance must be registered again just as when it was created, since
            // restoreObject is followed by the same tracker call as addObject.
            UsageTracker::addFixtureInstance(*record.keptInstance, 0);
            record.keptInstance = Archive::ObjectPtr<FixtureInstance>();
        }
    }
}

FixtureTemplate &fixtureTemplateOf(FixtureTemplate &out, const Fixture &fixture)
{
    // Resetting first leaves unused settings at 0, and modelKey at its default when the model
    // can't be found.
    out = FixtureTemplate();
    out.name = fixture.userObjectId().name();
    out.userNumber = qint32(fixture.userObjectId().number());
    out.orderNumber = qint32(fixture.fixtureLastWord());
    out.modelId = fixture.fixtureModelId();
    const auto model = Archive::getLatestObject<FixtureModel>(fixture.fixtureModelId(), 0);
    if (model)
        out.modelKey = model->spec.key.word();
    // Has to use the same test and layout as createFixture, or copying a fixture through a
    // template would mix up its settings.
    if (creationOpsIsDaliModel(model.get())) {
        const DaliFixtureProperties &dali = fixture.daliProperties();
        for (int i = 0; i < 7; ++i)
            out.settings[size_t(i)] = dali.settings[i];
        out.settings[7] = dali.flag ? 1 : 0;
    } else {
        out.settings[0] = fixture.dimmerCurve();
        out.settings[1] = qint32(fixture.fixtureWord());
        // The reverse of the unpacking in createFixture: first and third flags set give 1 + 65536
        // = 65537.
        out.settings[2] = qint32((fixture.fixtureFlagA() ? 1u : 0u) | (fixture.fixtureFlagB() ? 1u : 0u) << 8 |
                                 (fixture.fixtureFlagC() ? 1u : 0u) << 16);
    }
    return out;
}

FixtureInstanceTemplate &instanceTemplateOf(FixtureInstanceTemplate &out, const FixtureInstance &instance)
{
    // No reset is needed because every template field is assigned. The position is not part of the
    // template, so a copy has to be given its own.
    out.spaceId = qint32(instance.location.spaceId);
    out.label = instance.text;
    out.angle = instance.angle;
    out.flag = instance.flag ? 1 : 0;
    out.width = instance.width;
    out.height = instance.height;
    out.shape = instance.shape;
    out.referenceId = qint32(instance.reference);
    return out;
}

quint32 setFixtureNumber(Fixture &fixture, quint32 number, bool moveSearch)
{
    // The old number is released before the new one is claimed, so setting the same number again
    // works. Changing 7 to 0 releases 7, stores 0, claims nothing and returns 7, which the caller
    // can pass back later to undo the change.
    const quint32 old = fixture.userObjectId().number();
    const Archive::ObjectId id = fixture.objectId();
    if (old != 0)
        UsageTracker::releaseUserNumber(creationOpsFixtureArray, old, id, 0);
    // 0 is stored too: a released number left in the field would show twice.
    creationOpsSetNumber(fixture, number);
    if (number != 0)
        UsageTracker::claimUserNumber(creationOpsFixtureArray, number, moveSearch, id, 0);
    return old;
}

std::map<quint32, qint32> clearOrderNumbers(const bitvector &fixtures)
{
    std::map<quint32, qint32> former;
    for (auto id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id)) {
        const auto fixture = Archive::editObject<Fixture>(Archive::ObjectId(id), 0);
        if (!fixture)
            continue;
        // Saved before it is overwritten. A fixture without an order number is saved as -1, which
        // restoreOrderNumbers casts back to 0xFFFFFFFF.
        former[quint32(id)] = qint32(fixture->fixtureLastWord());
        fixture->setFixtureLastWord(0xFFFFFFFFu);
    }
    return former;
}

void restoreOrderNumbers(const std::map<quint32, qint32> &orderNumbers)
{
    for (const auto &entry : orderNumbers) {
        const auto fixture = Archive::editObject<Fixture>(entry.first, 0);
        // Fixtures that can't be opened any more are passed over, and the others still get their
        // numbers back.
        if (fixture)
            fixture->setFixtureLastWord(quint32(entry.second));
    }
}

} // namespace VastelOperations
