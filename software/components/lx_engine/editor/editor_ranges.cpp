/*
 * Keeps track of which functions and value ranges can be edited for the selected fixture elements,
 * and summarises their edited, live and DALI values. rebuildSelection comes first: it splits the
 * selection into m_dmxSelection and m_daliSelection and fills m_functionCache, a list sorted by
 * function id whose entries hold named ranges with the elements that offer them. The add, remove
 * and update methods then adjust that cache element by element, and the queries and collectors
 * read it together with m_edits and m_daliEdits. Values travel as fractions where 65536 is full
 * scale, so ranges of different widths can be compared. A position in an entry's range list
 * doubles as ParamSet::rangeIndex, so changing that list invalidates indexes obtained earlier.
 */
#include "lx_engine/editor/editor.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_engine/programming/fixture_element_resolver.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/function.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/selection/selection_manager.h"
#include "tarnix_core/util/debug.h"

#include <algorithm>

namespace {

constexpr Archive::ArrayId LIVEEDIT_FUNCTION_ARRAY = 1;
constexpr Archive::ArrayId LIVEEDIT_ELEMENT_ARRAY = 3;
// daliColourKind() of a fixture that is not on DALI. With any other kind, rebuildSelection moves
// the fixture's elements to m_daliSelection and cacheEntryFor hands out no range entry for them.
constexpr quint8 LIVEEDIT_NO_DALI = 255;
constexpr quint8 LIVEEDIT_DALI_BROADCAST = 3;

// Index of the lowest set bit, or -1 for an empty mask: 0x0C gives 2. The cast to unsigned lets
// bit 31 of a negative mask be tested like the others.
int liveeditLowestBit(qint32 mask)
{
    for (int bit = 0; bit < 32; ++bit)
        if (quint32(mask) & (1u << bit))
            return bit;
    return -1;
}

// Translates the model's flag bits one by one, because ParamRange and EditableParamRange number
// their flags separately. Wrap has no counterpart here; addParamRangesFor handles it when it
// merges ranges.
quint32 liveeditRangeFlags(const ParamRange &range)
{
    quint32 flags = 0;
    if (range.flags & ParamRange::Proportional)
        flags |= EditableParamRange::FROM_PROPORTIONAL;
    if (range.flags & ParamRange::Centre)
        flags |= EditableParamRange::FROM_CENTRE;
    if (range.flags & ParamRange::SingleValue)
        flags |= EditableParamRange::SINGLE_VALUE;
    if (range.flags & ParamRange::HiddenMarker)
        flags |= EditableParamRange::FROM_HIDDEN;
    return flags;
}

// True if any of bits 2 to 4 of the mode is set. In a range like that, the paired function is
// edited as one full-width range named after the mode range instead of through its own ranges.
bool liveeditPairedRangeMode(const ParamRange &range)
{
    return range.mode & 0x1C;
}

bool liveeditSingleColour(const FixtureModelElement &definition)
{
    // The emptiness test has to come first, since firstKey() needs a non-empty map. Keys are
    // sorted, so a first key of 0 means that function 0 is present.
    return !definition.parameters.isEmpty() && definition.parameters.firstKey() == 0 && definition.intensityFlag();
}

bool liveeditCapable(const Fixture &fixture, const FixtureModelElement &definition)
{
    return fixture.daliColourKind() == LIVEEDIT_DALI_BROADCAST ||
           definition.hasFlag(FixtureModelElement::HueTableElement);
}

// Lowest element id in the set, or -1 if it is empty. currentParamSet uses that element as the
// reference for a range's name.
int liveeditFirstElement(const std::bitset<2000> &elements)
{
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements.test(i))
            return int(i);
    return -1;
}

// Calls f with each set bit in ascending order. The vector is read again between calls, so f
// should not change it.
template <class F> void liveeditForEachBit(const bitvector &bits, F f)
{
    for (auto bit = bits.find_first(); bit != bitvector::npos; bit = bits.find_next(bit))
        f(quint32(bit));
}

// Scales a DALI level to a fraction, rounding down: 255 gives 65536 and 128 gives 32896.
// fractionToDaliLevel rounds to nearest and so brings 32896 back to 128.
quint32 liveeditLevelFraction(quint8 level)
{
    return quint32(level) * 65536u / 255u;
}

} // namespace

bool ParamSet::operator==(const ParamSet &o) const
{
    if (effectKind != o.effectKind || rangeIndex != o.rangeIndex || fraction != o.fraction || layer != o.layer)
        return false;
    // Without an effect the remaining fields carry no meaning. currentParamSet leaves flag, cycle
    // and spreadMode untouched in that case, so comparing them would make equal settings look
    // different.
    if (effectKind == 0)
        return true;
    return flag == o.flag && cycle == o.cycle && depth == o.depth && spreadMode == o.spreadMode;
}

