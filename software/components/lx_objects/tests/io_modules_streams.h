#pragma once

// Real binary stream files for the IO-module and second-project-kind tests.

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/io/text_in_stream.h"
#include "tarnix_core/io/text_out_stream.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace IoModuleTestStreams {

// The bytes a writer produces in a stream file of the given version.
template <class T> QByteArray bytesOf(const T &object, quint16 version = CurrentStreamVersion)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("object.wrel");
    {
        BinaryOutStream out(version);
        out.open(path);
        object.write(out);
        out.close();
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Reads one object from a stream file and checks nothing is left over.
template <class T> void readFile(const QString &path, T &object)
{
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    in.setContextValue(0, 0u);
    object.read(in);
    EXPECT_EQ(in.bytesRemaining(), 0u) << path.toStdString();
}

// Writes, reads back into a fresh object, and checks that writing the copy
// gives the same bytes, so that no field is lost on the way.
template <class T> T sameBytesRoundTrip(const T &object)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("object.wrel");
    const QByteArray first = bytesOf(object);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(first);
    file.close();
    T copy;
    readFile(path, copy);
    EXPECT_EQ(bytesOf(copy), first);
    return copy;
}

template <class T> QByteArray textOf(const T &object)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("object.wrtx");
    {
        TextOutStream out(CurrentStreamVersion);
        out.open(path);
        object.write(out);
        out.close();
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Writes the readable text form and reads it back; the copy must write the
// same text. (The text form does not tell a null string from an empty one.)
template <class T> T textRoundTrip(const T &object)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("object.wrtx");
    const QByteArray text = textOf(object);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    TextInStream in;
    in.open(path, CurrentStreamVersion);
    T copy;
    copy.read(in);
    EXPECT_EQ(textOf(copy), text);
    return copy;
}

// A stream file of the current version holding what `write` puts there.
template <class Write> QString writeFile(const QTemporaryDir &dir, Write write, quint16 version = CurrentStreamVersion)
{
    const QString path = dir.filePath("crafted.wrel");
    BinaryOutStream out(version);
    out.open(path);
    write(out);
    out.close();
    return path;
}

} // namespace IoModuleTestStreams
