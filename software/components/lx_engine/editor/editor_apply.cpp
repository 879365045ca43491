/*
 * Turns edits of the current selection into look elements for DMX and stored levels for DALI,
 * keeping the edit tables and the pending look in step. DMX changes gather in an LkelChangeSet,
 * which then replaces the pending look's DMX elements, while DALI levels go straight into the
 * pending look and survive that replacement. Each public edit ends its normal path with commit(),
 * so the tables and the pending look must be updated before it. The int results are change bits:
 * 0x2 marks newly set or released values, 0x4 rebuilt paired ranges, and 0x1 effect defaults, a
 * direct-colour value or a selection only partly covered. Fractions run from 0 to 65536, and -1
 * means leave alone.
 */
#include "lx_engine/editor/editor.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_engine/programming/fixture_element_resolver.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/function.h"

#include "hardware/dali/dali_helpers.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/debug.h"

#include <algorithm>

namespace {

constexpr Archive::ArrayId APPLY_FUNCTION_ARRAY = 1;
constexpr quint8 APPLY_NO_DALI = 255;

// The result is a bit mask, one bit per group, so a function can belong to several groups. An
// object that is absent or not a Function gives 0, which matches no group.
qint32 applyGroupMask(quint32 functionId)
{
    const auto object = Archive::getObject(APPLY_FUNCTION_ARRAY, functionId, 0);
    const auto *function = dynamic_cast<const Function *>(object.get());
    return function ? function->categories() : 0;
}

// Both tests are needed: the state bit can be set while the kind is still 0, as happens when only
// defaults have been filled in.
bool applyHasEffect(const ParamEdit &edit)
{
    return (edit.state & ParamEdit::EffectValid) && edit.effectKind != 0;
}

// Copies timing and shape only. Value, layer and effectKind stay as they are in the target, so the
// caller still has to choose the kind.
void applyCopyEffect(ParamEdit &to, const ParamEdit &from)
{
    to.depth = from.depth;
    to.cycle = from.cycle;
    to.offset = from.offset;
    to.length = from.length;
    to.spreadMode = from.spreadMode;
    to.direction = from.direction;
    to.flagA = from.flagA;
    to.flagB = from.flagB;
}

// Fills the effect fields of a parameter that has no effect yet, preferring those of a related
// function so that functions edited together run in step. Functions 8 and 9 form one such pair,
// and 1 to 3 form a ring. The effectKind is not touched here.
void applyEffectDefaults(ParamEdit &edit, const ElementEdit &element, quint32 functionId, const ParamRange *matched)
{
    // Gives the related function's edit only when it has a running effect; otherwise null, so that
    // idle fields are not copied.
    auto partner = [&](quint32 f) -> const ParamEdit * {
        const auto it = element.params.find(f);
        return it != element.params.end() && applyHasEffect(it->second) ? &it->second : nullptr;
    };
    auto defaults = [&](qint32 depth, quint32 cycle) {
        edit.depth = depth;
        edit.cycle = cycle;
        edit.offset = 0;
        edit.length = cycle;
        edit.spreadMode = 0;
        edit.direction = 0;
        edit.flagA = false;
        edit.flagB = false;
    };
    if (functionId == 8 || functionId == 9) {
        if (const ParamEdit *from = partner(functionId == 8 ? 9 : 8))
            applyCopyEffect(edit, *from);
        else
            defaults(8192, 800);
        return;
    }
    if (functionId >= 1 && functionId <= 3) {
        // Steps round the ring 1, 2, 3. For function 2, first is 2 % 3 + 1 = 3 and second is 3 % 3
        // + 1 = 1. When all three are applied in one call, function 1 is handled first, and 2 and
        // 3 can then copy from it.
        const quint32 first = functionId % 3 + 1;
        const quint32 second = first % 3 + 1;
        if (const ParamEdit *from = partner(first)) {
            applyCopyEffect(edit, *from);
        } else if (const ParamEdit *other = partner(second)) {
            applyCopyEffect(edit, *other);
        } else {
            defaults(32768, 200);
            // Applies only when no partner was found; a copied effect keeps the partner's flagA
            // instead. A null range leaves the flag false.
            edit.flagA = matched && matched->isInverted();
        }
        return;
    }
    defaults(32768, 200);
}

// Derives offset, length and direction from the cycle, the spread mode and the element's place
// among count elements. It has to run again whenever the cycle or the mode changes, because the
// stored results do not follow by themselves.
void applySpread(ParamEdit &edit, quint32 position, quint32 count)
{
    // An element without a playback order, or an empty selection, must not
    // divide by zero or overflow; the table is unsigned throughout.
    const quint64 n = count ? count : 1;
    // The product is formed in 64 bits before dividing. With cycle 800, position 1 and count 4 the
    // offset is 200; modes 2 and 4 also shorten the length to 800 / 4 = 200.
    const quint64 spread = quint64(position) * edit.cycle / n;
    switch (edit.spreadMode) {
    case 1:
        edit.offset = quint32(spread);
        edit.length = edit.cycle;
        edit.direction = 0;
        break;
    case 2:
        edit.offset = quint32(spread);
        edit.length = quint32(edit.cycle / n);
        edit.direction = 0;
        break;
    case 3:
        edit.offset = 0;
        edit.length = edit.cycle;
        edit.direction = 1;
        break;
    case 4:
        edit.offset = quint32(spread);
        edit.length = quint32(edit.cycle / n);
        edit.direction = 1;
        break;
    default:
        edit.offset = 0;
        edit.length = edit.cycle;
        edit.direction = 0;
        break;
    }
}

// Functions whose selected range decides which ranges their paired function offers; applyParamSets
// rebuilds the paired ranges when one of these moves to another range.
bool applyIsModeFunction(quint32 f)
{
    return f == 10 || f == 12 || f == 14 || f == 18;
}

// For these functions a range name that matches nothing on an element is not reported as an
// inconsistency, because their ranges depend on the mode function's value.
bool applyIsPairedFunction(qint32 f)
{
    return f == 11 || f == 13 || f == 15 || f == 19;
}

} // namespace

