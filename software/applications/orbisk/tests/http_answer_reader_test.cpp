#include "orbisk/fixture_library/http_answer_reader.h"

#include <gtest/gtest.h>

namespace {

using State = HttpAnswerReader::State;

// Reads the bytes in pieces of the given size, then the close.
struct ReadOutcome
{
    State beforeClose;
    State afterClose;
    int status;
    QByteArray body;
};

ReadOutcome readAnswer(const QByteArray &bytes, int piece, qint64 limit = HttpAnswerReader::DefaultBodyLimit)
{
    HttpAnswerReader reader(limit);
    for (int at = 0; at < bytes.size(); at += piece)
        reader.read(bytes.mid(at, piece));
    const State beforeClose = reader.state();
    const State afterClose = reader.closed();
    EXPECT_EQ(afterClose == State::Failed, !reader.errorText().isEmpty());
    return {beforeClose, afterClose, reader.status(), reader.body()};
}

QByteArray chunked(const QByteArray &chunks)
{
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks;
}

TEST(HttpAnswerReader, AnAnswerIsWholeOnlyWithItsEndAsItsFramingGivesIt)
{
    struct Case
    {
        const char *why;
        QByteArray bytes;
        State beforeClose; // Complete: the answer ends without the close
        State afterClose;
        QByteArray body;
        int status;
    };
    const QByteArray definition = "name = Spot\npersonality = 2\n";
    const Case cases[] = {
        {"a body of its announced length",
         "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(definition.size()) + "\r\n\r\n" +
             definition,
         State::Complete, State::Complete, definition, 200},
        {"a body short of its announced length",
         "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(definition.size() + 1) + "\r\n\r\n" +
             definition,
         State::Reading,
         State::Failed,
         {},
         0},
        {"chunks with the last, empty chunk and a trailer",
         chunked("c\r\nname = Spot\n\r\n10\r\npersonality = 2\n\r\n0\r\nX-Check: 1\r\n\r\n"), State::Complete,
         State::Complete, definition, 200},
        {"a chunk announcing more than was sent",
         chunked("1f4\r\n" + definition),
         State::Reading,
         State::Failed,
         {},
         0},
        {"whole chunks ending at a line's end, without the last chunk",
         chunked("c\r\nname = Spot\n\r\n10\r\npersonality = 2\n\r\n"),
         State::Reading,
         State::Failed,
         {},
         0},
        {"cut inside a chunk's size line",
         chunked("c\r\nname = Spot\n\r\n1"),
         State::Reading,
         State::Failed,
         {},
         0},
        {"the last chunk without its closing blank line",
         chunked("c\r\nname = Spot\n\r\n0\r\n"),
         State::Reading,
         State::Failed,
         {},
         0},
        {"no length and no chunks: the close ends the body",
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + definition, State::Reading, State::Complete,
         definition, 200},
        {"an interim answer before the answer",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", State::Complete,
         State::Complete, "ok", 200},
        {"a redirect without a body",
         "HTTP/1.1 302 Found\r\nLocation: /b\r\nContent-Length: 0\r\n\r\n",
         State::Complete,
         State::Complete,
         {},
         302},
        {"not modified has no body",
         "HTTP/1.1 304 Not Modified\r\n\r\n",
         State::Complete,
         State::Complete,
         {},
         304},
        {"bytes after a whole answer are not read",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP/1.1 500 Oops\r\n", State::Complete,
         State::Complete, "ok", 200},
        {"an encoding that was not asked for",
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc",
         State::Failed,
         State::Failed,
         {},
         0},
        {"headers cut short", "HTTP/1.1 200 OK\r\nContent-Len", State::Reading, State::Failed, {}, 0},
        {"no answer at all", "", State::Reading, State::Failed, {}, 0},
        {"a status of two digits",
         "HTTP/1.1 20 OK\r\nContent-Length: 2\r\n\r\nok",
         State::Failed,
         State::Failed,
         {},
         0},
        {"not HTTP", "<html>Please sign in</html>\r\n\r\n", State::Failed, State::Failed, {}, 0},
        {"both a length and chunks",
         "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         State::Failed,
         State::Failed,
         {},
         0},
    };
    for (const Case &c : cases) {
        for (const int piece : {100000, 7, 1}) {
            SCOPED_TRACE(testing::Message() << c.why << ", in pieces of " << piece);
            const ReadOutcome outcome = readAnswer(c.bytes, piece);
            EXPECT_EQ(outcome.beforeClose, c.beforeClose);
            EXPECT_EQ(outcome.afterClose, c.afterClose);
            if (c.afterClose == State::Complete) {
                EXPECT_EQ(outcome.body, c.body);
                EXPECT_EQ(outcome.status, c.status);
            }
        }
    }
}

TEST(HttpAnswerReader, BodiesAndHeaderCountsAreBounded)
{
    const QByteArray sixteen(16, 'x');
    struct Case
    {
        const char *why;
        QByteArray bytes;
        State afterClose;
    };
    QByteArray manyHeaders = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i <= HttpAnswerReader::MaxHeaders; ++i)
        manyHeaders += "X-" + QByteArray::number(i) + ": 1\r\n";
    const Case cases[] = {
        {"a body at the limit", "HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n" + sixteen, State::Complete},
        {"an announced length over the limit",
         "HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n" + sixteen + "x", State::Failed},
        {"chunks over the limit", chunked("10\r\n" + sixteen + "\r\n1\r\nx\r\n0\r\n\r\n"), State::Failed},
        {"a body to the close over the limit", "HTTP/1.1 200 OK\r\n\r\n" + sixteen + "x", State::Failed},
        {"more header lines than allowed", manyHeaders + "Content-Length: 0\r\n\r\n", State::Failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(readAnswer(c.bytes, 5, 16).afterClose, c.afterClose);
    }

    HttpAnswerReader reader;
    reader.read("HTTP/1.1 200 OK\r\nlocation: /a\r\nLOCATION: /b\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(reader.header("Location"), QByteArray("/a"))
        << "names compare case-insensitively, the first counts";
}

} // namespace
