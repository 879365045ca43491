#pragma once

// A real project database and real stream files for the model tests.

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ModelFixture {

class Database : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    }
    void TearDown() override { Archive::deleteDatabase(db); }

    // Adds an object in its own committed transaction (at the id, when one is
    // given) and answers its id.
    Archive::ObjectId add(Archive::ArrayId array, Archive::ObjectBase *object,
                          Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        edit.commit();
        return id;
    }

    uint32_t db = 0;
};

// Writes the value to a real stream file of the current version and reads it
// back into a fresh value.
template <typename T, typename Make> T roundTrip(const T &value, Make make)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("value.wrel");
    {
        BinaryOutStream out(CurrentStreamVersion);
        out.open(path);
        value.write(out);
        out.close();
    }
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    T copy = make();
    copy.read(in);
    EXPECT_EQ(in.bytesRemaining(), 0u);
    return copy;
}

template <typename T> T roundTrip(const T &value)
{
    return roundTrip(value, [] { return T(); });
}

// Writes the value to a real stream file of the given version and reads it back.
template <typename T> T readAtVersion(const T &value, quint16 version)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("value.wrel");
    {
        BinaryOutStream out(version);
        out.open(path);
        value.write(out);
        out.close();
    }
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    T copy;
    copy.read(in);
    EXPECT_EQ(in.bytesRemaining(), 0u);
    return copy;
}

} // namespace ModelFixture
