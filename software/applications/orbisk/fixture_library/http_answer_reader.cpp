#include "orbisk/fixture_library/http_answer_reader.h"

#include <http_parser.h>

struct HttpAnswerReader::Parser
{
    http_parser parser;
    http_parser_settings settings;

    static HttpAnswerReader &reader(http_parser *parser)
    {
        return *static_cast<HttpAnswerReader *>(parser->data);
    }

    // Pausing stops the parser at once; the reader's state says why.
    static int stop(http_parser *parser, const QString &why)
    {
        reader(parser).fail(why);
        http_parser_pause(parser, 1);
        return 0;
    }

    static int onHeaderField(http_parser *parser, const char *at, size_t length)
    {
        HttpAnswerReader &r = reader(parser);
        if (r.m_headers.isEmpty() || r.m_inValue) {
            if (r.m_headers.size() >= MaxHeaders)
                return stop(parser,
                            QStringLiteral("the answer has more than %1 header lines").arg(MaxHeaders));
            r.m_headers.append(QPair<QByteArray, QByteArray>());
        }
        r.m_inValue = false;
        r.m_headers.last().first.append(at, int(length));
        return 0;
    }

    static int onHeaderValue(http_parser *parser, const char *at, size_t length)
    {
        HttpAnswerReader &r = reader(parser);
        if (r.m_headers.isEmpty())
            return stop(parser, QStringLiteral("the answer has a header value without a name"));
        r.m_inValue = true;
        r.m_headers.last().second.append(at, int(length));
        return 0;
    }

    static int onHeadersComplete(http_parser *parser)
    {
        HttpAnswerReader &r = reader(parser);
        r.m_status = int(parser->status_code);
        // The parser takes a status of fewer than three digits.
        if (r.m_status < 100)
            return stop(parser, QStringLiteral("the answer's status %1 is not valid").arg(r.m_status));
        if (r.m_status / 100 == 1)
            return 0;
        // Nothing but the plain body is asked for; an encoded one would be
        // stored as it came.
        const QByteArray encoding = r.header("Content-Encoding").trimmed().toLower();
        if (!encoding.isEmpty() && encoding != "identity")
            return stop(parser,
                        QStringLiteral("the answer is encoded (%1)").arg(QString::fromLatin1(encoding)));
        if ((parser->flags & F_CHUNKED) == 0 && parser->content_length != ULLONG_MAX &&
            parser->content_length > quint64(r.m_bodyLimit))
            return stop(parser, QStringLiteral("the answer is larger than %1 bytes").arg(r.m_bodyLimit));
        return 0;
    }

    static int onBody(http_parser *parser, const char *at, size_t length)
    {
        HttpAnswerReader &r = reader(parser);
        if (quint64(r.m_body.size()) + length > quint64(r.m_bodyLimit))
            return stop(parser, QStringLiteral("the answer is larger than %1 bytes").arg(r.m_bodyLimit));
        r.m_body.append(at, int(length));
        return 0;
    }

    static int onMessageComplete(http_parser *parser)
    {
        HttpAnswerReader &r = reader(parser);
        if (r.m_state != State::Reading)
            return 0;
        if (r.m_status / 100 == 1) {
            // The final answer follows on the same connection.
            r.m_status = 0;
            r.m_headers.clear();
            r.m_inValue = false;
            r.m_body.clear();
            return 0;
        }
        r.m_state = State::Complete;
        http_parser_pause(parser, 1);
        return 0;
    }
};

HttpAnswerReader::HttpAnswerReader(qint64 bodyLimit)
    : m_parser(std::make_unique<Parser>()), m_bodyLimit(bodyLimit)
{
    http_parser_init(&m_parser->parser, HTTP_RESPONSE);
    m_parser->parser.data = this;
    http_parser_settings_init(&m_parser->settings);
    m_parser->settings.on_header_field = &Parser::onHeaderField;
    m_parser->settings.on_header_value = &Parser::onHeaderValue;
    m_parser->settings.on_headers_complete = &Parser::onHeadersComplete;
    m_parser->settings.on_body = &Parser::onBody;
    m_parser->settings.on_message_complete = &Parser::onMessageComplete;
}

HttpAnswerReader::~HttpAnswerReader() = default;

void HttpAnswerReader::fail(const QString &why)
{
    if (m_state != State::Reading)
        return;
    m_state = State::Failed;
    m_error = why;
}

HttpAnswerReader::State HttpAnswerReader::read(const char *data, qint64 size)
{
    // The parser takes a read of no bytes for the end of the connection.
    if (m_state != State::Reading || size <= 0)
        return m_state;
    m_anyBytes = true;
    http_parser_execute(&m_parser->parser, &m_parser->settings, data, size_t(size));
    const http_errno error = HTTP_PARSER_ERRNO(&m_parser->parser);
    if (m_state == State::Reading && error != HPE_OK)
        fail(QStringLiteral("the answer is not valid HTTP (%1)")
                 .arg(QLatin1String(http_errno_description(error))));
    return m_state;
}

HttpAnswerReader::State HttpAnswerReader::closed()
{
    if (m_state != State::Reading)
        return m_state;
    if (m_anyBytes)
        http_parser_execute(&m_parser->parser, &m_parser->settings, nullptr, 0);
    if (m_state == State::Reading)
        fail(m_anyBytes ? QStringLiteral("the connection ended before the answer was whole")
                        : QStringLiteral("the connection ended without an answer"));
    return m_state;
}

QByteArray HttpAnswerReader::header(const QByteArray &name) const
{
    for (const auto &header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}