quint8 fractionToDaliLevel(quint32 fraction)
{
    // Adding 32768, half of the divisor, rounds to the nearest level: 32768 gives 128 and 65536
    // gives 255. The 64-bit product keeps large fractions from overflowing before the division. A
    // fraction above 65536 would not fit the 8-bit result.
    return quint8((quint64(fraction) * 255u + 32768u) / 65536u);
}

// Binary search, valid only while m_functionCache stays sorted by functionId; cacheEntryFor keeps
// it so by inserting at the position lower_bound returns. Gives null for a function that no
// selected element has brought in.
const FunctionCacheEntry *Editor::findCacheEntry(quint32 functionId) const
{
    const auto it = std::lower_bound(m_functionCache.begin(), m_functionCache.end(), functionId,
                                     [](const FunctionCacheEntry &e, quint32 id) { return e.functionId < id; });
    return it != m_functionCache.end() && it->functionId == functionId ? &*it : nullptr;
}

FunctionCacheEntry *Editor::findCacheEntry(quint32 functionId)
{
    // The const overload does the search. Casting the constness away again is legitimate because
    // this overload runs on a non-const Editor.
    return const_cast<FunctionCacheEntry *>(static_cast<const Editor *>(this)->findCacheEntry(functionId));
}

// Reads the selection from scratch and rebuilds the caches derived from it. The edits themselves,
// m_edits and m_daliEdits, are not changed, but m_edits is consulted because a mode already set
// decides which ranges its paired function offers.
void Editor::rebuildSelection()
{
    m_functionCache.clear();
    m_directColourFunctions.clear();
    m_directColourElements.clear();
    m_daliSelection.reset();
    m_singleColour = false;
    m_dmxSelection = m_selection ? m_selection->selection(LIVEEDIT_ELEMENT_ARRAY) : bitvector(ELEMENT_BITS);
    // Element ids index this vector directly, so it is brought to the full length whatever length
    // the selection manager delivers.
    m_dmxSelection.resize(ELEMENT_BITS, false);
    // The loop walks a copy because it clears the bits of DALI elements in m_dmxSelection as it
    // goes.
    const bitvector selected = m_dmxSelection;
    FixtureElementResolver resolver;
    int loads = resolver.fixtureLoads();
    Archive::ObjectPtr<FixtureModel> model;
    try {
        for (auto bit = selected.find_first(); bit != bitvector::npos; bit = selected.find_next(bit)) {
            const quint32 elementId = quint32(bit);
            if (!resolver.setElement(elementId))
                continue;
            const Fixture &fixture = *resolver.fixture();
            const FixtureModelElement &definition = *resolver.elementDefinition();
            // A changed load count means that the resolver has moved on to another fixture. Only
            // then is the model fetched again, which saves a lookup per element when several
            // elements of one fixture follow each other. The single-colour test also runs only
            // here, on the element that caused the load, and once set the flag stays for the rest
            // of the rebuild.
            if (resolver.fixtureLoads() != loads) {
                loads = resolver.fixtureLoads();
                model = Archive::getObject<FixtureModel>(Archive::ObjectId(fixture.fixtureModelId()), 0);
                if (liveeditSingleColour(definition))
                    m_singleColour = true;
            }
            // Every element of a DALI fixture is edited through its levels,
            // not only the first one met.
            if (fixture.daliColourKind() != LIVEEDIT_NO_DALI) {
                // Clearing one bit and setting the other keeps the two selections disjoint, so the
                // collectors, which walk or test both, meet an element once.
                m_dmxSelection.reset(bit);
                m_daliSelection.set(bit);
            }
            const bool capable = liveeditCapable(fixture, definition);
            if (capable)
                m_directColourElements[fixture.fixtureModelId()].insert(elementId);
            for (auto f = definition.parameters.constBegin(); f != definition.parameters.constEnd(); ++f) {
                const quint32 functionId = f.key();
                // Functions 1 to 3 are left out when flag 0x0004 is set without 0x1000. For
                // example, flags 0x0004 skip them while 0x1004 keeps them.
                if (functionId >= 1 && functionId <= 3 && (definition.flags & 0x1004) == 0x0004)
                    continue;
                if (functionId >= 23 && functionId <= 27)
                    continue;
                // These functions take their meaning from a mode function, their partner in
                // pairedFunction. If the mode has been set to a value whose range passes
                // liveeditPairedRangeMode, the function gets one range named after that mode
                // range. Otherwise it falls through and is listed with its own ranges below.
                if (functionId == 11 || functionId == 13 || functionId == 15 || functionId == 19) {
                    const auto edit = m_edits.elements.find(elementId);
                    if (edit == m_edits.elements.end())
                        return;
                    const quint32 mode = quint32(pairedFunction(functionId));
                    const auto modeEdit = edit->second.params.find(mode);
                    const auto modeDefinition = definition.parameters.constFind(mode);
                    if (modeEdit != edit->second.params.end() && modeEdit->second.isSet() &&
                        modeDefinition != definition.parameters.constEnd()) {
                        const ParamRange *range = findRange(modeDefinition->ranges, modeEdit->second.value);
                        if (range && liveeditPairedRangeMode(*range)) {
                            addPairedRange(elementId, functionId, range->name);
                            continue;
                        }
                    }
                }
                // m_directColourFunctions is keyed by fixture model, as is m_directColourElements,
                // and the collectors join the two on that key. Virtual functions are kept out. The
                // others need a hue table in the model, a fixture of the broadcast kind or, for
                // function 0, a single-colour selection.
                if (capable && !f->isVirtual &&
                    ((model && model->hasHueTable(functionId)) ||
                     fixture.daliColourKind() == LIVEEDIT_DALI_BROADCAST || (m_singleColour && functionId == 0)))
                    m_directColourFunctions[fixture.fixtureModelId()].insert(functionId);
                addParamRangesFor(*resolver.element(), fixture.daliColourKind() != LIVEEDIT_NO_DALI, functionId, *f);
            }
        }
    } catch (const Archive::archive_exception &) {
        // No project database: the selection stays as far as it was read.
    }
}

