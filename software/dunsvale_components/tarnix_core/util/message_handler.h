#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Receiver of the error and status texts of long operations, which report
// through a reference to one.
class MessageHandler
{
public:
    virtual ~MessageHandler() = default;
    virtual void message(const QString &text) = 0;
    // The leading argument is for callers that sort their messages; every
    // sink ignores it.
    virtual void message(int kind, const QString &text)
    {
        (void)kind;
        message(text);
    }
};

// A sink for messages that carry a value the caller may use, such as the
// file or object concerned.
class AnnotatedMessageHandler : public MessageHandler
{
public:
    using MessageHandler::message;
    virtual void annotatedMessage(const QString &text, const QVariant &annotation) = 0;
};

struct AnnotatedMessage
{
    QString text;
    QVariant annotation;
};

class AnnotatedMessageList
{
public:
    const QList<AnnotatedMessage> &messages() const { return m_messages; }

protected:
    QList<AnnotatedMessage> m_messages;
};

// Keeps every message in arrival order; plain ones without an annotation.
class MultipleAnnotatedMessageHandler : public AnnotatedMessageList, public AnnotatedMessageHandler
{
public:
    using AnnotatedMessageHandler::message;
    void message(const QString &text) override { m_messages.append(AnnotatedMessage{text, QVariant()}); }
    void annotatedMessage(const QString &text, const QVariant &annotation) override
    {
        m_messages.append(AnnotatedMessage{text, annotation});
    }
};

// The sink is itself the text of the last message it received.
class LastMessageHandler : public QString, public MessageHandler
{
public:
    using MessageHandler::message;
    void message(const QString &text) override { QString::operator=(text); }
};
