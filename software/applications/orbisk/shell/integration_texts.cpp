/*
 * Turns integration keys, transform definitions, bindings and a location into text for people to
 * read. A key is described by mapping its property id to a small enumeration and then choosing the
 * wording by array id, because the index and object id of a key are used differently from one
 * array to another. Transforms are told apart by the identity of their kind object, and a binding
 * is looked up in the archive and built from key descriptions. Apart from one constant lookup
 * table, nothing is kept between calls.
 */
#include "orbisk/shell/integration_texts.h"

#include "lx_objects/device_model_tables.h"
#include "lx_objects/display_names.h"
#include "lx_objects/flavour_definition.h"
#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/integrations/integration_property_key.h"
#include "lx_objects/integrations/integration_property_registry.h"
#include "lx_objects/integrations/integration_transform_definition.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/display_utils.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace {

// Other stands for every id missing from the table in propertyOf; the switches on Property send it
// to their default branch.
enum class Property { Other, DaliDirectLevel, DaliLevelDown, DaliLevelOff, DaliLevelUp, DaliScene, Emergency, PushButton,
                      Input, Output };

// Scans the table from the top and returns the first match. The table is static, so its ids are
// parsed once, on the first call. Two different ids map to Input and so read the same; a new
// property needs a row here before the switches on Property can name it.
Property propertyOf(const QUuid &id)
{
    static const struct
    {
        QUuid uuid;
        Property property;
    } table[] = {
        {QUuid(QStringLiteral("{F00F4350-334B-4526-9983-17F662CB6BF0}")), Property::DaliDirectLevel},
        {QUuid(QStringLiteral("{53456BFA-E1D5-4990-8F1D-08ED6DD63FD7}")), Property::DaliLevelDown},
        {QUuid(QStringLiteral("{EDF1E96E-6DED-40A3-99DC-66ECE3CA5B4A}")), Property::DaliLevelOff},
        {QUuid(QStringLiteral("{C9E4E4C4-9BE6-4314-A86C-16A719B72D37}")), Property::DaliLevelUp},
        {QUuid(QStringLiteral("{22BB1D1A-AA08-4F5A-A12F-EFD2D0E1859E}")), Property::DaliScene},
        {QUuid(QStringLiteral("{A7BA8027-CDDE-44F3-B691-17485261C51C}")), Property::Emergency},
        {QUuid(QStringLiteral("{C70EB734-EFDE-419F-B09F-B3FF91021A7E}")), Property::PushButton},
        {QUuid(QStringLiteral("{E77B6098-2736-4B04-9778-A3169B5AF289}")), Property::Input},
        {QUuid(QStringLiteral("{B22F4BB2-4F34-444A-A355-B95CF908BF65}")), Property::Input},
        {QUuid(QStringLiteral("{05015E8D-1FD7-41E7-AEC1-679683048065}")), Property::Output},
    };
    for (const auto &row : table)
        if (row.uuid == id)
            return row.property;
    return Property::Other;
}

// Has to list the same five values as the group wording in integrationInputDescription; otherwise
// a property would be named as an input but unknown as an output.
bool isDali(Property property)
{
    return property == Property::DaliDirectLevel || property == Property::DaliLevelDown ||
           property == Property::DaliLevelOff || property == Property::DaliLevelUp || property == Property::DaliScene;
}

QString deviceName() { return deviceModelName(7, 0, false); }

QString unknown() { return integrationTr("???"); }

// Writes up to six significant digits without trailing zeros: 0.5 gives "50" and 0.12345 gives
// "12.345". The caller adds the percent sign.
QString percent(double fraction) { return QString::number(fraction * 100.0, 'g', 6); }

QString noChange() { return integrationTr("no change"); }

// Works for any pair type with offId and onId, so scenes and tags share one sentence; the name
// lookup comes in as a function pointer.
template <class Pair> QString pairText(const Pair &pair, QString (*name)(qint32, bool *))
{
    // The all-ones id has to be caught before the cast, which would turn it into -1 and hand that
    // to the name lookup.
    const auto nameOf = [name](quint32 id) { return id == 0xFFFFFFFFu ? noChange() : name(qint32(id), nullptr); };
    // Both names go in through one arg call, so a name that itself contains "%2" is not taken for
    // a placeholder.
    return integrationTr("Toggle between %1 and %2").arg(nameOf(pair.offId), nameOf(pair.onId));
}

// Gives sceneName the two-parameter shape that pairText expects, since a function pointer cannot
// carry default arguments.
QString sceneDisplayName(qint32 id, bool *isDefault) { return DisplayNames::sceneName(id, false, isDefault); }

} // namespace

