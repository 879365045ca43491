#pragma once

// A small database of copyable items for the edit, commit, signal and undo
// tests: two persistent arrays and one transient one.

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/archive_array_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ArchiveFixture {

struct Item : Archive::ObjectBase
{
    explicit Item(int value = 0) : value(value) {}
    Archive::ObjectBase *clone() const override { return new Item(*this); }
    uint32_t typeCode() const override { return 90101; }
    int value;
};

// An object without a copy: editObject answers nothing for it.
struct Frozen : Archive::ObjectBase
{
    uint32_t typeCode() const override { return 90102; }
};

constexpr Archive::ArrayId ArrayA = 3;
constexpr Archive::ArrayId ArrayB = 1;
constexpr Archive::ArrayId Scratch = 7;

// A is created before B although its number is higher.
inline const Archive::ArrayDefinition Table[] = {
    {ArrayA, 0x80000000u, QStringLiteral("a"), 1000},
    {ArrayB, 0x80000000u, QStringLiteral("b"), 1000},
    {Scratch, 0xBFFFFFFFu, QStringLiteral("scratch"), 1000},
    {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0},
};

inline int32_t codeOf(const std::function<void()> &action, uint32_t *objectId = nullptr)
{
    try {
        action();
    } catch (const Archive::archive_exception &error) {
        if (objectId)
            *objectId = error.objectId();
        return error.code();
    }
    return -1;
}

inline int valueOf(const Archive::ObjectPtr<Archive::ObjectBase> &handle)
{
    auto *item = dynamic_cast<Item *>(handle.get());
    return item ? item->value : -1;
}

class Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dbId = Archive::createDatabase(projectDatabaseSettings(), Table, Archive::NoId);
        Archive::setCurrentDatabase(dbId);
    }
    void TearDown() override
    {
        db().abandonEditTransaction();
        Archive::deleteDatabase(dbId);
        Archive::setCurrentDatabase(Archive::NoId);
    }
    Archive::Database &db() { return Archive::Database::find(dbId); }

    // Adds committed items with the given values, ids from 0 on.
    std::vector<Archive::ObjectId> seed(Archive::ArrayId arrayId, const std::vector<int> &values)
    {
        std::vector<Archive::ObjectId> ids;
        Archive::EditTransaction transaction(dbId);
        for (int value : values) {
            Archive::ObjectPtr<Archive::ObjectBase> item(new Item(value), 0, 0);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            db().addObject(arrayId, id, item);
            ids.push_back(id);
        }
        transaction.commit();
        return ids;
    }
    Item *edit(Archive::ArrayId arrayId, Archive::ObjectId id)
    {
        return dynamic_cast<Item *>(db().editObject(arrayId, id).get());
    }

    uint32_t dbId = 0;
};

} // namespace ArchiveFixture
