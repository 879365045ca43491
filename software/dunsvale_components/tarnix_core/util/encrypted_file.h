#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstdint>

namespace Tarnix {

// Scrambler: 32-bit shift register with plaintext feedback. A null state uses a local state
// that starts from the program's fixed default for that one call.
void scramble(int length, const uint8_t* input, uint8_t* output, uint32_t* state);
void descramble(int length, const uint8_t* input, uint8_t* output, uint32_t* state);

// Word scrambler of library files: the same register, restarted from the file seed, advanced
// once per little-endian 4-byte word and XORed into it. A tail of 1-3 bytes stays as it is.
// The operation is its own inverse.
QByteArray scrambleWords(const QByteArray& bytes);
inline QByteArray descrambleWords(const QByteArray& bytes) { return scrambleWords(bytes); }

} // namespace Tarnix

// Read-only wrapper that hands out the bytes of a device unscrambled. Scrambling is not
// protection: whoever loads the bytes must still treat them as untrusted input.
class EncryptedFile
{
public:
    explicit EncryptedFile(QIODevice* device);
    virtual ~EncryptedFile();

    EncryptedFile(const EncryptedFile&) = delete;
    EncryptedFile& operator=(const EncryptedFile&) = delete;

    virtual void reset() {}
    virtual void closing() {}
    virtual QByteArray decode(const QByteArray& bytes) = 0;
    virtual QByteArray encode(const QByteArray& bytes) = 0;

    bool open();
    QByteArray read(qint64 maxSize);

    QIODevice* device() const { return m_device; }
    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }

protected:
    QIODevice* m_device; // not owned
    int m_mode = 0;      // 1: the bytes are scrambled
};

class BasicEncryptedFile : public EncryptedFile
{
public:
    // The seed of both file states; files scrambled with another seed read as garbage.
    static const uint32_t SEED;

    explicit BasicEncryptedFile(QIODevice* device);

    void reset() override;
    QByteArray decode(const QByteArray& bytes) override;
    QByteArray encode(const QByteArray& bytes) override;

    uint32_t encodeState() const { return m_encodeState; }
    uint32_t decodeState() const { return m_decodeState; }

private:
    uint32_t m_encodeState;
    uint32_t m_decodeState;
};
