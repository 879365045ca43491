#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

// Reads one HTTP/1.1 answer from the bytes of its connection and tells a
// whole answer from one the connection cut short: a chunked body is whole
// only with its last, empty chunk, a body with a length only with all of its
// bytes. Interim 1xx answers are passed over.
class HttpAnswerReader
{
public:
    enum class State
    {
        Reading,
        Complete,
        Failed
    };
    static constexpr qint64 DefaultBodyLimit = 16 * 1024 * 1024;
    static constexpr int MaxHeaders = 100;

    explicit HttpAnswerReader(qint64 bodyLimit = DefaultBodyLimit);
    ~HttpAnswerReader();
    HttpAnswerReader(const HttpAnswerReader &) = delete;
    HttpAnswerReader &operator=(const HttpAnswerReader &) = delete;

    // The next bytes as they arrived; what follows a complete answer is ignored.
    State read(const char *data, qint64 size);
    State read(const QByteArray &bytes) { return read(bytes.constData(), bytes.size()); }
    // The peer ended the connection: only a body that runs to the close is
    // whole then.
    State closed();

    State state() const { return m_state; }
    int status() const { return m_status; }
    // The first header of that name (names compare case-insensitively).
    QByteArray header(const QByteArray &name) const;
    const QByteArray &body() const { return m_body; }
    const QString &errorText() const { return m_error; }

private:
    struct Parser;
    friend struct Parser;

    void fail(const QString &why);

    std::unique_ptr<Parser> m_parser;
    qint64 m_bodyLimit;
    State m_state = State::Reading;
    bool m_anyBytes = false;
    int m_status = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    bool m_inValue = false;
    QByteArray m_body;
    QString m_error;
};
