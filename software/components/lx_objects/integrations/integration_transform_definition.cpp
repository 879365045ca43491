/*
 * Implements the streaming, the id clean-up and the range handling of the transform definitions,
 * and defines the static kind record that each class points to. Every read takes the fields in the
 * order in which the matching write puts them, so the two must change together, and a change
 * alters the stored form. Clean-up after deletions runs through one test, hits, whether the ids
 * sit in a field, a list or the keys of a map. The bodies of the shared templates live here too
 * and are instantiated explicitly for their scene and tag variants.
 */
#include "lx_objects/integrations/integration_transform_definition.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/util/bitvector.h"

#include <algorithm>

namespace {

using ModelStreams::VECTOR_TAG;
using ModelStreams::MAP_TAG;
// Stands for "no id". The header writes the same value as a literal in its defaults and in resize,
// so all of them have to stay equal.
constexpr quint32 TRANSFORM_NONE = 0xFFFFFFFF;

using Type = IntegrationValueType;

// Each use defines a function and not a string. The kind records store its address, so the text is
// translated at every call and not once while statics are being initialised.
#define TEXT(function, text)                                                                                    \
    QString function() { return integrationTr(text); }

TEXT(toggleName, "Toggle")
TEXT(fractionPairDescription, "Toggle between two values")
TEXT(toggleCaption, "Edit the Toggle properties")
TEXT(raiseLowerName, "Raise/Lower")
TEXT(raiseLowerDescription, "Raise or lower the current level")
TEXT(raiseLowerCaption, "Edit the Raise/Lower properties")
TEXT(thresholdName, "Threshold")
TEXT(thresholdDescription, "Test if the level has crossed a threshold")
TEXT(thresholdCaption, "Edit the Threshold properties")
TEXT(advanceName, "Advance")
TEXT(sceneAdvanceDescription, "Advance to the next scene")
TEXT(tagAdvanceDescription, "Advance to the next tag")
TEXT(advanceCaption, "Edit the Advance properties")
TEXT(sceneMatchName, "Scene match")
TEXT(sceneMatchDescription, "Test if the scene is a match")
TEXT(sceneMatchCaption, "Edit the Scene match properties")
TEXT(matchesName, "Matches")
TEXT(matchesDescription, "Test if the tag is a match")
TEXT(matchesCaption, "Edit the Matches properties")
TEXT(mappingName, "Mapping")
TEXT(mappingDescription, "Associate numbers with project scenes")
TEXT(mappingCaption, "Edit scene mapping")
TEXT(numberName, "Number")
TEXT(numberDescription, "Assign a number to a scene")
TEXT(numberCaption, "Edit the Number properties")
TEXT(scenePairDescription, "Toggle between two scenes")
TEXT(tagPairDescription, "Toggle between two tags")
TEXT(levelName, "Level")
TEXT(levelDescription, "Get a level for a tag")
TEXT(levelCaption, "Edit the Level properties")

#undef TEXT

// Inline test: deletions ask this of every id of every binding.
bool hits(const bitvector &ids, quint32 id)
{
    // The order matters: the marker for no id is never a hit, and the size check keeps test inside
    // the vector. Id 40 against a vector of 32 bits is simply not a hit.
    return id != TRANSFORM_NONE && id < ids.size() && ids.test(id);
}

// The ids are the keys of the map; the numbers or levels stored as values are not compared.
template <class Map> bool mapReferencesAny(const Map &map, const bitvector &ids)
{
    return std::any_of(map.begin(), map.end(), [&](const auto &entry) { return hits(ids, entry.first); });
}

template <class Map> void removeMapReferences(Map &map, const bitvector &ids)
{
    // Erasing invalidates the current iterator, so the loop continues from the one erase returns.
    for (auto it = map.begin(); it != map.end();)
        it = hits(ids, it->first) ? map.erase(it) : std::next(it);
}

// The array exists for its initialisers, which register the enumerations when the program loads.
// The values themselves are not read.
const int metaTypes[] = {
    qRegisterMetaType<SceneAdvanceTransformDefinition::Content>("SceneAdvanceTransformDefinition::Content"),
    qRegisterMetaType<SceneAdvanceTransformDefinition::Mode>("SceneAdvanceTransformDefinition::Mode"),
    qRegisterMetaType<TagAdvanceTransformDefinition::Content>("TagAdvanceTransformDefinition::Content"),
    qRegisterMetaType<TagAdvanceTransformDefinition::Mode>("TagAdvanceTransformDefinition::Mode"),
};

} // namespace

