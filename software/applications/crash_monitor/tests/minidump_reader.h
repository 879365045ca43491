/*
 * All parsing happens in the constructor: the header leads to the stream directory, the directory
 * to the thread list, module list and exception stream. The methods slice and read do the bounds
 * checks, so a damaged dump ends the parse early instead of reading past the buffer. Whatever was
 * gathered before that point stays in the members, so test valid before relying on them.
 */
#pragma once

#include "os/minidump_format.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <map>
#include <vector>

// Reads back the streams of a minidump for the tests, checking every location against the file.
struct MonitorTestMinidump
{
    struct Thread
    {
        uint32_t id = 0;
        Os::Minidump::MdContextAmd64 context{};
        uint64_t stackStart = 0;
        QByteArray stack;
    };
    struct Module
    {
        uint64_t base = 0;
        uint32_t size = 0;
        QString name;
        QByteArray buildId;
    };

    // Set last, so true means that the header, directory, both lists and the exception record
    // could be read. A single thread's context or stack may still be empty.
    bool valid = false;
    std::map<uint32_t, QByteArray> streams;
    std::vector<Thread> threads;
    std::vector<Module> modules;
    Os::Minidump::MdException exception{};
    Os::Minidump::MdContextAmd64 exceptionContext{};

    // The second test subtracts only after the first has held, so it cannot wrap: with 10 bytes
    // and at = 8, a 4-byte value fails because 4 > 2. The memcpy allows any alignment.
    template <class T>
    bool read(const QByteArray& bytes, uint64_t at, T& value) const
    {
        if (at > uint64_t(bytes.size()) || sizeof(T) > uint64_t(bytes.size()) - at)
            return false;
        std::memcpy(&value, bytes.constData() + at, sizeof(T));
        return true;
    }

    // A range that runs past the end gives an empty array, not a shortened one.
    QByteArray slice(const QByteArray& bytes, const Os::Minidump::MdLocation& location) const
    {
        if (location.rva > uint64_t(bytes.size()) || location.dataSize > uint64_t(bytes.size()) - location.rva)
            return {};
        return bytes.mid(int(location.rva), int(location.dataSize));
    }

    explicit MonitorTestMinidump(const QByteArray& bytes)
    {
        using namespace Os::Minidump;
        MdHeader header{};
        if (!read(bytes, 0, header) || header.signature != MD_SIGNATURE)
            return;
        for (uint32_t i = 0; i < header.streamCount; ++i) {
            MdDirectory entry{};
            if (!read(bytes, header.directoryRva + uint64_t(i) * sizeof entry, entry))
                return;
            // A later entry of the same type replaces the earlier one.
            streams[entry.streamType] = slice(bytes, entry.location);
        }
        // An absent stream is added here as an empty array, and reading its count then fails.
        const QByteArray list = streams[STREAM_THREAD_LIST];
        uint32_t count = 0;
        if (!read(list, 0, count))
            return;
        for (uint32_t i = 0; i < count; ++i) {
            MdThread record{};
            // Records follow the 4-byte count without padding, so record 1 starts at 4 + sizeof
            // record.
            if (!read(list, 4 + uint64_t(i) * sizeof record, record))
                return;
            Thread thread;
            thread.id = record.threadId;
            // The result is not checked: a thread without a readable context keeps a zeroed one.
            read(slice(bytes, record.context), 0, thread.context);
            thread.stackStart = record.stack.start;
            thread.stack = slice(bytes, record.stack.memory);
            threads.push_back(thread);
        }
        const QByteArray moduleList = streams[STREAM_MODULE_LIST];
        if (!read(moduleList, 0, count))
            return;
        for (uint32_t i = 0; i < count; ++i) {
            MdModule record{};
            if (!read(moduleList, 4 + uint64_t(i) * sizeof record, record))
                return;
            Module module;
            module.base = record.base;
            module.size = record.size;
            uint32_t nameBytes = 0;
            // The length counts bytes, not characters: 10 bytes are 5 UTF-16 units. The sum is
            // taken in 64 bits so that a large length cannot wrap.
            if (read(bytes, record.nameRva, nameBytes) && uint64_t(record.nameRva) + 4 + nameBytes <= uint64_t(bytes.size()))
                module.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + record.nameRva + 4),
                                                 int(nameBytes / 2));
            const QByteArray cv = slice(bytes, record.cvRecord);
            // The build ID follows a 4-byte signature; a shorter record leaves it empty.
            if (cv.size() > 4)
                module.buildId = cv.mid(4);
            modules.push_back(module);
        }
        if (!read(streams[STREAM_EXCEPTION], 0, exception))
            return;
        read(slice(bytes, exception.context), 0, exceptionContext);
        valid = true;
    }
};