// An element without labels takes the name from its model definition, with an empty string for an
// index out of range. A labelled element resolves the name itself, so two elements of the same
// model can end up in differently named ranges.
QString editorOptionName(const FixtureElement &element, const Parameter &definition, quint32 functionId, int index)
{
    if (element.labels().isEmpty())
        return index >= 0 && index < definition.ranges.size() ? definition.ranges[index].name : QString();
    return element.getOptionName(functionId, quint32(index));
}

FunctionCacheEntry *Editor::functionCacheEntry(const FixtureElement &element, quint32 functionId)
{
    const auto fixture = Archive::getObject<Fixture>(Archive::ObjectId(element.fixtureId()), 0);
    // An element whose fixture cannot be loaded is treated as not being on DALI.
    return cacheEntryFor(functionId, fixture && fixture->daliColourKind() != LIVEEDIT_NO_DALI);
}

// Finds or creates the entry for a function and records whether the asking element is on DALI.
// DALI elements get null although the entry exists: they are edited through levels and need no
// ranges, yet editableComponents must know that they have the function. Callers use the pointer at
// once and do not keep it.
FunctionCacheEntry *Editor::cacheEntryFor(quint32 functionId, bool dali)
{
    auto it = std::lower_bound(m_functionCache.begin(), m_functionCache.end(), functionId,
                               [](const FunctionCacheEntry &e, quint32 id) { return e.functionId < id; });
    if (it == m_functionCache.end() || it->functionId != functionId) {
        FunctionCacheEntry entry;
        entry.functionId = functionId;
        const auto object = Archive::getObject(LIVEEDIT_FUNCTION_ARRAY, functionId, 0);
        // The cast yields null for a missing object as well as for one of another type. The entry
        // then keeps its default group.
        if (const auto *function = dynamic_cast<const Function *>(object.get()))
            entry.group = liveeditLowestBit(function->categories());
        // Inserting at the lower_bound position preserves the order that both lookups and the
        // early exit in editableComponents depend on.
        it = m_functionCache.insert(it, std::move(entry));
    }
    it->dali.add(dali);
    return dali ? nullptr : &*it;
}

// Variant for callers that hold only an element id: loads the element and its fixture, then hands
// over to addParamRangesFor. The result is true only if a new named range appeared; false covers
// both a failure and a merge into existing ranges.
bool Editor::addParamRanges(quint32 elementId, quint32 functionId, const Parameter &definition)
{
    if (elementId >= quint32(ELEMENT_BITS))
        return false;
    const auto element = Archive::getObject<FixtureElement>(elementId, 0);
    if (!element)
        return false;
    const auto fixture = Archive::getObject<Fixture>(Archive::ObjectId(element->fixtureId()), 0);
    return addParamRangesFor(*element, fixture && fixture->daliColourKind() != LIVEEDIT_NO_DALI, functionId,
                             definition);
}