QString integrationInputDescription(const IntegrationPropertyKey &key, const FlavourDefinition &edition)
{
    const Property property = propertyOf(key.propertyId);
    const QString number = QString::number(key.index);
    switch (key.arrayId) {
    // The index is the DALI group number: a DaliScene key with index 3 reads "DALI Scene in Group
    // 3".
    case 12:
        switch (property) {
        case Property::DaliDirectLevel: return integrationTr("DALI Direct Level in Group %1").arg(number);
        case Property::DaliLevelDown: return integrationTr("DALI Level Down in Group %1").arg(number);
        case Property::DaliLevelOff: return integrationTr("DALI Level Off in Group %1").arg(number);
        case Property::DaliLevelUp: return integrationTr("DALI Level Up in Group %1").arg(number);
        case Property::DaliScene: return integrationTr("DALI Scene in Group %1").arg(number);
        default: return unknown();
        }
    case 19:
        switch (property) {
        case Property::Emergency: return integrationTr("Emergency");
        case Property::PushButton: return QStringLiteral("%1 Push Button").arg(deviceName());
        case Property::Input:
            return QStringLiteral("%1 %2").arg(deviceName(), edition.gpioProperties().inputName(int(key.index)));
        case Property::Output:
            return QStringLiteral("%1 %2").arg(deviceName(), edition.gpioProperties().outputName(int(key.index)));
        default: return unknown();
        }
    // The registry names the property here, so ids that propertyOf maps to Other are described as
    // well.
    case 45:
        return integrationTr("%1 in %2")
            .arg(IntegrationPropertyRegistry::nameOf(key.propertyId), DisplayNames::spaceName(qint32(key.objectId)));
    case 46:
        return integrationTr("%1 in %2")
            .arg(IntegrationPropertyRegistry::nameOf(key.propertyId), DisplayNames::tagSetName(qint32(key.objectId)));
    default: return unknown();
    }
}

// Names only the target where the input text also names the action: a DaliLevelUp key with index 3
// gives "DALI Group 3" here but "DALI Level Up in Group 3" as an input. Spaces and tag sets
// likewise appear without their property, while emergency and the pins read the same in both.
QString integrationOutputDescription(const IntegrationPropertyKey &key, const FlavourDefinition &edition)
{
    const Property property = propertyOf(key.propertyId);
    switch (key.arrayId) {
    case 12: return isDali(property) ? integrationTr("DALI Group %1").arg(key.index) : unknown();
    case 19:
        switch (property) {
        case Property::Emergency: return integrationTr("Emergency");
        case Property::PushButton: return deviceName();
        case Property::Input:
            return QStringLiteral("%1 %2").arg(deviceName(), edition.gpioProperties().inputName(int(key.index)));
        case Property::Output:
            return QStringLiteral("%1 %2").arg(deviceName(), edition.gpioProperties().outputName(int(key.index)));
        default: return unknown();
        }
    case 45: return DisplayNames::spaceName(qint32(key.objectId));
    case 46: return DisplayNames::tagSetName(qint32(key.objectId));
    default: return unknown();
    }
}