// A later element for the same fixture element and function replaces the earlier one. Callers rely
// on this when they first write a whole element and then overwrite a single function.
void LkelChangeSet::insert(const Lkel &lkel)
{
    // Edits walk the elements in order, so most elements go at the end.
    const Order less;
    if (m_set.empty() || less(*m_set.rbegin(), lkel)) {
        m_set.emplace_hint(m_set.end(), lkel);
        return;
    }
    // std::set keeps the old entry when an equivalent key is inserted, so the old one is erased
    // first. The iterator that erase returns is the right hint for the new entry.
    auto it = m_set.lower_bound(lkel);
    if (it != m_set.end() && !less(lkel, *it))
        it = m_set.erase(it);
    m_set.emplace_hint(it, lkel);
}

void LkelChangeSet::writeToLook(Look &look) const
{
    // Taken by value before clear(), so the DALI levels that applyDaliLevels has already put in
    // the look can be restored afterwards. Earlier DMX elements are not kept: the look ends up
    // with just this set.
    const std::map<quint32, DaliEl> dali = look.daliElements();
    look.clear();
    look.setFadeTime(0);
    look.elements().reserve(int(m_set.size()));
    for (const Lkel &lkel : m_set)
        look.appendElement(lkel);
    for (const auto &levels : dali) {
        DaliEl copy = levels.second;
        look.setDaliElement(levels.first, copy);
    }
}

// Applies intensity, colour and colour temperature to the DMX elements through the function cache,
// and to the DALI elements through a level set shared by the whole DALI selection. The range
// indices in values refer to the cached ranges of functions 0 to 4.
int Editor::applyIcmyValues(const IcmyValues &values, bool colour, bool colourTemperature)
{
    // Comes first because it can release functions and change the cached ranges that are looked up
    // below. It makes its own commit, and its change bits are not part of this method's result.
    leaveDirectColour();
    int result = 0;
    LkelChangeSet changes;
    // Answers null for an uncached function or an index outside its ranges, including -1. The
    // pointer goes into the cache, so it is good only until the ranges are next rebuilt.
    auto rangeAt = [this](quint32 f, qint32 index) -> const EditableParamRange * {
        const FunctionCacheEntry *entry = findCacheEntry(f);
        if (!entry || index < 0 || size_t(index) >= entry->ranges.size())
            return nullptr;
        return &entry->ranges[size_t(index)];
    };
    if (!m_functionCache.empty()) {
        if (values[0].rangeIndex != -1)
            if (const EditableParamRange *range = rangeAt(0, values[0].rangeIndex))
                result |= applyParamSets(changes, ParamTriple{0, values[0], range});
        // Looked up after the intensity call, which may have altered the cache. Cyan, magenta and
        // yellow go in as one call or not at all: one unknown range drops the DMX colour change.
        if (colour) {
            const EditableParamRange *c = rangeAt(1, values[1].rangeIndex);
            const EditableParamRange *m = rangeAt(2, values[2].rangeIndex);
            const EditableParamRange *y = rangeAt(3, values[3].rangeIndex);
            if (c && m && y)
                result |= applyParamSets(changes, ParamTriple{1, values[1], c}, ParamTriple{2, values[2], m},
                                         ParamTriple{3, values[3], y});
        }
        if (colourTemperature) {
            const FunctionCacheEntry *entry = findCacheEntry(4);
            // Skipped when the cache entry is known to be DALI only; an entry shared by both kinds
            // has no common value and still passes. With an unknown range index the range is null,
            // and applyParamSets then uses the whole DMX selection.
            if (entry && !(entry->dali.hasValue() && entry->dali.value()))
                result |= applyParamSets(changes, ParamTriple{4, values[4], rangeAt(4, values[4].rangeIndex)});
        }
    }
    if (m_daliSelection.any()) {
        DaliEl levels;
        // 255 tells applyDaliLevels to keep the stored option.
        levels.option = 255;
        if (values[0].fraction != -1)
            levels.setLevel(0, fractionToDaliLevel(quint32(values[0].fraction)));
        // A partial colour is not sent: if one of the three fractions is -1, none of the three
        // levels is set.
        if (colour && values[1].fraction != -1 && values[2].fraction != -1 && values[3].fraction != -1)
            for (quint8 f = 1; f <= 3; ++f)
                levels.setLevel(f, fractionToDaliLevel(quint32(values[f].fraction)));
        if (colourTemperature && values[4].fraction != -1)
            levels.setLevel(4, fractionToDaliLevel(quint32(values[4].fraction)));
        FixtureElementResolver resolver;
        // convert is false here, so the elements are left with colourChannels off and no white or
        // amber split is made.
        for (auto bit = m_daliSelection.find_first(); bit != bitvector::npos; bit = m_daliSelection.find_next(bit))
            result |= applyDaliLevels(quint32(bit), levels, changes, resolver, false);
    }
    if (!changes.empty()) {
        changes.writeToLook(m_pendingLook);
        setTarget(0);
    }
    // Runs even with no DMX changes, because DALI levels may have been written to the pending look
    // above.
    commit();
    return result;
}

