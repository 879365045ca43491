/*
 * Gives a stream writer an all-or-nothing output file: open notes how many exceptions are in
 * flight, finish commits or throws, and discard drops the data.
 */
#include "tarnix_core/io/stream_file.h"

#include "tarnix_core/util/debug.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

void StreamFile::open(const QString &path)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Unable to open file");
    m_uncaughtAtOpen = std::uncaught_exceptions();
}

void StreamFile::finish(bool written, const char *flushFailedMessage)
{
    if (!written) {
        discard();
        throw std::runtime_error("Error writing to file");
    }
    const bool committed = m_file.commit();
    if (!committed && m_file.error() == QFileDevice::WriteError)
        Tarnix::debugPrintf("%s\n", flushFailedMessage);
    std::fflush(nullptr);
    if (!committed)
        throw std::runtime_error("Error writing to file");
}

void StreamFile::discard() noexcept
{
    m_file.discard();
}

bool StreamFile::unwinding() const
{
    // Compared with the count at open, so a writer used during another unwinding is not misjudged:
    // 1 then and 1 now gives false.
    return std::uncaught_exceptions() > m_uncaughtAtOpen;
}
