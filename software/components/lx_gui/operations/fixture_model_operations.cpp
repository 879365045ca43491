/*
 * Copies library models into the project with the functions they use, and takes models out of the
 * archive and puts them back. addFixtureModel works on a clone: importModelFunctions finds or
 * creates a project function for each unmapped library index, then the clone's function ids are
 * remapped and the clone is stored. The mapping from library index to project function lives in
 * UsageTracker and is shared by these steps, so the import has to come before the remap. The
 * archive changes belong to the caller's transaction, which is abandoned when function ids run
 * out.
 */
#include "lx_gui/operations/fixture_model_operations.h"

#include "lx_gui/operations/capacity_warning.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/editor/look_remap.h"
#include "lx_objects/function.h"
#include "lx_objects/stream_count.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/bitvector.h"

#include <QMap>

namespace VastelOperations {

namespace {

constexpr Archive::ArrayId modelOpsFunctionArray = 1;
constexpr Archive::ArrayId modelOpsModelArray = 34;
// The capacity texts of functions.
constexpr Archive::ArrayId modelOpsFunctionArrayLabel = 8;

// The project function of that name in the pending view, or -1.
Archive::ObjectId modelOpsFunctionNamed(const QString &name)
{
    // Because the pending view is searched, two library indexes with the same name share one
    // function: the second finds what the first has just added.
    auto cursor = Archive::latestObjects(modelOpsFunctionArray, 0);
    while (cursor.next()) {
        const auto *function = dynamic_cast<const Function *>(cursor.current().get());
        if (function && function->name() == name)
            return function->objectId();
    }
    return Archive::INVALID_OBJECT;
}

void modelOpsSetIndex(QBitArray &bits, quint32 index)
{
    // Indexes at or above the limit are dropped, which also bounds how far the array can grow.
    if (index >= StreamCount::MAX_ENTRIES)
        return;
    if (int(index) >= bits.size()) {
        // Doubling starts from at least 1, since doubling zero would never end. With 64 bits and
        // index 200 the size goes 64, 128, 256.
        int size = qMax(bits.size(), 1);
        while (size <= int(index))
            size *= 2;
        bits.resize(size);
    }
    bits.setBit(int(index));
}

} // namespace

FixtureFunctionTable::~FixtureFunctionTable() = default;

bool confirmFixtureModelCapacity(quint64 n)
{
    return confirmCapacity(modelOpsModelArray, n);
}

bool confirmFunctionCapacity(quint64 n)
{
    // Functions are counted by UsageTracker, not through confirmCapacity as models are. With 3
    // free and 5 wanted the message appears and the answer is false.
    const quint32 free = UsageTracker::freeFunctionCount(0);
    if (free >= n)
        return true;
    showCapacityMessage(modelOpsFunctionArrayLabel, free, n);
    return false;
}

QBitArray &modelFunctionIndexes(QBitArray &out, const FixtureModel &model)
{
    // Whatever the caller's array held is discarded. Indexes used by several elements share one
    // bit.
    out = QBitArray(64);
    for (const FixtureModelElement &element : model.elements) {
        for (auto it = element.parameters.constBegin(); it != element.parameters.constEnd(); ++it)
            modelOpsSetIndex(out, it.key());
    }
    return out;
}

QBitArray &missingModelFunctions(QBitArray &out, const FixtureModel &model)
{
    modelFunctionIndexes(out, model);
    // Mappings beyond the array are skipped, as the model does not use them and clearBit needs a
    // valid index. A model using 3 and 70 gives 128 bits; if 3 is mapped, only bit 70 stays set.
    for (const auto &mapped : UsageTracker::functionByLibraryIndex(0)) {
        if (mapped.first >= 0 && mapped.first < out.size())
            out.clearBit(mapped.first);
    }
    return out;
}

bool importModelFunctions(const FixtureFunctionTable &library, const FixtureModel &model)
{
    QBitArray needed;
    missingModelFunctions(needed, model);
    for (int index = 0; index < needed.size(); ++index) {
        if (!needed.testBit(index))
            continue;
        FixtureFunctionTable::Entry entry;
        // An index the library does not know stays unmapped; the remap warns.
        if (!library.libraryFunction(index, entry))
            continue;
        // Only the name is compared, so a project function of that name is reused even when its
        // value differs from the library's.
        Archive::ObjectId id = modelOpsFunctionNamed(entry.name);
        if (id == Archive::INVALID_OBJECT) {
            // On failure the mappings made for earlier indexes are still in place, so the caller
            // must give up the whole edit.
            id = UsageTracker::takeFunctionId(0);
            if (id == Archive::INVALID_OBJECT)
                return false;
            Archive::ObjectPtr<Archive::ObjectBase> function(new Function(entry.name, entry.value), 0, 0);
            Archive::ObjectId at = id;
            Archive::addObject(modelOpsFunctionArray, at, function, 0);
        }
        // Recorded for reused and new functions alike, so the next model with this index no longer
        // counts it as missing.
        UsageTracker::setLibraryFunction(index, id, 0);
    }
    return true;
}

Archive::ObjectId addFixtureModel(const FixtureFunctionTable &library, const FixtureModel &modelData)
{
    // The clone takes the remapped ids, leaving the caller's model with its library indexes.
    Archive::ObjectPtr<FixtureModel> model(modelData.clone(), 0, 0);
    // A model left with unmapped functions would play wrongly; refusing keeps
    // the project as it was once the caller abandons its transaction.
    if (!importModelFunctions(library, *model))
        throw Archive::archive_exception(16, Archive::INVALID_OBJECT, modelOpsFunctionArray, 0);
    // Read after the import, so that the functions just brought in are part of the map.
    QMap<quint32, quint32> ids;
    for (const auto &mapped : UsageTracker::functionByLibraryIndex(0))
        ids.insert(quint32(mapped.first), mapped.second);
    model->remapFunctionIds(ids);
    Archive::ObjectPtr<Archive::ObjectBase> handle(model);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(modelOpsModelArray, id, handle, 0);
    UsageTracker::addFixtureModel(*model, 0);
    return id;
}

void removeFixtureModels(const bitvector &models, RemovedFixtureModels &list)
{
    for (auto id = models.find_first(); id != bitvector::npos; id = models.find_next(id)) {
        Archive::ObjectPtr<FixtureModel> model = Archive::getObject<FixtureModel>(Archive::ObjectId(id), 0);
        if (!model)
            continue;
        UsageTracker::removeFixtureModel(model->spec.key.word(), 0);
        Archive::removeObject(modelOpsModelArray, Archive::ObjectPtr<Archive::ObjectBase>(model), 0);
        // The kept handle is what restoreFixtureModels later puts back; ids without a model leave
        // no entry.
        list.push_back(model);
    }
}

void restoreFixtureModels(RemovedFixtureModels &list)
{
    for (const auto &model : list) {
        Archive::restoreObject(modelOpsModelArray, Archive::ObjectPtr<Archive::ObjectBase>(model),
                               Archive::INVALID_OBJECT, 0);
        UsageTracker::addFixtureModel(*model, 0);
    }
    // Emptied so that a second call does not restore the same models again.
    list.clear();
}

void renormaliseStaticScenes(std::map<Archive::ObjectId, Look> &former, std::vector<Archive::ObjectId> &changedScenes)
{
    // emplace leaves an existing entry alone, so after two calls a scene still has the look from
    // before the first.
    for (auto &scene : remapStaticSceneLooks(&changedScenes))
        former.emplace(scene.first, std::move(scene.second));
}

} // namespace VastelOperations