// Applies up to three functions together to the elements of the first triple's range, or to the
// whole DMX selection when that range is null. Results go into changes and the edit table; the
// caller writes the look and commits, so several calls can share one set.
int Editor::applyParamSets(LkelChangeSet &changes, const ParamTriple &first, const ParamTriple &second,
                           const ParamTriple &third)
{
    // The ranges are copied: rebuilding a paired function's ranges below may
    // move the cache entries they live in.
    struct Wanted
    {
        qint32 functionId;
        ParamSet params;
        bool hasRange;
        EditableParamRange range;
    };
    Wanted wanted[3];
    const ParamTriple *given[3] = {&first, &second, &third};
    int used = 0;
    for (const ParamTriple *t : given) {
        // The first negative functionId ends the list, which is how the defaulted second and third
        // arguments are left out.
        if (t->functionId < 0)
            break;
        wanted[used] = Wanted{t->functionId, t->params, t->range != nullptr,
                              t->range ? *t->range : EditableParamRange()};
        ++used;
    }
    if (used == 0)
        return 0;

    int result = 0;
    // Counts the whole DMX selection, not just the elements of the range, so spread offsets are
    // spaced over everything selected.
    const quint32 count = quint32(m_dmxSelection.count());
    std::bitset<ELEMENT_BITS> elementSet;
    if (wanted[0].hasRange) {
        elementSet = wanted[0].range.elements;
    } else {
        for (auto bit = m_dmxSelection.find_first(); bit != bitvector::npos; bit = m_dmxSelection.find_next(bit))
            elementSet.set(bit);
    }
    // Remembers the masks for this call, so that the archive is asked once per function rather
    // than for each element and parameter.
    std::map<quint32, qint32> groupMasks;
    auto groupMask = [&](quint32 f) {
        const auto it = groupMasks.find(f);
        if (it != groupMasks.end())
            return it->second;
        return groupMasks[f] = applyGroupMask(f);
    };
    qint32 primaryMask = groupMask(quint32(wanted[0].functionId));
    // With a single colour, intensity stands in for the colour: mask 4 is the bit of group 2, so
    // an intensity edit brings in unset functions of that group. releaseGroup adds function 0 to
    // group 2 under the same condition.
    if (wanted[0].functionId == 0 && m_singleColour)
        primaryMask = 4;

    FixtureElementResolver resolver;
    try {
        for (size_t e = 0; e < elementSet.size(); ++e) {
            if (!elementSet.test(e))
                continue;
            const quint32 elementId = quint32(e);
            // Elements to be edited must already have an entry in the table; it is not created
            // here. A missing one is reported and ends the call with 0.
            const auto editIt = m_edits.elements.find(elementId);
            if (editIt == m_edits.elements.end()) {
                Tarnix::reportError("editor error - edited fixture is not in dmx cache", __LINE__, __FILE__);
                return 0;
            }
            ElementEdit &edit = editIt->second;
            if (!resolver.setElement(elementId))
                continue;
            const FixtureModelElement &definition = *resolver.elementDefinition();
            const FixtureElement &element = *resolver.element();
            const Parameter *defs[3] = {nullptr, nullptr, nullptr};
            bool complete = true;
            for (int i = 0; i < used; ++i) {
                const auto it = definition.parameters.constFind(quint32(wanted[i].functionId));
                if (it == definition.parameters.constEnd())
                    complete = false;
                else
                    defs[i] = &*it;
            }
            // An element lacking one of the given functions is left out entirely, so it does not
            // receive part of a colour. Past this point the defs pointers in use are non-null.
            if (!complete)
                continue;

            // Matching: every function applied together may use a wrapping
            // range; each is placed inside its wrapped span the same way.
            const ParamRange *matched[3] = {nullptr, nullptr, nullptr};
            // A per-element copy, because a wrapped range yields a different fraction on each
            // fixture definition, while the wanted state must stay intact for the next element.
            ParamSet placed[3];
            for (int i = 0; i < used; ++i)
                placed[i] = wanted[i].params;
            if (wanted[0].hasRange) {
                for (int i = 0; i < used; ++i) {
                    const Wanted &w = wanted[i];
                    if (!w.hasRange)
                        continue;
                    const ParamRangeList &ranges = defs[i]->ranges;
                    const quint32 f = quint32(w.functionId);
                    // Ranges are matched by name, since an index in the cache need not equal the
                    // index in this element's definition. The first range with the name wins.
                    for (int r = 0; r < ranges.size(); ++r) {
                        QString name;
                        if (i == 2) {
                            name = element.customLabel(f, quint32(r));
                            if (name.isEmpty())
                                name = ranges[r].name;
                        } else {
                            name = editorOptionName(element, *defs[i], f, r);
                        }
                        if (name != w.range.name)
                            continue;
                        matched[i] = &ranges[r];
                        // A wrapped band starts in the definition's last range and continues in
                        // the matched one. Take width 20, a matched range 0-10 and a last range
                        // 245-255. Fraction 16384 gives position 5, below 20 - 10, so it lands in
                        // the last range at 5 * 65536 / 10 = 32768. Fraction 49152 gives position
                        // 15 and lands in the matched range at (10 + 15 - 20) * 65536 / 10 =
                        // 32768.
                        if ((w.range.flags & EditableParamRange::EDIT_WRAP) && w.params.fraction >= 0) {
                            const qint64 width = w.range.width;
                            const qint64 position = (width * w.params.fraction + 0x7FFF) / 65536;
                            const qint64 diff = qint64(ranges[r].high) - ranges[r].low;
                            if (position < width - diff) {
                                const ParamRange &last = ranges.last();
                                matched[i] = &last;
                                // At least 1, so a last range of a single value does not divide by
                                // zero.
                                const qint64 span = std::max<qint64>(1, qint64(last.high) - last.low);
                                placed[i].fraction = qint32(std::clamp<qint64>(position * 65536 / span, 0, 65536));
                            } else if (diff > 0) {
                                placed[i].fraction =
                                    qint32(std::clamp<qint64>((diff + position - width) * 65536 / diff, 0, 65536));
                            } else {
                                placed[i].fraction = 0;
                            }
                        }
                        break;
                    }
                }
                bool all = true;
                for (int i = 0; i < used; ++i)
                    all = all && (matched[i] || !wanted[i].hasRange);
                // A mismatch is only reported; the element is still edited, with a null range for
                // the unmatched function.
                if (!all && !applyIsPairedFunction(wanted[0].functionId))
                    Tarnix::reportError("editor error - inconsistency when matching param ranges", __LINE__,
                                        __FILE__);
            }

            auto write = [&](quint32 f, ParamEdit &param) {
                Lkel lkel;
                param.toLkel(lkel, elementId, f);
                changes.insert(lkel);
                // Tested before the state is rewritten, so the table's count rises only when a
                // parameter becomes set, not when it is changed again.
                if (!param.isSet())
                    ++m_edits.count;
                // Keeps just the effect bit from the old state, which also clears an earlier
                // Released mark.
                param.state = quint16(ParamEdit::Set | (param.state & ParamEdit::EffectValid));
                edit.untouched = false;
            };

            // Walks in ascending function id. This order lets a later function copy the effect of
            // an earlier one, and brings a mode function before a partner with a higher id.
            for (auto &entry : edit.params) {
                const quint32 j = entry.first;
                ParamEdit &param = entry.second;
                int which = -1;
                for (int i = 0; i < used; ++i)
                    if (quint32(wanted[i].functionId) == j)
                        which = i;
                const auto jDefinition = definition.parameters.constFind(j);
                if (which < 0) {
                    if (jDefinition == definition.parameters.constEnd())
                        continue;
                    // Only groups 0 to 2 bring in their other functions. Unset functions sharing
                    // such a group get their default, so the group is held as a whole: a mask of 4
                    // takes in a function with mask 0x84. Values already set are left alone.
                    if ((primaryMask & 7) && !param.isSet() && (groupMask(j) & primaryMask)) {
                        param.value = jDefinition->defaultValue;
                        result |= 0x2;
                        write(j, param);
                    } else if (edit.directColour && param.isSet()) {
                        write(j, param);
                    }
                    continue;
                }
                const Parameter &d = *defs[which];
                const ParamRange *m = matched[which];
                const ParamSet &p = placed[which];
                // An unset parameter may still hold leftovers from before a release, so it starts
                // again from the definition's default with no effect.
                if (!param.isSet()) {
                    param.value = d.defaultValue;
                    param.layer = 0;
                    param.effectKind = 0;
                    param.depth = 0;
                    result |= 0x2;
                }
                // An effect field wanted on a parameter without an effect needs sensible
                // neighbours, so all effect fields get defaults first. The wanted fields overwrite
                // them below, provided an effect kind is in force.
                if (param.effectKind == 0 &&
                    (p.effectKind != -1 || p.depth != -1 || p.cycle != -1 || p.spreadMode != -1 || p.flag != -1)) {
                    applyEffectDefaults(param, edit, j, m);
                    param.state |= ParamEdit::EffectValid;
                    result |= 0x1;
                }
                if (p.fraction != -1) {
                    // Compares the range of the old value with the new one, so it must run before
                    // param.value is assigned. Moving within the same range leaves the partner
                    // untouched.
                    if (applyIsModeFunction(j) && m && findRange(d.ranges, param.value) != m) {
                        const quint32 paired = quint32(pairedFunction(j));
                        // The element leaves the partner's old ranges before it joins new ones.
                        // The mode bits 0x1C select a single range named after the mode; otherwise
                        // the partner offers its own defined ranges.
                        removeElementFromRanges(elementId, paired);
                        const auto pairedDefinition = definition.parameters.constFind(paired);
                        if (pairedDefinition != definition.parameters.constEnd()) {
                            if (m->mode & 0x1C)
                                addPairedRange(elementId, paired, m->name);
                            else
                                addParamRanges(elementId, paired, *pairedDefinition);
                            const auto pairedEdit = edit.params.find(paired);
                            if (pairedEdit != edit.params.end()) {
                                ParamEdit &pe = pairedEdit->second;
                                // The partner's value may lie outside its ranges. It is then moved
                                // to the low end of the nearest one and written as a change of its
                                // own; a value already inside is kept.
                                const int nearest = findRangeIndex(pairedDefinition->ranges, pe.value, true);
                                if (nearest >= 0) {
                                    const ParamRange &r = pairedDefinition->ranges[nearest];
                                    if (pe.value < r.low || pe.value > r.high) {
                                        pe.value = r.low;
                                        write(paired, pe);
                                    }
                                }
                            }
                            result |= 0x4;
                        }
                    }
                    // Without a matched range the fraction scales to 8 bits: 65536 gives 255 and
                    // 32768 gives 127.
                    param.value = m ? m->valueAt(quint32(p.fraction)) : quint16((quint32(p.fraction) * 255u) >> 16);
                }
                if (p.layer != -1)
                    param.layer = p.layer;
                bool effectDone = false;
                // Kind 0 ends the effect, and the remaining effect fields of the request are then
                // ignored. A positive kind starts or switches it, and -1 keeps the current one.
                if (p.effectKind == 0) {
                    param.effectKind = 0;
                    param.depth = 0;
                    effectDone = true;
                } else if (p.effectKind > 0) {
                    param.effectKind = quint32(p.effectKind);
                }
                if (!effectDone && param.effectKind != 0) {
                    if (p.depth != -1)
                        param.depth = p.depth;
                    if (p.cycle != -1) {
                        param.cycle = quint32(p.cycle);
                        if (p.spreadMode != -1)
                            param.spreadMode = quint16(p.spreadMode);
                        // A new cycle needs the spread worked out again even when the mode stays
                        // the same, since offset and length are parts of the cycle. Without an
                        // order callback the position is 0.
                        applySpread(param, m_elementOrder ? m_elementOrder(elementId) : 0, count);
                    } else if (p.spreadMode != -1) {
                        param.spreadMode = quint16(p.spreadMode);
                        applySpread(param, m_elementOrder ? m_elementOrder(elementId) : 0, count);
                    }
                    if (p.flag != -1)
                        param.flagB = p.flag == 1;
                }
                write(j, param);
            }
        }
    } catch (const Archive::archive_exception &) {
    }
    // Tells the caller that some selected DMX elements were outside the range's element set, so
    // the selection no longer shares one state.
    for (auto bit = m_dmxSelection.find_first(); bit != bitvector::npos; bit = m_dmxSelection.find_next(bit))
        if (!elementSet.test(bit)) {
            result |= 0x1;
            break;
        }
    return result;
}

