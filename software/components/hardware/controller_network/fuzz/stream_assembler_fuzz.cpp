// A session's byte stream, cut into pieces whose sizes the input's first bytes
// choose: every message handed out is whole, of a length a message may have.

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/stream_assembler.h"

#include <QIODevice>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class PieceDevice : public QIODevice
{
public:
    PieceDevice() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    void feed(const char *data, int size) { m_pending.append(data, size); }
    qint64 bytesAvailable() const override { return m_pending.size() + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_pending.size());
        std::memcpy(data, m_pending.constData(), size_t(n));
        m_pending.remove(0, int(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_pending;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int piece = 1 + data[0] % 64;
    PieceDevice device;
    int position = 0;
    QByteArray buffer;
    QByteArray message;
    for (size_t at = 1; at < size; at += size_t(piece)) {
        device.feed(reinterpret_cast<const char *>(data + at), int(std::min<size_t>(size_t(piece), size - at)));
        while (device.bytesAvailable() > 0) {
            if (!StreamAssembler::next(device, position, buffer, message))
                continue;
            const int length = NetMessage::messageLength(message);
            if (message.size() != length || length < NetMessage::HEADER_SIZE ||
                length > NetMessage::MAX_STREAM_LENGTH || std::memcmp(message.constData(), NetMessage::MAGIC, 4) != 0)
                std::abort();
        }
    }
    return 0;
}
