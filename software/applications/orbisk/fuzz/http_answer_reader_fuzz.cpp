// The definition download's answer reader, fed an answer as a connection
// would bring it. The input's first byte sets the size of the pieces (1 to
// 256 bytes), the rest is what the peer sent before it closed. Whatever the
// bytes, the reader ends complete or failed, never still reading, and reads
// the same answer whole as in pieces.

#include "orbisk/fixture_library/http_answer_reader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A small limit, so inputs reach it.
constexpr qint64 httpReaderFuzzLimit = 4096;

HttpAnswerReader::State httpReaderFuzzRead(HttpAnswerReader &reader, const QByteArray &bytes, int piece)
{
    for (int at = 0; at < bytes.size() && reader.state() == HttpAnswerReader::State::Reading; at += piece)
        reader.read(bytes.constData() + at, qMin(piece, bytes.size() - at));
    return reader.closed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int piece = int(data[0]) + 1;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));

    HttpAnswerReader pieces(httpReaderFuzzLimit);
    HttpAnswerReader whole(httpReaderFuzzLimit);
    const HttpAnswerReader::State state = httpReaderFuzzRead(pieces, bytes, piece);
    if (state == HttpAnswerReader::State::Reading ||
        httpReaderFuzzRead(whole, bytes, int(bytes.size()) + 1) != state)
        abort();
    if (state == HttpAnswerReader::State::Failed) {
        if (pieces.errorText().isEmpty())
            abort();
        return 0;
    }
    if (pieces.status() < 100 || pieces.status() > 999 || pieces.status() / 100 == 1 ||
        pieces.body() != whole.body() || pieces.status() != whole.status() ||
        pieces.body().size() > qMin(qint64(bytes.size()), httpReaderFuzzLimit))
        abort();
    return 0;
}
