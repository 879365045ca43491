/*
 * Checks fixture definitions at three levels, each stopping at the first failure with a translated
 * message. The levels do not call one another: a caller that wants a full check must validate the
 * parameters, the elements and the model itself. The model level also applies the patch map to the
 * elements, so it is not a pure query.
 */
#include "lx_objects/fixture_model.h"

#include "tarnix_core/util/bitvector.h"

#include <QCoreApplication>

namespace {

// Returns false so that a check can set the message and leave in one statement; on success the
// message keeps its old content.
bool fail(QString &message, const char *text)
{
    message = QCoreApplication::translate("", text);
    return false;
}

} // namespace

bool Parameter::validate(quint32 functionId, QString &message) const
{
    if (type >= 4)
        return fail(message, "Invalid parameter type");
    if (functionId >= 65535)
        return fail(message, "Invalid parameter function");
    if (offset == 65535 && !isVirtual)
        return fail(message, "Invalid patch offset");
    if (ranges.isEmpty())
        return fail(message, "No paramranges specified");
    return true;
}

bool FixtureModelElement::validate(QString &message) const
{
    if (parameters.isEmpty() && constantChannels.isEmpty())
        return fail(message, "No parameters specified");
    if (patchPoints.isEmpty())
        return fail(message, "No patch points specified");
    int footprint = 0;
    for (const PatchPointData &point : patchPoints) {
        if (point.patchGroup == -1 || point.patchGroup == PatchPointData::UNSET_GROUP)
            return fail(message, "Invalid patch point specified");
        if (point.channelCount == 0)
            return fail(message, "Empty patch point specified");
        // Adds up all patch points, since an element's channels may be spread over several groups.
        footprint += point.channelCount;
    }
    if (flags & Dali)
        return true;
    // Constants and duplicates take one channel each, 16-bit parameters two and virtual ones none.
    // One 16-bit, two 8-bit and one constant make 5, which patch points of 3 and 2 channels match.
    int inUse = constantChannels.size() + duplicateChannels.size();
    for (const Parameter &parameter : parameters) {
        if (!parameter.isVirtual)
            inUse += parameter.isSixteenBit() ? 2 : 1;
    }
    if (inUse != footprint)
        return fail(message, "Number of channels in element doesn't match total footprint");
    return true;
}

bool FixtureModel::validate(QString &message)
{
    if (spec.name.isEmpty())
        return fail(message, "No name specified");
    if (spec.modelClass >= 11)
        return fail(message, "Invalid model class");
    if (spec.modelClass == 0)
        return fail(message, "Model class is not set");
    const quint16 manufacturer = spec.key.manufacturerId();
    if (manufacturer == FixtureModelKey::NO_MANUFACTURER)
        return fail(message, "Invalid manufacturer id");
    // A custom model may lack a model or mode id if its uuid identifies it; other manufacturers
    // need both ids.
    if (manufacturer == FixtureModelKey::CUSTOM_MANUFACTURER) {
        if (!spec.key.isLibraryKey() && spec.uuid.isNull())
            return fail(message, "Invalid model key");
    } else if (!spec.key.isLibraryKey()) {
        return fail(message, "ModelId not set");
    }
    if (elements.isEmpty())
        return fail(message, "No elements specified");
    int visible = 0;
    for (const FixtureModelElement &element : elements) {
        if (!(element.flags & FixtureModelElement::Hidden))
            ++visible;
    }
    if (visible != spec.geometry.size())
        return fail(message, "Geometry does not match visible element count");
    if (!patchMap.isEmpty()) {
        if (patchMap.size() != elements.size())
            return fail(message, "Patch Lookup size doesn't match element count");
        bitvector seen(size_t(elements.size()));
        for (const PatchMapEntry &entry : patchMap) {
            // The range test comes first so that seen is not asked about a bit beyond its size.
            // With equal sizes and no repeats, the indices must then cover each element once.
            if (entry.index >= elements.size() || seen.test(entry.index))
                return fail(message, "Patchmap contains duplicate or invalid entries");
            seen.set(entry.index);
        }
        // Runs only after the whole map has passed, so a bad map changes nothing. A failure in the
        // checks further down does not undo these assignments.
        for (int k = 0; k < elements.size(); ++k) {
            // Models that skipped the element check may lack a patch point.
            if (!elements[k].patchPoints.isEmpty())
                elements[k].patchPoints[0].patchGroup = patchMap[k].patchGroup;
        }
        // The list was built from groups that may just have changed.
        m_patchGroups.clear();
    }
    if (spec.elementWidth == 65535 || spec.elementHeight == 65535)
        return fail(message, "Element dimensions not initialised");
    if (spec.modelClass == Fountain && spec.shape == 1)
        return fail(message, "Fountain fixtures must have a square shape");
    if (spec.modelClass != Fountain && spec.modelClass != Led && spec.shape != 1)
        return fail(message, "Only LED and fountain fixtures can have a shape that isn't round");
    return true;
}
