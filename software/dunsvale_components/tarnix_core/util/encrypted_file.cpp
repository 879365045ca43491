#include "tarnix_core/util/encrypted_file.h"

namespace {

// The program's own scrambler constants, kept together: changing any of them makes every
// file scrambled before unreadable.
constexpr uint32_t FILE_SEED = 0x6A3C95E1u;
constexpr uint32_t DEFAULT_STATE = 0x1D52B7C4u;
constexpr uint32_t TAP_MASK = (1u << 0) | (1u << 3) | (1u << 11) | (1u << 19) | (1u << 26) | (1u << 31);

inline uint32_t parity(uint32_t v)
{
    return static_cast<uint32_t>(__builtin_parity(v));
}

template <bool Scrambling>
void run(int length, const uint8_t* input, uint8_t* output, uint32_t* statePtr)
{
    uint32_t s = statePtr ? *statePtr : DEFAULT_STATE;
    for (int i = 0; i < length; ++i) {
        const uint32_t feedback = parity(s & TAP_MASK);
        s = (s >> 1) | (feedback << 31);
        const uint8_t key = static_cast<uint8_t>(s & 0xFF);
        const uint8_t in = input[i];
        const uint8_t out = in ^ key;
        output[i] = out;
        const uint32_t plain = Scrambling ? in : out;
        s ^= plain * 0x01010101u;
    }
    if (statePtr)
        *statePtr = s;
}

} // namespace

namespace Tarnix {

void scramble(int length, const uint8_t* input, uint8_t* output, uint32_t* state)
{
    run<true>(length, input, output, state);
}

void descramble(int length, const uint8_t* input, uint8_t* output, uint32_t* state)
{
    run<false>(length, input, output, state);
}

QByteArray scrambleWords(const QByteArray& bytes)
{
    QByteArray out = bytes;
    auto* data = reinterpret_cast<uint8_t*>(out.data());
    const int words = out.size() / 4;
    uint32_t s = FILE_SEED;
    for (int w = 0; w < words; ++w) {
        s = (s >> 1) | (parity(s & TAP_MASK) << 31);
        uint8_t* p = data + 4 * w;
        for (int b = 0; b < 4; ++b)
            p[b] ^= static_cast<uint8_t>(s >> (8 * b));
    }
    return out;
}

} // namespace Tarnix

EncryptedFile::EncryptedFile(QIODevice* device) : m_device(device) {}

EncryptedFile::~EncryptedFile()
{
    if (m_device && m_device->isOpen()) {
        closing();
        m_device->close();
    }
}

bool EncryptedFile::open()
{
    if (!m_device || m_device->isOpen())
        return false;
    reset();
    return m_device->open(QIODevice::ReadOnly);
}

QByteArray EncryptedFile::read(qint64 maxSize)
{
    if (!m_device || !m_device->isOpen() || !m_device->isReadable() || maxSize <= 0)
        return {};
    const QByteArray bytes = m_device->read(maxSize);
    return m_mode == 1 ? decode(bytes) : bytes;
}

const uint32_t BasicEncryptedFile::SEED = FILE_SEED;

BasicEncryptedFile::BasicEncryptedFile(QIODevice* device)
    : EncryptedFile(device), m_encodeState(SEED), m_decodeState(SEED)
{
    m_mode = 1;
}

void BasicEncryptedFile::reset()
{
    m_encodeState = SEED;
    m_decodeState = SEED;
}

QByteArray BasicEncryptedFile::decode(const QByteArray& bytes)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    Tarnix::descramble(bytes.size(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                       reinterpret_cast<uint8_t*>(out.data()), &m_decodeState);
    return out;
}

QByteArray BasicEncryptedFile::encode(const QByteArray& bytes)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    Tarnix::scramble(bytes.size(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                     reinterpret_cast<uint8_t*>(out.data()), &m_encodeState);
    return out;
}