// The fields are input type, output type, name, description and edit caption, in that order. A
// record is identified by its address, so each class needs its own even where texts are shared.
const IntegrationTransformKind FractionPairTransformDefinition::KIND = {Type::OnOff, Type::Level, toggleName,
                                                                        fractionPairDescription, toggleCaption};
const IntegrationTransformKind FractionRaiseLowerTransformDefinition::KIND = {
    Type::OnOff, Type::Level, raiseLowerName, raiseLowerDescription, raiseLowerCaption};
const IntegrationTransformKind FractionThresholdTransformDefinition::KIND = {
    Type::Level, Type::OnOff, thresholdName, thresholdDescription, thresholdCaption};
const IntegrationTransformKind SceneAdvanceTransformDefinition::KIND = {Type::OnOff, Type::Scene, advanceName,
                                                                        sceneAdvanceDescription, advanceCaption};
const IntegrationTransformKind TagAdvanceTransformDefinition::KIND = {Type::OnOff, Type::Tag, advanceName,
                                                                      tagAdvanceDescription, advanceCaption};
const IntegrationTransformKind SceneEqualityTransformDefinition::KIND = {
    Type::Scene, Type::OnOff, sceneMatchName, sceneMatchDescription, sceneMatchCaption};
const IntegrationTransformKind TagEqualityTransformDefinition::KIND = {Type::Tag, Type::OnOff, matchesName,
                                                                       matchesDescription, matchesCaption};
// Mapping turns a number into a scene, and the Number kind below goes the opposite way.
const IntegrationTransformKind SceneLookupTransformDefinition::KIND = {Type::Number, Type::Scene, mappingName,
                                                                       mappingDescription, mappingCaption};
const IntegrationTransformKind SceneNumberTransformDefinition::KIND = {Type::Scene, Type::Number, numberName,
                                                                       numberDescription, numberCaption};
// Three kinds carry the name "Toggle" with the same input type. Their output types tell them
// apart: level, scene and tag.
const IntegrationTransformKind ScenePairTransformDefinition::KIND = {Type::OnOff, Type::Scene, toggleName,
                                                                     scenePairDescription, toggleCaption};
const IntegrationTransformKind TagPairTransformDefinition::KIND = {Type::OnOff, Type::Tag, toggleName,
                                                                   tagPairDescription, toggleCaption};
const IntegrationTransformKind TagFractionTransformDefinition::KIND = {Type::Tag, Type::Level, levelName,
                                                                       levelDescription, levelCaption};

// This is the base's only virtual method that is neither pure nor inline. Defining it here ties
// users of the class to this source file, and with it to the registrations in metaTypes.
IntegrationTransformDefinition::~IntegrationTransformDefinition()
{
    (void)metaTypes;
}

void FractionPairTransformDefinition::read(InStream &in)
{
    in >> offLevel >> onLevel;
}

// NO_CHANGE is written like any other double, without a flag of its own.
void FractionPairTransformDefinition::write(OutStream &out) const
{
    out << offLevel << onLevel;
}

void FractionRaiseLowerTransformDefinition::read(InStream &in)
{
    in >> step;
}

void FractionRaiseLowerTransformDefinition::write(OutStream &out) const
{
    out << step;
}

void FractionThresholdTransformDefinition::read(InStream &in)
{
    in >> threshold >> above;
}

void FractionThresholdTransformDefinition::write(OutStream &out) const
{
    out << threshold << above;
}

