/*
 * Keeps a table of editable values, keyed by element and then by function, and uses it to carry
 * stored looks over to changed fixture models. The build step lays out the elements and functions
 * from the latest fixtures, loadLook fills them from a look's sorted entries, and writeLook turns
 * the set ones back into entries. The remap function at the end runs load, write and clear for one
 * static scene after another on a single table, so the layout is built once and the values must be
 * cleared in between. Conversion compares the committed model with the latest one at the same
 * element index.
 */
#include "lx_engine/editor/editor.h"
#include "lx_engine/editor/look_remap.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/typed_access.h"

#include <stdexcept>

namespace {

// The value of daliColourKind that admits a fixture to the table; fixtures with another value are
// left out by build and have their entries cleared by loadLook.
constexpr quint8 TABLE_NO_DALI = 255;

// Answers null for a missing model or an index outside its elements, so an elementIndex of -1
// needs no test by the caller. The pointer leads into the model, which must stay held while it is
// used.
const FixtureModelElement *tableDefinition(const Archive::ObjectPtr<FixtureModel> &model, int index)
{
    return model && index >= 0 && index < model->elements.size() ? &model->elements[index] : nullptr;
}

// Moves a value of intensity or colour from the old definition's range k to
// the same place in the new one; values without a counterpart stay.
void tableConvertByRange(ParamEdit &edit, const Parameter *before, const Parameter *after)
{
    if (!before || !after || !edit.isSet())
        return;
    // The range is looked up in the old definition and its number reused in the new one. A value
    // halfway through old range 1 lands halfway through new range 1, even if that range now starts
    // elsewhere. With only one range left in the new definition, k = 1 fails the next test and the
    // value stays.
    const int k = findRangeIndex(before->ranges, edit.value, false);
    if (k < 0 || k >= after->ranges.size())
        return;
    edit.value = after->ranges[k].valueAt(before->ranges[k].fractionOf(edit.value));
}

// Looks up without inserting; null means that the element or the function is not defined in that
// model.
const Parameter *tableParameter(const FixtureModelElement *definition, quint32 functionId)
{
    if (!definition)
        return nullptr;
    const auto it = definition->parameters.constFind(functionId);
    return it == definition->parameters.constEnd() ? nullptr : &*it;
}

} // namespace

void ElementEditTable::build(quint32 dbId)
{
    elements.clear();
    for (Archive::ObjectIterator<Fixture> it(Archive::latestObjects(Fixture::ARRAY_ID, dbId)); it.next();) {
        const Fixture &fixture = *it.current();
        if (fixture.daliColourKind() != TABLE_NO_DALI)
            continue;
        const auto model = Archive::getLatestObject<FixtureModel>(Archive::ObjectId(fixture.fixtureModelId()), dbId);
        if (!model)
            continue;
        // Element ids and model elements are parallel: ids[i] is described by model->elements[i].
        // A fixture with fewer elements than its model is accepted; one with more throws, leaving
        // the table filled up to that point.
        const QVector<quint32> &ids = fixture.elementIds();
        for (int i = 0; i < ids.size(); ++i) {
            if (i >= model->elements.size())
                throw std::out_of_range("invalid vector subscript");
            ElementEdit &edit = elements[ids[i]];
            const FixtureModelElement &definition = model->elements[i];
            // The model's functions become empty edits. This set of keys decides what loadLook can
            // take in, because entries for other functions are passed over.
            for (auto f = definition.parameters.constBegin(); f != definition.parameters.constEnd(); ++f)
                edit.params.emplace(f.key(), ParamEdit());
        }
    }
}

