#pragma once

// Fixture models and the functions they use: copying a library model into
// the project, bringing in its functions, and moving models out and back.

#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/look.h"

#include "tarnix_core/archive/object_ptr.h"

#include <QBitArray>
#include <QString>

#include <map>
#include <vector>

namespace VastelOperations {

// What a fixture library offers these operations: per library function
// index, the function's name and the 32-bit value a project function takes.
class FixtureFunctionTable
{
public:
    struct Entry
    {
        QString name;
        qint32 value = 0;
    };
    virtual ~FixtureFunctionTable();
    // False when the library holds no function at the index.
    virtual bool libraryFunction(qint32 index, Entry &entry) const = 0;
};

using RemovedFixtureModels = std::vector<Archive::ObjectPtr<FixtureModel>>;

bool confirmFixtureModelCapacity(quint64 n);
bool confirmFunctionCapacity(quint64 n);

// Throws Archive::archive_exception (16, array 1) when the project runs out
// of function ids, so that the caller's transaction is abandoned whole.
Archive::ObjectId addFixtureModel(const FixtureFunctionTable &library, const FixtureModel &modelData);
bool importModelFunctions(const FixtureFunctionTable &library, const FixtureModel &model);

QBitArray &modelFunctionIndexes(QBitArray &out, const FixtureModel &model);
QBitArray &missingModelFunctions(QBitArray &out, const FixtureModel &model);

void removeFixtureModels(const bitvector &models, RemovedFixtureModels &list);
void restoreFixtureModels(RemovedFixtureModels &list);

// After fixtures changed their models in the caller's transaction: converts
// every static scene's look to the new models. `former` gets each scene's look
// from before unless it already holds one; `changedScenes` gets every scene
// rewritten. Throws std::out_of_range when a fixture outgrew its model.
void renormaliseStaticScenes(std::map<Archive::ObjectId, Look> &former, std::vector<Archive::ObjectId> &changedScenes);

} // namespace VastelOperations