// Merges the element's ranges into the function's entry by name, so equally named ranges of
// different fixtures become one editable range. That range remembers every contributing element
// and takes the largest width met.
bool Editor::addParamRangesFor(const FixtureElement &element, bool dali, quint32 functionId,
                               const Parameter &definition)
{
    const quint32 elementId = element.objectId();
    if (elementId >= quint32(ELEMENT_BITS))
        return false;
    FunctionCacheEntry *entry = cacheEntryFor(functionId, dali);
    if (!entry)
        return false;
    bool created = false;
    for (int i = 0; i < definition.ranges.size(); ++i) {
        const ParamRange &model = definition.ranges[i];
        const QString name = editorOptionName(element, definition, functionId, i);
        auto range = std::find_if(entry->ranges.begin(), entry->ranges.end(),
                                  [&](const EditableParamRange &r) { return r.name == name; });
        if (range == entry->ranges.end()) {
            EditableParamRange added;
            added.name = name;
            added.flags = liveeditRangeFlags(model);
            entry->ranges.push_back(std::move(added));
            range = entry->ranges.end() - 1;
            created = true;
        } else if (model.flags & ParamRange::Wrap) {
            // A wrapping range continues past 255 into the definition's first range, so its width
            // is counted across that boundary. With a first range of 0-31 and a wrapping one of
            // 224-255 the width is 31 - 224 + 256 = 63. This is set before the span test, whose 31
            // then leaves it alone.
            range->flags |= EditableParamRange::EDIT_WRAP | EditableParamRange::FROM_CENTRE;
            range->width = qint32(definition.ranges.first().high) - qint32(model.low) + 256;
        }
        const qint32 span = qint32(model.high) - qint32(model.low);
        // The width only grows here. If 10 is stored and another fixture offers 0-30, it becomes
        // 30, and the range can no longer count as a single value.
        if (range->width < span) {
            range->width = span;
            range->flags &= ~quint32(EditableParamRange::SINGLE_VALUE);
        }
        range->elements.set(elementId);
    }
    return created;
}

// Gives the element a single range named after the current mode range, in place of the function's
// own ranges. An existing range of that name is shared and keeps its width. Returns true only if
// the range had to be created.
bool Editor::addPairedRange(quint32 elementId, quint32 functionId, const QString &name)
{
    if (elementId >= quint32(ELEMENT_BITS))
        return false;
    const auto element = Archive::getObject<FixtureElement>(elementId, 0);
    if (!element)
        return false;
    FunctionCacheEntry *entry = functionCacheEntry(*element, functionId);
    if (!entry)
        return false;
    auto range = std::find_if(entry->ranges.begin(), entry->ranges.end(),
                              [&](const EditableParamRange &r) { return r.name == name; });
    bool created = false;
    if (range == entry->ranges.end()) {
        EditableParamRange added;
        added.name = name;
        // The whole 8-bit value is one range here, which matches the division by 255 in the paired
        // branch of currentParamSet.
        added.width = 255;
        entry->ranges.push_back(std::move(added));
        range = entry->ranges.end() - 1;
        created = true;
    }
    range->elements.set(elementId);
    return created;
}

// Takes the element out of all ranges of the function and drops those left without elements. The
// function's entry stays, even with no ranges. Returns true if any range was dropped, in which
// case the later ranges move up and a rangeIndex obtained before may name a different one.
bool Editor::removeElementFromRanges(quint32 elementId, quint32 functionId)
{
    FunctionCacheEntry *entry = findCacheEntry(functionId);
    if (!entry) {
        Tarnix::reportError("Editor unable to remove editable param ranges", __LINE__, __FILE__);
        return false;
    }
    // Guards the bitset, whose reset() throws on a position beyond its size.
    if (elementId < quint32(ELEMENT_BITS))
        for (EditableParamRange &range : entry->ranges)
            range.elements.reset(elementId);
    const auto gone = std::remove_if(entry->ranges.begin(), entry->ranges.end(),
                                     [](const EditableParamRange &r) { return r.elements.none(); });
    const bool dropped = gone != entry->ranges.end();
    entry->ranges.erase(gone, entry->ranges.end());
    return dropped;
}

