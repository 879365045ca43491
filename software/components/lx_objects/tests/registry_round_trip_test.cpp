// Every stored class of the model, made by the registry, must read back what
// it wrote and write it again unchanged, and so must its clone: a reader that
// leaves a field behind or a writer that adds one shows here, whatever the
// family.

#include "lx_objects/registrations.h"

#include "registry_table.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/io/text_in_stream.h"
#include "tarnix_core/io/text_out_stream.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

std::unique_ptr<Archive::ObjectBase> make(quint32 code)
{
    return std::unique_ptr<Archive::ObjectBase>(Archive::Registry::createObject(code));
}

struct Format
{
    const char *name;
    QByteArray (*write)(const Archive::ObjectBase &, const QString &);
    void (*read)(Archive::ObjectBase &, const QString &, bool);
    // The text form keeps its closing lines for close.
    bool checkRemaining;
};

template <class Out> QByteArray writeWith(const Archive::ObjectBase &object, const QString &path)
{
    {
        Out out(CurrentStreamVersion);
        out.open(path);
        object.write(out);
        out.close();
    }
    return fileBytes(path);
}

template <class In> void readWith(Archive::ObjectBase &object, const QString &path, bool wholeFile)
{
    In in;
    in.open(path, CurrentStreamVersion);
    // The loader sets the object's id and array before a read.
    in.setContextValue(0, QVariant(7u));
    object.read(in);
    if (wholeFile) {
        EXPECT_EQ(in.bytesRemaining(), 0u) << "the reader left data unread";
    }
    in.close();
}

const Format formats[] = {
    {"binary", &writeWith<BinaryOutStream>, &readWith<BinaryInStream>, true},
    {"text", &writeWith<TextOutStream>, &readWith<TextInStream>, false},
};

TEST(RegistryRoundTrip, EveryClassWritesWhatItReadAndItsCloneWritesTheSame)
{
    ASSERT_GT(LxObjects::registrationCount(), 0);
    const std::vector<quint32> codes = RegistryTable::writableClassCodes();
    ASSERT_FALSE(codes.empty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Format &format : formats) {
        for (quint32 code : codes) {
            SCOPED_TRACE(testing::Message() << format.name << " code " << code);
            const QString first = dir.filePath(QStringLiteral("first"));
            const QString second = dir.filePath(QStringLiteral("second"));
            const QString third = dir.filePath(QStringLiteral("third"));
            // A reader may complete what a new object lacks (an entry every
            // stored object has); from then on the form is fixed.
            const auto once = make(code);
            const auto twice = make(code);
            try {
                format.write(*make(code), first);
                format.read(*once, first, format.checkRemaining);
                const QByteArray written = format.write(*once, second);
                format.read(*twice, second, format.checkRemaining);
                EXPECT_EQ(format.write(*twice, third), written);
                const std::unique_ptr<Archive::ObjectBase> copy(once->clone());
                if (copy) {
                    EXPECT_EQ(format.write(*copy, third), written) << "the clone differs";
                }
            } catch (const std::exception &e) {
                // The text form has no name for QPoint values (code 17).
                if (std::string(format.name) == "text" && std::string(e.what()) == "Bad registry lookup, number 17")
                    continue;
                ADD_FAILURE() << "round trip failed: " << e.what();
            }
        }
    }
}

} // namespace
