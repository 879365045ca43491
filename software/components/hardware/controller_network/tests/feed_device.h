#pragma once

// A byte source fed piece by piece, as a socket hands out what has arrived,
// for the stream tests, the fuzz target and the benchmark.

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>

class FeedDevice : public QIODevice
{
public:
    FeedDevice() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    void feed(const char *data, int size) { m_pending.append(data, size); }
    void feed(const QByteArray &bytes) { m_pending += bytes; }
    qint64 bytesAvailable() const override { return m_pending.size() - m_read + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_pending.size() - m_read);
        std::memcpy(data, m_pending.constData() + m_read, size_t(n));
        m_read += int(n);
        if (m_read == m_pending.size()) {
            m_pending.clear();
            m_read = 0;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_pending;
    int m_read = 0;
};