// Called with a change to a mode function (10, 12, 14 or 18) to switch the ranges offered for its
// partner. Returns 0 if nothing had to change and 4 once the partner's ranges have been touched.
int Editor::updatePairedRanges(const FixtureElement &element, const FixtureModelElement &definition,
                               quint32 functionId, qint32 oldValue, qint32 newValue)
{
    if (functionId != 10 && functionId != 12 && functionId != 14 && functionId != 18)
        return 0;
    const auto parameter = definition.parameters.constFind(functionId);
    if (parameter == definition.parameters.constEnd())
        return 0;
    // A negative value stands for "not set", and the function then sits at its default. Clearing
    // an edit that was already in the default's range therefore counts as no change.
    const quint16 before = oldValue < 0 ? parameter->defaultValue : quint16(oldValue);
    const quint16 after = newValue < 0 ? parameter->defaultValue : quint16(newValue);
    const int oldRange = findRangeIndex(parameter->ranges, before, false);
    const int newRange = findRangeIndex(parameter->ranges, after, false);
    // Only a move to another range matters. A new value within the same range leaves the partner's
    // name and ranges as they are.
    if (oldRange == newRange)
        return 0;
    const quint32 paired = quint32(pairedFunction(functionId));
    // Removal must precede the additions below: it takes the element out of every range of the
    // partner function, so running it afterwards would undo them.
    removeElementFromRanges(element.objectId(), paired);
    const auto pairedDefinition = definition.parameters.constFind(paired);
    if (pairedDefinition == definition.parameters.constEnd())
        return 4;
    if (newRange >= 0 && liveeditPairedRangeMode(parameter->ranges[newRange]))
        addPairedRange(element.objectId(), paired, parameter->ranges[newRange].name);
    else
        addParamRanges(element.objectId(), paired, *pairedDefinition);
    return 4;
}

// Maps a mode function to its dependent function and back, so the mapping works in both
// directions. Callers check the id first, because the -1 of an unpaired function would turn into a
// huge id once cast to unsigned.
int Editor::pairedFunction(quint32 functionId)
{
    switch (functionId) {
    case 10: return 11;
    case 11: return 10;
    case 12: return 13;
    case 13: return 12;
    case 14: return 15;
    case 15: return 14;
    case 18: return 19;
    case 19: return 18;
    default:
        Tarnix::reportError("Trying to match non paired function", __LINE__, __FILE__);
        return -1;
    }
}

// Copies the ranges in cache order, so a position in the list matches the rangeIndex from
// currentParamSet. An unknown function gives an empty list.
void Editor::rangesOfComponent(quint32 functionId, std::vector<ComponentRange> &list) const
{
    list.clear();
    const FunctionCacheEntry *entry = findCacheEntry(functionId);
    if (!entry)
        return;
    for (const EditableParamRange &range : entry->ranges)
        list.push_back(ComponentRange{range.name, range.width, range.flags});
}

// Sets one bit for each function to be offered for the requested groups, where bit n of the mask
// stands for group n. The result stays empty while m_loaded is false.
void Editor::editableComponents(quint32 groups, std::bitset<64> &result) const
{
    result.reset();
    const bool daliRequest = groups & (1u << 8);
    // Bit 8 asks for DALI functions and brings in group 2 as well. This also makes the rule for
    // function 0 below come out true for every DALI request.
    if (daliRequest)
        groups |= 1u << 2;
    if (!m_loaded)
        return;
    for (const FunctionCacheEntry &entry : m_functionCache) {
        // The cache is sorted by id, so all further entries would lie outside the 64-bit result
        // too.
        if (entry.functionId >= 64)
            break;
        // A value that is not common to all elements makes allDali false and anyDali true. A
        // function shared by DALI and other fixtures is thus offered to both kinds of request.
        const bool allDali = entry.dali.hasValue() && entry.dali.value();
        const bool anyDali = !(entry.dali.hasValue() && !entry.dali.value());
        bool selected = entry.group >= 0 && (groups & (1u << entry.group));
        // Function 0 follows its own rule for single-colour selections and DALI requests: group 2
        // always selects it, while a request that includes group 0 does not. With m_singleColour
        // set and the entry in group 0, a mask of 1 leaves it out and a mask of 4 selects it.
        if (entry.functionId == 0 && (m_singleColour || daliRequest))
            selected = (selected && !(groups & 1u)) || (groups & 4u);
        if (selected && (daliRequest ? anyDali : !allDali))
            result.set(entry.functionId);
    }
}

