#pragma once

// The activity log a controller streams: records that start with BEL, carry
// their UTC offset and time as hexadecimal text, then a UTF-8 message. The
// chunks are kept in arrival order so that a record split across two chunks
// stays whole; the oldest records go when the buffer outgrows its cap.

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <vector>

struct ControllerLogRecord
{
    // Minutes east of UTC.
    int utcOffsetMinutes = 0;
    qint64 secondsSinceEpoch = 0;
    QByteArray message;

    QDateTime dateTime() const;
};

// The records of the bytes in their order; a record shorter than its
// 15-byte head, or whose offset or time field is not hexadecimal, is
// skipped. Bytes before the first BEL belong to no record.
std::vector<ControllerLogRecord> parseControllerLog(const QByteArray &bytes);

// The date in the locale's short format, the time in its long format, the
// message as it came.
QString formatControllerLogRecord(const ControllerLogRecord &record, const QLocale &locale = QLocale::system());

class ControllerLogBuffer
{
public:
    static constexpr int DefaultCap = 4 * 1024 * 1024;

    explicit ControllerLogBuffer(int cap = DefaultCap) : m_cap(cap) {}

    void append(const QByteArray &chunk);
    void clear() { m_bytes.clear(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    const QByteArray &bytes() const { return m_bytes; }

    // Every record, newest first.
    QString render(const QLocale &locale = QLocale::system()) const;

private:
    QByteArray m_bytes;
    int m_cap;
};
