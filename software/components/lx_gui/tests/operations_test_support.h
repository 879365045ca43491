#pragma once

// The usage-tracked project database of the tracker tests, a captured
// warning sink and a hand-made library function table.

#include "lx_engine/tests/usage_test_support.h"

#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/operations/fixture_model_operations.h"

#include <map>
#include <vector>

namespace OperationsTestSupport {

class WarningCapture
{
public:
    WarningCapture()
        : m_previous(setWarningSink([this](const CapacityWarningText &warning) { warnings.push_back(warning); }))
    {
    }
    ~WarningCapture() { setWarningSink(std::move(m_previous)); }
    WarningCapture(const WarningCapture &) = delete;
    WarningCapture &operator=(const WarningCapture &) = delete;
    std::vector<CapacityWarningText> warnings;

private:
    WarningTextSink m_previous;
};

class FunctionTable : public VastelOperations::FixtureFunctionTable
{
public:
    bool libraryFunction(qint32 index, Entry &entry) const override
    {
        const auto found = entries.find(index);
        if (found == entries.end())
            return false;
        entry = found->second;
        return true;
    }
    std::map<qint32, Entry> entries;
};

class OperationsDatabase : public UsageTestSupport::UsageDatabase
{
protected:
    // Adds an object at the given id in its own committed transaction.
    Archive::ObjectId addAt(Archive::ArrayId array, Archive::ObjectBase *object, Archive::ObjectId id)
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        edit.commit();
        return id;
    }

    WarningCapture capture;
};

} // namespace OperationsTestSupport
