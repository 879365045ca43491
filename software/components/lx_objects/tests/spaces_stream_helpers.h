#pragma once

// Writes an archive object to real binary and text stream files of the
// current version and reads each back into a fresh object.

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/io/text_in_stream.h"
#include "tarnix_core/io/text_out_stream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace SpacesStreams {

template <typename T> T throughBinary(const T &object)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("object.wrel");
    {
        BinaryOutStream out(CurrentStreamVersion);
        out.open(path);
        object.write(out);
        out.close();
    }
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    T copy;
    copy.read(in);
    EXPECT_EQ(in.bytesRemaining(), 0u);
    return copy;
}

template <typename T> T throughText(const T &object)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("object.xrel");
    {
        TextOutStream out(CurrentStreamVersion);
        out.open(path);
        object.write(out);
        out.close();
    }
    TextInStream in;
    in.open(path, CurrentStreamVersion);
    T copy;
    copy.read(in);
    return copy;
}

} // namespace SpacesStreams