// Sets one function on the selected elements listed for a model in m_directColourElements,
// switching them to direct-colour editing on the first call. DMX selection is tested before DALI,
// so an element in both is treated as DMX.
int Editor::setDirectColourValue(quint32 modelId, quint32 functionId, quint32 fraction)
{
    int result = 0;
    LkelChangeSet changes;
    const auto elements = m_directColourElements.find(modelId);
    FixtureElementResolver resolver;
    if (elements != m_directColourElements.end()) {
        try {
            for (quint32 elementId : elements->second) {
                // The selection is tested by index, so ids beyond the supported element range are
                // passed over first.
                if (elementId >= quint32(ELEMENT_BITS))
                    continue;
                if (m_dmxSelection.test(elementId)) {
                    const auto editIt = m_edits.elements.find(elementId);
                    if (editIt == m_edits.elements.end()) {
                        Tarnix::reportError("editor error - selected fixture element is not in dmx cache", __LINE__,
                                            __FILE__);
                        return 0;
                    }
                    ElementEdit &edit = editIt->second;
                    if (!resolver.setElement(elementId))
                        continue;
                    const FixtureModelElement &definition = *resolver.elementDefinition();
                    if (edit.directColour) {
                        Lkel lkel;
                        // Already in direct colour: the set parameters are sent again, because
                        // writing the change set replaces the DMX part of the pending look and
                        // would otherwise drop them.
                        for (const auto &param : edit.params)
                            if (param.second.isSet()) {
                                param.second.toLkel(lkel, elementId, param.first);
                                changes.insert(lkel);
                            }
                    } else {
                        // On first entry the element takes over its current output, so that
                        // changing one function does not make the others jump.
                        seedFromEngine(changes, edit, elementId, definition);
                        edit.directColour = true;
                        result |= 0x2;
                    }
                    const auto param = edit.params.find(functionId);
                    if (param == edit.params.end())
                        continue;
                    const ParamRange *range = definition.defaultRange(functionId);
                    param->second.value = range ? range->valueAt(fraction) : quint16((quint64(fraction) * 255u) >> 16);
                    Lkel lkel;
                    param->second.toLkel(lkel, elementId, functionId);
                    // Replaces the entry that the step above may have put in for the same
                    // function.
                    changes.insert(lkel);
                    if (!param->second.isSet())
                        ++m_edits.count;
                    param->second.state = quint16(ParamEdit::Set | (param->second.state & ParamEdit::EffectValid));
                    edit.untouched = false;
                    result |= 0x1;
                } else if (m_daliSelection.test(elementId)) {
                    DaliEl levels;
                    levels.option = 255;
                    levels.setLevel(quint8(functionId), fractionToDaliLevel(fraction));
                    // convert is true, so stored levels are first turned into separate colour
                    // channels, including white and amber where the fixture has them.
                    result |= applyDaliLevels(elementId, levels, changes, resolver, true);
                }
            }
        } catch (const Archive::archive_exception &) {
        }
    }
    if (!changes.empty()) {
        changes.writeToLook(m_pendingLook);
        setTarget(int(functionId));
    }
    commit();
    return result;
}