// Compares the kind pointer with the address of each class's KIND object, and that match is what
// makes the static_cast in the branch valid. A transform class without a branch falls through to
// the empty string at the end, the same result as a null definition.
QString integrationTransformDescription(const std::shared_ptr<IntegrationTransformDefinition> &definition)
{
    if (!definition)
        return QString();
    const IntegrationTransformKind *kind = definition->kind();
    if (kind == &FractionPairTransformDefinition::KIND) {
        const auto &pair = static_cast<const FractionPairTransformDefinition &>(*definition);
        // "no change" stands alone, without a percent sign after it.
        const auto level = [](double value) {
            // The sentinel is tested for exact equality before any scaling. Levels of 0 and 0.75
            // read "Toggle between 0% and 75%".
            return value == FractionPairTransformDefinition::NO_CHANGE ? noChange() : percent(value) + QLatin1Char('%');
        };
        return integrationTr("Toggle between %1 and %2").arg(level(pair.offLevel), level(pair.onLevel));
    }
    if (kind == &FractionRaiseLowerTransformDefinition::KIND) {
        // The sign picks the sentence and is then dropped: a step of -0.25 gives x = -25 and
        // "Lower the current level by 25%".
        const double x = static_cast<const FractionRaiseLowerTransformDefinition &>(*definition).step * 100.0;
        if (x > 0)
            return integrationTr("Raise the current level by %1%").arg(x);
        if (x < 0)
            return integrationTr("Lower the current level by %1%").arg(std::fabs(x));
        return integrationTr("No change");
    }
    if (kind == &FractionThresholdTransformDefinition::KIND) {
        const auto &threshold = static_cast<const FractionThresholdTransformDefinition &>(*definition);
        return (threshold.above ? integrationTr("When the input is above %1%") : integrationTr("When the input is below %1%"))
            .arg(threshold.threshold * 100.0);
    }
    // Mode 1 means random; any other value reads as advancing to the next one. The tag branch
    // below follows the same rule.
    if (kind == &SceneAdvanceTransformDefinition::KIND)
        return static_cast<const SceneAdvanceTransformDefinition &>(*definition).mode == 1
                   ? integrationTr("Randomly select a different scene")
                   : integrationTr("Advance to the next scene");
    if (kind == &TagAdvanceTransformDefinition::KIND)
        return static_cast<const TagAdvanceTransformDefinition &>(*definition).mode == 1
                   ? integrationTr("Randomly select a different tag")
                   : integrationTr("Advance to the next tag");
    if (kind == &SceneEqualityTransformDefinition::KIND) {
        const quint32 id = static_cast<const SceneEqualityTransformDefinition &>(*definition).id;
        // With the all-ones id there is no scene to match, hence "Never"; in the pair transforms
        // the same id reads "no change".
        return id == 0xFFFFFFFFu ? integrationTr("Never")
                                 : integrationTr("Input matches %1").arg(DisplayNames::sceneName(qint32(id)));
    }
    if (kind == &TagEqualityTransformDefinition::KIND) {
        const quint32 id = static_cast<const TagEqualityTransformDefinition &>(*definition).id;
        return id == 0xFFFFFFFFu ? integrationTr("Never")
                                 : integrationTr("Input matches %1").arg(DisplayNames::tagName(qint32(id)));
    }
    if (kind == &SceneLookupTransformDefinition::KIND)
        return integrationTr("Map the scene to a numbered list");
    if (kind == &SceneNumberTransformDefinition::KIND)
        return integrationTr("Assign a number to a scene");
    if (kind == &TagFractionTransformDefinition::KIND)
        return integrationTr("Get a level for a tag");
    if (kind == &ScenePairTransformDefinition::KIND)
        return pairText(static_cast<const ScenePairTransformDefinition &>(*definition), sceneDisplayName);
    if (kind == &TagPairTransformDefinition::KIND)
        return pairText(static_cast<const TagPairTransformDefinition &>(*definition), DisplayNames::tagName);
    return QString();
}

QString integrationBindingSummary(quint32 bindingId, const FlavourDefinition &edition)
{
    const Archive::ObjectPtr<IntegrationBinding> binding = Archive::getObject<IntegrationBinding>(bindingId, 0);
    // An id without a valid binding gives an empty string, so the separator never appears on its
    // own.
    if (!binding.isValid())
        return QString();
    return integrationInputDescription(binding->source, edition) + QStringLiteral(" - ") +
           integrationInputDescription(binding->target, edition);
}

// Each reported bit adds one sentence, and 0 gives an empty string.
QString integrationBindingErrorText(quint32 problems)
{
    QStringList texts;
    if (problems & 1)
        texts << integrationTr("No input.");
    if (problems & 2)
        texts << integrationTr("No output.");
    // Property problems are told only when neither end is missing: 5 gives just "No input.", while
    // 12 gives "Missing properties. Invalid properties."
    if (!(problems & 3)) {
        if (problems & 4)
            texts << integrationTr("Missing properties.");
        if (problems & 8)
            texts << integrationTr("Invalid properties.");
    }
    return texts.join(QLatin1Char(' '));
}

QString locationSummaryText(const GeoCoordinate &latitude, const GeoCoordinate &longitude, const CityLookup &city)
{
    // One unset half is enough. The test comes before the city lookup, which would otherwise be
    // asked about an unset position.
    if (latitude.hemisphere == 255 || longitude.hemisphere == 255)
        return QCoreApplication::translate("LocationSummaryGenerator", "The location is not set");
    // Calling an empty std::function throws, hence the test. Without a lookup, or when it finds no
    // city, the coordinates are shown.
    const QString name = city ? city(latitude, longitude) : QString();
    if (!name.isEmpty())
        return name;
    return Tarnix::coordinateText(latitude, Tarnix::AXIS_LATITUDE) + QStringLiteral(", ") +
           Tarnix::coordinateText(longitude, Tarnix::AXIS_LONGITUDE);
}
