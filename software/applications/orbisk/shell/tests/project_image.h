#pragma once

// Every committed object of a project as the stream writes it, to compare a
// project before and after a round of edits byte for byte.

#include "lx_objects/project_provenance.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/binary_out_stream.h"

#include <QBuffer>
#include <QByteArray>

#include <map>
#include <string>
#include <utility>

namespace ShellTest {

using ProjectImage = std::map<std::pair<quint32, quint32>, QByteArray>;

// Every committed object of every stored array, as the stream writes it;
// not the record of the saves, which each save adds to.
inline ProjectImage imageOf(uint32_t db)
{
    ProjectImage image;
    Archive::Database &database = Archive::Database::find(db);
    for (const Archive::ArrayId array : database.creationOrder()) {
        if (database.array(array).isTransient())
            continue;
        for (auto cursor = Archive::objects(array, db); cursor.next();) {
            if (array == 0 && cursor.current()->objectId() == ProjectProvenance::OBJECT_ID)
                continue;
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            {
                BinaryOutStream out(CurrentStreamVersion);
                out.setDevice(&buffer);
                out << quint32(cursor.current()->typeCode());
                cursor.current()->write(out);
                out.close();
            }
            image[{quint32(array), quint32(cursor.current()->objectId())}] = bytes;
        }
    }
    return image;
}

// The objects that differ, are missing or are new, for the failure.
inline std::string differences(const ProjectImage &expected, const ProjectImage &actual)
{
    std::string text;
    const auto name = [](const std::pair<quint32, quint32> &key) {
        return " " + std::to_string(key.first) + "/" + std::to_string(key.second);
    };
    for (const auto &[key, bytes] : expected) {
        const auto found = actual.find(key);
        if (found == actual.end())
            text += name(key) + " missing;";
        else if (found->second != bytes)
            text += name(key) + " differs;";
    }
    for (const auto &entry : actual)
        if (!expected.count(entry.first))
            text += name(entry.first) + " new;";
    return text;
}

} // namespace ShellTest