void IdListTransformData::readIds(InStream &in)
{
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "the ids of a transform");
    // Clearing first makes a read replace the former list, so a definition can be read into more
    // than once.
    ids.clear();
    ids.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        quint32 id = 0;
        in >> id;
        ids.push_back(id);
    }
    in.endTag(VECTOR_TAG);
}

void IdListTransformData::writeIds(OutStream &out) const
{
    out.beginTag(VECTOR_TAG, true);
    // The count is written as quint32 because readIds takes it in that width. Unassigned entries
    // are written as well, since their positions matter to the scene lookup.
    out << quint32(ids.size());
    for (quint32 id : ids)
        out << id;
    out.endTag(VECTOR_TAG);
}

bool IdListTransformData::listReferencesAny(const bitvector &set) const
{
    return std::any_of(ids.begin(), ids.end(), [&](quint32 id) { return hits(set, id); });
}

// Closes the gap: 4, 7, 9 without 7 becomes 4, 9, and later ids move up.
void IdListTransformData::removeListReferences(const bitvector &set)
{
    ids.erase(std::remove_if(ids.begin(), ids.end(), [&](quint32 id) { return hits(set, id); }), ids.end());
}

// Keeps the length: 4, 7, 9 without 7 becomes 4, none, 9. The replaced entry no longer counts as a
// reference, because hits ignores the marker.
void IdListTransformData::unassignListReferences(const bitvector &set)
{
    std::replace_if(ids.begin(), ids.end(), [&](quint32 id) { return hits(set, id); }, TRANSFORM_NONE);
}

template <class Derived, quint32 Code> void AdvanceTransformDefinition<Derived, Code>::read(InStream &in)
{
    readIds(in);
    in >> content >> mode;
}

// The id list is stored whatever the content value is, so a list survives saving even while
// another content is selected.
template <class Derived, quint32 Code> void AdvanceTransformDefinition<Derived, Code>::write(OutStream &out) const
{
    writeIds(out);
    out << content << mode;
}

// The template bodies are visible only in this file, so other files link against these
// instantiations. The class and code must match the base named in the header; a new variant or a
// changed code needs its line here, or linking fails.
template class AdvanceTransformDefinition<SceneAdvanceTransformDefinition, 552>;
template class AdvanceTransformDefinition<TagAdvanceTransformDefinition, 551>;

template <class Derived, quint32 Code> void EqualityTransformDefinition<Derived, Code>::read(InStream &in)
{
    in >> id;
}

template <class Derived, quint32 Code> void EqualityTransformDefinition<Derived, Code>::write(OutStream &out) const
{
    out << id;
}

// The parameter ids is the set of deleted objects, while id is the definition's own field.
template <class Derived, quint32 Code>
bool EqualityTransformDefinition<Derived, Code>::referencesAny(const bitvector &ids) const
{
    return hits(ids, id);
}

template <class Derived, quint32 Code>
void EqualityTransformDefinition<Derived, Code>::removeReferences(const bitvector &ids)
{
    // The definition itself stays and merely loses its id; a second call with the same set finds
    // nothing.
    if (hits(ids, id))
        id = TRANSFORM_NONE;
}

template class EqualityTransformDefinition<SceneEqualityTransformDefinition, 526>;
template class EqualityTransformDefinition<TagEqualityTransformDefinition, 528>;

template <class Derived, quint32 Code> void PairTransformDefinition<Derived, Code>::read(InStream &in)
{
    in >> offId >> onId;
}

template <class Derived, quint32 Code> void PairTransformDefinition<Derived, Code>::write(OutStream &out) const
{
    out << offId << onId;
}

template <class Derived, quint32 Code>
bool PairTransformDefinition<Derived, Code>::referencesAny(const bitvector &ids) const
{
    return hits(ids, offId) || hits(ids, onId);
}

template <class Derived, quint32 Code> void PairTransformDefinition<Derived, Code>::removeReferences(const bitvector &ids)
{
    // The two ids are tested separately, as one deletion can hit both. With off 3 and on 5,
    // deleting 5 leaves off at 3 and on unassigned.
    if (hits(ids, offId))
        offId = TRANSFORM_NONE;
    if (hits(ids, onId))
        onId = TRANSFORM_NONE;
}