// Expresses an element's edit of one function as a range position in the cache plus a fraction
// within that range. Returns false if the function is unset, released or cannot be matched. The
// layer and effect fields may already have been written by then, but rangeIndex and fraction are
// written only just before returning true.
bool Editor::currentParamSet(const ElementEdit &edit, const FixtureModelElement &definition, quint32 functionId,
                             ParamSet &out) const
{
    const auto param = edit.params.find(functionId);
    if (param == edit.params.end() || !param->second.isSet() || (param->second.state & ParamEdit::Released))
        return false;
    const ParamEdit &value = param->second;
    out.layer = value.layer;
    if (value.effectKind) {
        out.effectKind = qint32(value.effectKind);
        out.depth = value.depth;
        out.cycle = qint32(value.cycle);
        out.spreadMode = value.spreadMode;
        out.flag = value.flagB ? 1 : 0;
    } else {
        out.effectKind = 0;
        out.depth = 0;
    }
    const FunctionCacheEntry *entry = findCacheEntry(functionId);
    if (!entry) {
        Tarnix::reportError("editor error - function being edited is not in current function cache", __LINE__,
                            __FILE__);
        return false;
    }
    const auto parameter = definition.parameters.constFind(functionId);
    if (parameter != definition.parameters.constEnd()) {
        const ParamRangeList &ranges = parameter->ranges;
        const int containing = findRangeIndex(ranges, value.value, false);
        if (containing >= 0) {
            // The value's range is known by its index in the definition, the cache only by name.
            // The first element of each cached range is asked what it calls that index, and the
            // cached range with the same name is the match.
            for (size_t k = 0; k < entry->ranges.size(); ++k) {
                const EditableParamRange &range = entry->ranges[k];
                const int first = liveeditFirstElement(range.elements);
                if (first < 0)
                    continue;
                const auto element = Archive::getObject<FixtureElement>(quint32(first), 0);
                if (!element || element->getOptionName(functionId, quint32(containing)) != range.name)
                    continue;
                out.rangeIndex = qint32(k);
                if (range.flags & EditableParamRange::EDIT_WRAP) {
                    const qint64 firstUpper = ranges.first().high;
                    const qint64 v = value.value;
                    qint64 fraction;
                    // A wrapping range is one scale running from the low end of its upper part,
                    // over 255, into the first range. With 0-31 and 224-255 its length is 63. A
                    // value of 240 gives 16 * 65536 / 63 = 16644, while 10, lying in the first
                    // range, counts as 266 and gives 42 * 65536 / 63 = 43690.
                    if (containing == 0) {
                        const qint64 last = ranges.last().low;
                        fraction = (v - last + 256) * 65536 / std::max<qint64>(1, firstUpper - last + 256);
                    } else {
                        const qint64 low = ranges[containing].low;
                        fraction = (v - low) * 65536 / std::max<qint64>(1, firstUpper - low + 256);
                    }
                    out.fraction = qint32(std::clamp<qint64>(fraction, 0, 65536));
                } else {
                    out.fraction = qint32(ranges[containing].fractionOf(value.value));
                }
                return true;
            }
        }
    }
    // Reached if none of the function's own ranges matched, which is the case after addPairedRange
    // has named its range after the mode. The mode's current value, or its default if unset, leads
    // to that name, and the 8-bit value is scaled directly: 255 gives 65536.
    if (functionId == 11 || functionId == 13 || functionId == 15 || functionId == 19) {
        const quint32 mode = quint32(pairedFunction(functionId));
        const auto modeEdit = edit.params.find(mode);
        const auto modeDefinition = definition.parameters.constFind(mode);
        if (modeEdit != edit.params.end() && modeDefinition != definition.parameters.constEnd()) {
            const quint16 modeValue = modeEdit->second.isSet() ? modeEdit->second.value : modeDefinition->defaultValue;
            if (const ParamRange *modeRange = findRange(modeDefinition->ranges, modeValue)) {
                for (size_t k = 0; k < entry->ranges.size(); ++k) {
                    if (entry->ranges[k].name != modeRange->name)
                        continue;
                    out.rangeIndex = qint32(k);
                    out.fraction = qint32(quint32(value.value) * 65536u / 255u);
                    return true;
                }
            }
        }
    }
    Tarnix::reportError("editor error - unable to match param range with editable functions", __LINE__, __FILE__);
    return false;
}

// Builds one row per selected element, indexed by function id 0 to 4, with the DMX elements first
// and the DALI elements after them. Elements that supply no value add no row. An early return
// leaves the rows gathered so far in the list.
void Editor::collectIcmyValues(std::vector<IcmyValues> &list, bool withIntensity) const
{
    list.clear();
    FixtureElementResolver resolver;
    try {
        for (auto bit = m_dmxSelection.find_first(); bit != bitvector::npos; bit = m_dmxSelection.find_next(bit)) {
            const auto edit = m_edits.elements.find(quint32(bit));
            if (edit == m_edits.elements.end()) {
                Tarnix::reportError("editor error - selected fixture element is not in dmx cache", __LINE__,
                                    __FILE__);
                return;
            }
            if (edit->second.directColour)
                return;
            if (!resolver.setElement(quint32(bit)))
                continue;
            const FixtureModelElement &definition = *resolver.elementDefinition();
            IcmyValues values;
            bool filled = false;
            // The |= form evaluates its right side every time, so each function is read even after
            // an earlier one has succeeded. A short-circuiting || would leave the later slots
            // empty.
            if (withIntensity)
                filled |= currentParamSet(edit->second, definition, 0, values[0]);
            if (definition.flags & 0x1001)
                for (quint32 f = 1; f <= 3; ++f)
                    filled |= currentParamSet(edit->second, definition, f, values[int(f)]);
            if (definition.hasFunction(4))
                filled |= currentParamSet(edit->second, definition, 4, values[4]);
            if (filled)
                list.push_back(values);
        }
        for (auto bit = m_daliSelection.find_first(); bit != bitvector::npos; bit = m_daliSelection.find_next(bit)) {
            const auto levels = m_daliEdits.find(quint32(bit));
            if (levels == m_daliEdits.end() || levels->second.colourChannels)
                return;
            if (!resolver.setElement(quint32(bit)))
                continue;
            const FixtureModelElement &definition = *resolver.elementDefinition();
            IcmyValues values;
            bool filled = false;
            auto fill = [&](quint8 function) {
                // A DALI level has no named ranges, so it counts as range 0 with its position on
                // the 0-255 scale as the fraction.
                values[function].rangeIndex = 0;
                values[function].fraction = qint32(liveeditLevelFraction(levels->second.level(function)));
                filled = true;
            };
            if (withIntensity)
                fill(0);
            if (definition.flags & 0x1001)
                for (quint8 f = 1; f <= 3; ++f)
                    fill(f);
            if (definition.hasFunction(4))
                fill(4);
            if (filled)
                list.push_back(values);
        }
    } catch (const Archive::archive_exception &) {
    }
}