// Fills an element's parameters from the live playback state and marks them set. Virtual functions
// other than intensity are released, and a virtual intensity is folded into the real channels,
// which keeps the brightness when it goes to full.
void Editor::seedFromEngine(LkelChangeSet &changes, ElementEdit &edit, quint32 elementId,
                            const FixtureModelElement &definition)
{
    // -1 means no virtual intensity was found. Function 0 sorts first in the map, so the fraction
    // is known before the other channels are scaled.
    qint64 intensity = -1;
    for (auto &entry : edit.params) {
        const quint32 a = entry.first;
        ParamEdit &q = entry.second;
        const auto p = definition.parameters.constFind(a);
        if (p == definition.parameters.constEnd())
            continue;
        const bool wasSet = q.isSet();
        if (p->isVirtual && a != 0) {
            if (wasSet) {
                q.state = ParamEdit::Released;
                Lkel lkel;
                ParamEdit::releaseLkel(lkel, elementId, a);
                changes.insert(lkel);
            }
            continue;
        }
        if (p->isVirtual) {
            if (const ParamRange *range = findRange(p->ranges, q.value))
                intensity = range->fractionOf(q.value);
            // Intensity goes to full at the width of its type, because its effect is multiplied
            // into the channels below; leaving it dimmed would count it twice.
            q.value = (p->type == Parameter::Ltp16 || p->type == Parameter::Htp16) ? 0xFFFF : 255;
        } else {
            PlaybackAPI::liveParamState(elementId, a, q);
            const FunctionCacheEntry *cache = findCacheEntry(a);
            // Group 7 functions take these fixed layer and effect fields instead of whatever the
            // live state supplied.
            if (cache && cache->group == 7) {
                q.layer = 0;
                q.effectKind = 5;
                q.depth = 65536;
                q.cycle = 0;
                q.flagC = true;
            }
            // Rounded scaling: a live value of 200 at intensity 32768 becomes (200 * 32768 +
            // 0x8000) / 65536 = 100.
            if (definition.hasVirtualIntensity() && intensity >= 0)
                q.value = quint16((quint64(q.value) * quint64(intensity) + 0x8000) / 65536);
        }
        Lkel lkel;
        q.toLkel(lkel, elementId, a);
        changes.insert(lkel);
        if (!wasSet)
            ++m_edits.count;
        q.state = quint16(ParamEdit::Set | (q.state & ParamEdit::EffectValid));
        edit.untouched = false;
    }
}