template class PairTransformDefinition<ScenePairTransformDefinition, 527>;
template class PairTransformDefinition<TagPairTransformDefinition, 529>;

void SceneNumberTransformDefinition::read(InStream &in)
{
    in >> minimum >> maximum;
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "the scene numbers of a transform");
    numbers.clear();
    for (quint32 i = 0; i < count; ++i) {
        quint32 scene = 0;
        qint32 number = 0;
        in >> scene >> number;
        // If a scene occurs twice in the stream, the later number wins.
        numbers[scene] = number;
    }
    in.endTag(MAP_TAG);
}

void SceneNumberTransformDefinition::write(OutStream &out) const
{
    out << minimum << maximum;
    out.beginTag(MAP_TAG, true);
    out << quint32(numbers.size());
    // The map iterates in ascending scene order, so equal contents give the same output whatever
    // the order of entry was.
    for (const auto &entry : numbers)
        out << entry.first << entry.second;
    out.endTag(MAP_TAG);
}

bool SceneNumberTransformDefinition::referencesAny(const bitvector &ids) const
{
    return mapReferencesAny(numbers, ids);
}

void SceneNumberTransformDefinition::removeReferences(const bitvector &ids)
{
    removeMapReferences(numbers, ids);
}

void SceneNumberTransformDefinition::setRange(qint32 newMinimum, qint32 newMaximum)
{
    // A reversed range is ignored and leaves everything as it was. Equal limits are accepted and
    // allow a single number.
    if (newMaximum < newMinimum || (newMinimum == minimum && newMaximum == maximum))
        return;
    minimum = newMinimum;
    maximum = newMaximum;
    // The loop compares with the limits just stored, so they have to be set before it. With
    // numbers 2 and 9, narrowing 1..10 to 1..5 erases the scene that had 9, and widening the range
    // later does not bring it back.
    for (auto it = numbers.begin(); it != numbers.end();)
        it = (it->second < minimum || it->second > maximum) ? numbers.erase(it) : std::next(it);
}

// A number outside the range is dropped silently, and the scene keeps the number it had. Several
// scenes may share one number.
void SceneNumberTransformDefinition::setNumber(quint32 scene, qint32 number)
{
    if (number < minimum || number > maximum)
        return;
    numbers[scene] = number;
}

// An empty result means the scene has no number, which is different from a stored 0.
std::optional<qint32> SceneNumberTransformDefinition::numberOf(quint32 scene) const
{
    const auto it = numbers.find(scene);
    return it == numbers.end() ? std::nullopt : std::optional<qint32>(it->second);
}

void TagFractionTransformDefinition::read(InStream &in)
{
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "the tag levels of a transform");
    // As with the scene numbers, reading replaces the former contents.
    levels.clear();
    for (quint32 i = 0; i < count; ++i) {
        quint32 tag = 0;
        double level = 0;
        in >> tag >> level;
        levels[tag] = level;
    }
    in.endTag(MAP_TAG);
}

void TagFractionTransformDefinition::write(OutStream &out) const
{
    out.beginTag(MAP_TAG, true);
    out << quint32(levels.size());
    for (const auto &entry : levels)
        out << entry.first << entry.second;
    out.endTag(MAP_TAG);
}

bool TagFractionTransformDefinition::referencesAny(const bitvector &ids) const
{
    return mapReferencesAny(levels, ids);
}

void TagFractionTransformDefinition::removeReferences(const bitvector &ids)
{
    // The whole entry goes, so levelOf then returns nothing for a deleted tag.
    removeMapReferences(levels, ids);
}

// Uses find because indexing the map would insert a missing tag; a stored level of 0.0 stays
// distinct from no level.
std::optional<double> TagFractionTransformDefinition::levelOf(quint32 tag) const
{
    const auto it = levels.find(tag);
    return it == levels.end() ? std::nullopt : std::optional<double>(it->second);
}