// Gathers the edited fractions per fixture model and function, for the elements and functions that
// rebuildSelection marked for direct colour. The range index is dropped, so values from different
// ranges of a function land in the same place.
void Editor::collectDirectColourEditValues(ModelFunctionValues &table) const
{
    table.clear();
    FixtureElementResolver resolver;
    try {
        for (const auto &model : m_directColourFunctions) {
            const auto elements = m_directColourElements.find(model.first);
            if (elements == m_directColourElements.end())
                continue;
            for (quint32 elementId : elements->second) {
                if (!resolver.setElement(elementId))
                    continue;
                if (elementId < quint32(ELEMENT_BITS) && m_dmxSelection.test(elementId)) {
                    const auto edit = m_edits.elements.find(elementId);
                    if (edit == m_edits.elements.end()) {
                        Tarnix::reportError("editor error - selected fixture element is not in dmx cache", __LINE__,
                                            __FILE__);
                        return;
                    }
                    for (quint32 f : model.second) {
                        ParamSet set;
                        if (currentParamSet(edit->second, *resolver.elementDefinition(), f, set))
                            table[model.first][f].insert(quint32(set.fraction));
                    }
                } else if (elementId < quint32(ELEMENT_BITS) && m_daliSelection.test(elementId)) {
                    const auto levels = m_daliEdits.find(elementId);
                    if (levels == m_daliEdits.end()) {
                        Tarnix::reportError("editor error - selected dali fixture is not in dali cache", __LINE__,
                                            __FILE__);
                        return;
                    }
                    // A channel the element has no level for is skipped rather than entered as 0,
                    // which would look like a real setting.
                    for (quint32 f : model.second)
                        if (levels->second.hasChannel(quint8(f)))
                            table[model.first][f].insert(
                                liveeditLevelFraction(levels->second.levels.value(quint8(f))));
                }
            }
        }
    } catch (const Archive::archive_exception &) {
    }
}