// Merges levels into the element's stored DALI edit and puts the merged copy in the pending look.
// The change set is unused, as DALI data does not travel as look elements here. Returns 2 when the
// edit had to be created.
int Editor::applyDaliLevels(quint32 elementId, const DaliEl &levels, LkelChangeSet &, FixtureElementResolver &resolver,
                            bool convert)
{
    int result = 0;
    auto it = m_daliEdits.find(elementId);
    if (it == m_daliEdits.end()) {
        DaliEl created;
        // A new edit takes its option from the editor's fade time, with a negative time counted as
        // 0.
        created.option = daliFadeTimeCode(m_fadeTime < 0 ? 0u : quint32(m_fadeTime));
        created.colourChannels = false;
        it = m_daliEdits.emplace(elementId, created).first;
        result = 2;
    }
    DaliEl &stored = it->second;
    if (levels.option != 255)
        stored.option = levels.option;
    // With no levels given, the call ends before the pending look or the colour mode is touched.
    if (levels.levels.isEmpty())
        return result;
    // Only the move into channel mode converts. An element that cannot be resolved skips the
    // split, but the given levels are still merged below.
    if (!stored.colourChannels && convert) {
        bool resolved = false;
        try {
            resolved = resolver.setElement(elementId);
        } catch (const Archive::archive_exception &) {
        }
        if (resolved) {
            const FixtureModelElement &definition = *resolver.elementDefinition();
            const bool hasWhite = definition.hasFunction(6);
            const bool hasAmber = definition.hasFunction(5);
            // Needed only while a white or amber channel of the fixture has no stored level;
            // values already there are not recomputed.
            if ((hasWhite && !stored.hasChannel(6)) || (hasAmber && !stored.hasChannel(5))) {
                bool givenColour = false;
                for (quint8 f : {1, 2, 3, 5, 6})
                    givenColour = givenColour || levels.hasChannel(f);
                // Counts as white when only a plain level is stored, or when nothing is stored and
                // the new levels carry intensity without colour. The split then starts from full
                // red, green and blue.
                const bool whiteLight =
                    stored.isPlainLevel() || (stored.levels.isEmpty() && levels.hasChannel(0) && !givenColour);
                int red = 255, green = 255, blue = 255;
                if (!whiteLight) {
                    // Functions 1 to 3 are stored as cyan, magenta and yellow, so the complement
                    // gives red, green and blue: a cyan level of 55 is red 200. The put calls
                    // below turn the remainder back.
                    red = 255 - stored.level(1);
                    green = 255 - stored.level(2);
                    blue = 255 - stored.level(3);
                }
                int white = 0, amber = 0;
                daliColourSplit(red, green, blue, white, amber, hasWhite);
                // The parameter map is sorted, so a first key of 0 means that the fixture has
                // intensity. Its level is then stored explicitly beside the colour channels.
                if (!definition.parameters.isEmpty() && definition.parameters.firstKey() == 0)
                    stored.setLevel(0, stored.level(0));
                auto put = [&](quint8 f, int level) {
                    if (definition.hasFunction(f))
                        stored.setLevel(f, quint8(std::clamp(level, 0, 255)));
                };
                put(1, 255 - red);
                put(2, 255 - green);
                put(3, 255 - blue);
                put(6, white);
                put(5, amber);
            }
        }
    }
    stored.colourChannels = convert;
    // Merged after the conversion, so a level given by the caller wins over one derived from the
    // split.
    for (auto level = levels.levels.constBegin(); level != levels.levels.constEnd(); ++level)
        stored.setLevel(level.key(), level.value());
    DaliEl copy = stored;
    m_pendingLook.setDaliElement(elementId, copy);
    return result;
}