// A merge of two sequences with one cursor that never moves back. It relies on the table and lkels
// both ascending by element and, within an element, by function or channel; an entry out of order
// would be skipped.
void ElementEditTable::loadLook(const QVector<Lkel> &lkels, bool convert, quint32 dbId)
{
    const int end = lkels.size();
    int cursor = elements.empty() ? end : 0;
    // Matches no ordinary fixture id, so the first element found fetches its fixture and models.
    // Following elements of the same fixture reuse them.
    quint32 lastFixture = 0xFFFFFFFF;
    Archive::ObjectPtr<Fixture> newFixture;
    Archive::ObjectPtr<FixtureModel> newModel;
    Archive::ObjectPtr<FixtureModel> oldModel;
    for (auto &entry : elements) {
        const quint32 elementId = entry.first;
        ElementEdit &edit = entry.second;
        edit.untouched = true;
        const auto element = Archive::getLatestObject<FixtureElement>(elementId, dbId);
        if (element && element->fixtureId() != lastFixture) {
            lastFixture = element->fixtureId();
            newFixture = Archive::getLatestObject<Fixture>(Archive::ObjectId(lastFixture), dbId);
            newModel = newFixture ? Archive::getLatestObject<FixtureModel>(
                                        Archive::ObjectId(newFixture->fixtureModelId()), dbId)
                                  : Archive::ObjectPtr<FixtureModel>();
            // getObject reads the committed state where getLatestObject above reads the edited
            // one; the pair gives the definitions before and after the change.
            const auto oldFixture = Archive::getObject<Fixture>(Archive::ObjectId(lastFixture), dbId);
            oldModel = oldFixture
                           ? Archive::getObject<FixtureModel>(Archive::ObjectId(oldFixture->fixtureModelId()), dbId)
                           : Archive::ObjectPtr<FixtureModel>();
        }
        // Elements the table does not hold (deleted ones, DALI fixtures')
        // are passed over, so that they cannot stop the elements after them.
        while (cursor < end && lkels[cursor].fixelId() < elementId)
            ++cursor;
        const bool dali = !element || !newFixture || newFixture->daliColourKind() != TABLE_NO_DALI;
        if (cursor >= end || dali || lkels[cursor].fixelId() != elementId) {
            // Clearing removes values left from an earlier load. The cursor stays put: if it rests
            // on this element's entries, the skip loop of the next element passes them.
            for (auto &param : edit.params)
                param.second.clear();
            continue;
        }
        // The index comes from the latest fixture and is applied to both models, so the
        // definitions are compared by position.
        const int index = newFixture->elementIndex(elementId);
        const FixtureModelElement *before = tableDefinition(oldModel, index);
        const FixtureModelElement *after = tableDefinition(newModel, index);
        for (auto &param : edit.params) {
            const quint32 functionId = param.first;
            // With functions 0, 1, 4 and channels 1, 2, 4, function 0 is cleared because channel 1
            // is already beyond it, function 1 takes channel 1, and function 4 skips channel 2
            // before taking channel 4.
            while (cursor < end && lkels[cursor].fixelId() == elementId && lkels[cursor].channel() < functionId)
                ++cursor;
            if (cursor >= end || lkels[cursor].fixelId() != elementId || lkels[cursor].channel() > functionId) {
                param.second.clear();
                continue;
            }
            param.second.fromLkel(lkels[cursor]);
            ++cursor;
            if (convert) {
                const Parameter *oldParameter = tableParameter(before, functionId);
                const Parameter *newParameter = tableParameter(after, functionId);
                // Functions 0 to 3 are rescaled and keep their value when a definition is missing.
                // For the others a number has meaning only under an identical definition, so a
                // missing or different one drops the value.
                if (functionId <= 3) {
                    tableConvertByRange(param.second, oldParameter, newParameter);
                } else if (!oldParameter || !newParameter || *oldParameter != *newParameter) {
                    param.second.clear();
                    // Leaves before the element is marked as touched, so an element that loses all
                    // its values this way is skipped by writeLook.
                    continue;
                }
            }
            ++count;
            edit.untouched = false;
        }
        while (cursor < end && lkels[cursor].fixelId() == elementId)
            ++cursor;
    }
}

void ElementEditTable::writeLook(Look &look) const
{
    // Clears the whole look, so the caller has to put back whatever it wants to keep besides the
    // elements.
    look.clear();
    look.elements().reserve(int(count));
    Lkel lkel;
    for (const auto &element : elements) {
        if (element.second.untouched)
            continue;
        for (const auto &param : element.second.params) {
            // Released functions do not carry the Set bit and are therefore not written.
            if (!(param.second.state & ParamEdit::Set))
                continue;
            param.second.toLkel(lkel, element.first, param.first);
            look.appendElement(lkel);
        }
    }
}

// Keeps the elements and functions laid out by build, so the table can take the next look. The
// untouched flags wait for loadLook to set them again.
void ElementEditTable::clearValues()
{
    for (auto &element : elements)
        for (auto &param : element.second.params)
            param.second.clear();
}

std::map<Archive::ObjectId, Look> remapStaticSceneLooks(std::vector<Archive::ObjectId> *rebuild, quint32 dbId)
{
    std::map<Archive::ObjectId, Look> previous;
    ElementEditTable table;
    table.build(dbId);
    for (auto scenes = Archive::editObjects<StaticScene>(dbId); scenes.next();) {
        const Archive::ObjectPtr<StaticScene> &scene = scenes.current();
        const Look &old = scene->look;
        Look copy = old;
        // Loading finishes before writeLook clears the copy, which is why the same look can be
        // both source and target.
        table.loadLook(copy.elements(), true, dbId);
        table.writeLook(copy);
        table.clearValues();
        copy.setFadeTime(old.fadeTime());
        // The skew fields and the DALI levels belong to fixtures the change
        // does not touch: they stay as stored.
        copy.setSkew(old.skewType(), old.skewDirection(), old.skewGroupCount(), old.skewGroupSize());
        for (const auto &levels : old.daliElements()) {
            DaliEl kept = levels.second;
            copy.setDaliElement(levels.first, kept);
        }
        const Archive::ObjectId id = scene->objectId();
        auto editable = Archive::editObject<StaticScene>(id, dbId);
        if (!editable)
            continue;
        // The previous look is copied out before the assignment below, since `old` refers into the
        // scene object and might otherwise show the new values. A scene that cannot be edited
        // appears in neither result.
        previous.emplace(id, old);
        editable->look = copy;
        if (rebuild)
            rebuild->push_back(id);
    }
    return previous;
}