// Counterpart of collectDirectColourEditValues for what is being output: DMX elements report their
// live playback values, DALI elements their stored levels, with white and amber worked out where
// they are not stored.
void Editor::collectDirectColourOutputValues(ModelFunctionValues &table) const
{
    table.clear();
    FixtureElementResolver resolver;
    try {
        for (const auto &model : m_directColourFunctions) {
            const auto elements = m_directColourElements.find(model.first);
            if (elements == m_directColourElements.end())
                continue;
            const auto fixtureModel = Archive::getObject<FixtureModel>(Archive::ObjectId(model.first), 0);
            for (quint32 elementId : elements->second) {
                if (!resolver.setElement(elementId))
                    continue;
                const FixtureModelElement &definition = *resolver.elementDefinition();
                if (resolver.fixture()->daliColourKind() == LIVEEDIT_NO_DALI) {
                    // -1 means that no scaling applies. Only an element with virtual intensity and
                    // an edit for function 0 gets a fraction here.
                    qint64 intensity = -1;
                    if (definition.hasVirtualIntensity()) {
                        const auto edit = m_edits.elements.find(elementId);
                        if (edit != m_edits.elements.end()) {
                            const auto param = edit->second.params.find(0);
                            if (param != edit->second.params.end())
                                if (const ParamRange *range =
                                        findRange(definition.parameters.first().ranges, param->second.value))
                                    intensity = range->fractionOf(param->second.value);
                        }
                    }
                    for (quint32 f : model.second) {
                        const auto parameter = definition.parameters.constFind(f);
                        if (parameter == definition.parameters.constEnd())
                            continue;
                        const auto live = PlaybackAPI::liveParamValue(elementId, f);
                        if (!live.first)
                            continue;
                        const ParamRange *range = findRange(parameter->ranges, live.second);
                        if (!range)
                            continue;
                        quint64 fraction = range->fractionOf(live.second);
                        // Folds the virtual intensity into the colour value, as the fixture has no
                        // dimmer channel of its own. Both factors are fractions of 65536, so the
                        // product is divided once; adding 0x8000 rounds it. Half colour at half
                        // intensity gives 16384.
                        if (intensity >= 0)
                            fraction = (fraction * quint64(intensity) + 0x8000) / 65536;
                        table[model.first][f].insert(quint32(fraction));
                    }
                    continue;
                }
                const auto levels = m_daliEdits.find(elementId);
                if (levels == m_daliEdits.end()) {
                    Tarnix::reportError("editor error - selected dali fixture element is not in dali cache", __LINE__,
                                        __FILE__);
                    return;
                }
                const DaliEl &stored = levels->second;
                const bool needsWhite = model.second.count(6) && !stored.hasChannel(6);
                const bool needsAmber = model.second.count(5) && !stored.hasChannel(5);
                // If white and amber are stored or not asked for, the stored channels can be
                // reported as they are.
                if (!needsWhite && !needsAmber) {
                    for (quint32 f : model.second)
                        if (stored.hasChannel(quint8(f)))
                            table[model.first][f].insert(liveeditLevelFraction(stored.levels.value(quint8(f))));
                    continue;
                }
                // Levels 1 to 3 are the complements of red, green and blue, so they are inverted
                // before the split and inverted back when written. An element with only a plain
                // level counts as full red, green and blue.
                int red = 255, green = 255, blue = 255;
                if (!stored.isPlainLevel()) {
                    red = 255 - stored.level(1);
                    green = 255 - stored.level(2);
                    blue = 255 - stored.level(3);
                }
                int white = 0, amber = 0;
                daliColourSplit(red, green, blue, white, amber, fixtureModel && fixtureModel->hasFunction(6));
                // Writes only the functions that the fixture model has, so nothing is written if
                // the model could not be loaded. The clamp keeps the level within the 8 bits it is
                // cast to.
                auto put = [&](quint32 f, int level) {
                    if (fixtureModel && fixtureModel->hasFunction(f))
                        table[model.first][f].insert(liveeditLevelFraction(quint8(std::clamp(level, 0, 255))));
                };
                put(0, stored.level(0));
                put(1, 255 - red);
                put(2, 255 - green);
                put(3, 255 - blue);
                put(6, white);
                put(5, amber);
            }
        }
    } catch (const Archive::archive_exception &) {
    }
}

// Derives white as the part common to all three colours and amber as the part common to red and
// green. For 255, 200, 100 amber is 200 and white 100; with hasWhite the colours drop to 155, 100,
// 0. Amber is taken before that subtraction and is not itself subtracted. Without hasWhite the
// colours stay unchanged, though white is still returned.
void daliColourSplit(int &red, int &green, int &blue, int &white, int &amber, bool hasWhite)
{
    amber = std::min(red, green);
    white = std::min(red, std::min(green, blue));
    if (hasWhite) {
        red -= white;
        green -= white;
        blue -= white;
    }
}

// Combines the directColour flag of the selected DMX edits with the colourChannels flag of the
// selected DALI edits. Edits of unselected elements are ignored, and a selected element without an
// edit adds nothing.
CommonValue<bool> Editor::commonFunctionFlag() const
{
    CommonValue<bool> state;
    for (const auto &edit : m_edits.elements)
        if (edit.first < quint32(ELEMENT_BITS) && m_dmxSelection.test(edit.first))
            state.add(edit.second.directColour);
    liveeditForEachBit(m_daliSelection, [&](quint32 id) {
        const auto levels = m_daliEdits.find(id);
        if (levels != m_daliEdits.end())
            state.add(levels->second.colourChannels);
    });
    return state;
}

// Tells whether the selected elements agree on being capable of direct colour, judged by the same
// liveeditCapable test that rebuildSelection uses. It goes by fixture and definition alone, not by
// edits, and elements that cannot be resolved are left out.
CommonValue<bool> Editor::directColourState() const
{
    CommonValue<bool> state;
    FixtureElementResolver resolver;
    try {
        const bitvector all = m_dmxSelection | m_daliSelection;
        liveeditForEachBit(all, [&](quint32 id) {
            if (resolver.setElement(id))
                state.add(liveeditCapable(*resolver.fixture(), *resolver.elementDefinition()));
        });
    } catch (const Archive::archive_exception &) {
    }
    return state;
}