// Gives the listed functions of the selection back: DMX parameters are marked Released and a
// release element is sent for each. The change set is written even when empty, which clears the
// pending look's DMX elements.
int Editor::releaseFunctions(const std::vector<quint32> &functions)
{
    int result = 0x2;
    LkelChangeSet changes;
    FixtureElementResolver resolver;
    try {
        for (auto bit = m_dmxSelection.find_first(); bit != bitvector::npos; bit = m_dmxSelection.find_next(bit)) {
            const quint32 elementId = quint32(bit);
            const auto editIt = m_edits.elements.find(elementId);
            if (editIt == m_edits.elements.end()) {
                Tarnix::reportError("editor error - selected fixture is not in dmx cache", __LINE__, __FILE__);
                return result;
            }
            ElementEdit &edit = editIt->second;
            if (!resolver.setElement(elementId))
                continue;
            const FixtureModelElement &definition = *resolver.elementDefinition();
            for (quint32 f : functions) {
                if (!definition.hasFunction(f))
                    continue;
                const auto param = edit.params.find(f);
                if (param == edit.params.end()) {
                    Tarnix::reportError("editor error - edited fixture does not have function in cache", __LINE__,
                                        __FILE__);
                    return result;
                }
                // Functions that are not set have nothing to give back and send no release.
                if (!param->second.isSet())
                    continue;
                // Must come before the state changes, while the old value is still the one in
                // force; -1 stands for no new value.
                result |= updatePairedRanges(*resolver.element(), definition, f, qint32(param->second.value), -1);
                param->second.state = ParamEdit::Released;
                // Releasing a function with bit 7 or a higher group bit ends the element's
                // direct-colour mode.
                if (quint32(applyGroupMask(f)) >> 7)
                    edit.directColour = false;
                Lkel lkel;
                ParamEdit::releaseLkel(lkel, elementId, f);
                changes.insert(lkel);
            }
            // Worked out afresh from what is still set, so an element whose last parameter was
            // released counts as untouched again.
            edit.untouched = std::none_of(edit.params.begin(), edit.params.end(),
                                          [](const auto &p) { return p.second.isSet(); });
        }
    } catch (const Archive::archive_exception &) {
    }
    for (auto bit = m_daliSelection.find_first(); bit != bitvector::npos; bit = m_daliSelection.find_next(bit)) {
        const auto levels = m_daliEdits.find(quint32(bit));
        if (levels == m_daliEdits.end())
            continue;
        for (quint32 f : functions)
            if (f < 256 && levels->second.hasChannel(quint8(f))) {
                Lkel lkel;
                ParamEdit::releaseLkel(lkel, quint32(bit), f);
                changes.insert(lkel);
            }
        m_daliEdits.erase(levels);
    }
    changes.writeToLook(m_pendingLook);
    noteEdit();
    commit();
    return result;
}

