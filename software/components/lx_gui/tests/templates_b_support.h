#pragma once

// Real stream files and a small library for the built-in template tests.

#include "lx_gui/presets/preset_library.h"

#include "templates_test_support.h"

#include "lx_objects/programming/timeline_el.h"
#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace TemplatesBTest {

class Library : public PresetTemplates::Library
{
public:
    QUuid defaultTemplateUuid() const override { return QUuid(); }
};

// The bytes the model writes for a block.
inline QByteArray bytesOf(const ContentParameters &content)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("block.wrel");
    {
        BinaryOutStream out(CurrentStreamVersion);
        out.open(path);
        content.write(out);
        out.close();
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A block read back from the bytes the model wrote for it.
inline ContentParameters roundTrip(const ContentParameters &content)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("block.wrel");
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytesOf(content));
    }
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    ContentParameters copy;
    copy.read(in);
    EXPECT_EQ(in.bytesRemaining(), 0u);
    return copy;
}

// A content made a fresh preset of the template.
template <typename T> ContentParameters applied(T &t)
{
    ContentParameters content;
    EXPECT_TRUE(t.apply(content));
    return content;
}

} // namespace TemplatesBTest
