#include "orbisk/devices/controller_log_records.h"

#include <QTimeZone>

namespace {

constexpr char RecordStart = 0x07;
constexpr int HeadLength = 15;
constexpr int OffsetField = 3;
constexpr int OffsetDigits = 3;
constexpr int TimeField = 6;
constexpr int TimeDigits = 9;
// The offset field carries minutes plus a day.
constexpr int OffsetBias = 1440;

bool readHex(const char *text, int digits, qint64 *value)
{
    qint64 result = 0;
    for (int i = 0; i < digits; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        result = result * 16 + digit;
    }
    *value = result;
    return true;
}

} // namespace

QDateTime ControllerLogRecord::dateTime() const
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::OffsetFromUTC, utcOffsetMinutes * 60);
}

std::vector<ControllerLogRecord> parseControllerLog(const QByteArray &bytes)
{
    std::vector<ControllerLogRecord> records;
    int start = bytes.indexOf(RecordStart);
    while (start >= 0) {
        // The next record is looked for past this one's fixed fields' start,
        // as the controller writes them.
        int end = start + OffsetField < bytes.size() ? bytes.indexOf(RecordStart, start + OffsetField) : -1;
        const int length = (end < 0 ? bytes.size() : end) - start;
        qint64 offset = 0;
        qint64 seconds = 0;
        const char *head = bytes.constData() + start;
        if (length >= HeadLength && readHex(head + OffsetField, OffsetDigits, &offset) &&
            readHex(head + TimeField, TimeDigits, &seconds)) {
            ControllerLogRecord record;
            record.utcOffsetMinutes = int(offset) - OffsetBias;
            record.secondsSinceEpoch = seconds;
            record.message = bytes.mid(start + HeadLength, length - HeadLength);
            records.push_back(std::move(record));
        }
        start = end;
    }
    return records;
}

QString formatControllerLogRecord(const ControllerLogRecord &record, const QLocale &locale)
{
    // Formatted as a date-time, so that a zone in the format names the
    // record's own offset rather than the system's zone.
    const QDateTime when = record.dateTime();
    return locale.toString(when, locale.dateFormat(QLocale::ShortFormat)) + QLatin1Char(' ') +
           locale.toString(when, locale.timeFormat(QLocale::LongFormat)) + QLatin1Char(' ') +
           QString::fromUtf8(record.message);
}

void ControllerLogBuffer::append(const QByteArray &chunk)
{
    m_bytes.append(chunk);
    if (m_bytes.size() <= m_cap)
        return;
    // Drop whole records from the front until the rest fits; a record that
    // alone outgrows the cap keeps its beginning.
    const int cut = m_bytes.size() - m_cap;
    const int next = m_bytes.indexOf(RecordStart, cut);
    if (next >= 0) {
        m_bytes.remove(0, next);
        return;
    }
    const int last = m_bytes.lastIndexOf(RecordStart, cut);
    m_bytes = last < 0 ? QByteArray() : m_bytes.mid(last, m_cap);
}

QString ControllerLogBuffer::render(const QLocale &locale) const
{
    const std::vector<ControllerLogRecord> records = parseControllerLog(m_bytes);
    QString text;
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        text += formatControllerLogRecord(*it, locale);
    return text;
}