// Collects the functions whose categories meet the group's bits and releases them. Group 2 also
// covers group 7, giving mask 0x84, and group 8 covers both, giving 0x184. A group outside 0 to 31
// has no bits and matches no function.
int Editor::releaseGroup(int group)
{
    quint32 bits = group >= 0 && group < 32 ? 1u << group : 0;
    if (group == 2)
        bits |= 1u << 7;
    if (group == 8)
        bits |= (1u << 2) | (1u << 7);
    std::vector<quint32> functions;
    try {
        for (auto it = Archive::objects(APPLY_FUNCTION_ARRAY, 0); it.next();) {
            const auto *function = dynamic_cast<const Function *>(it.current().get());
            if (function && (quint32(function->categories()) & bits))
                functions.push_back(it.current()->objectId());
        }
    } catch (const Archive::archive_exception &) {
    }
    // Intensity is released along with the colour in these cases, and the search keeps it from
    // being listed twice.
    if (group == 8 || (group == 2 && m_singleColour))
        if (std::find(functions.begin(), functions.end(), 0u) == functions.end())
            functions.push_back(0);
    return releaseFunctions(functions);
}

// Ends direct-colour editing for the selection and releases group 7 if some element was in that
// mode. The flags are cleared before the release, and with no such element nothing is released or
// committed.
void Editor::leaveDirectColour()
{
    bool any = false;
    for (auto bit = m_dmxSelection.find_first(); bit != bitvector::npos; bit = m_dmxSelection.find_next(bit)) {
        const auto edit = m_edits.elements.find(quint32(bit));
        if (edit != m_edits.elements.end() && edit->second.directColour) {
            edit->second.directColour = false;
            any = true;
        }
    }
    for (auto bit = m_daliSelection.find_first(); bit != bitvector::npos; bit = m_daliSelection.find_next(bit)) {
        const auto levels = m_daliEdits.find(quint32(bit));
        if (levels != m_daliEdits.end() && levels->second.colourChannels) {
            levels->second.colourChannels = false;
            any = true;
        }
    }
    if (any)
        releaseGroup(7);
}
