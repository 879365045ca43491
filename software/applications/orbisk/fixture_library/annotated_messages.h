#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Collects messages, each with an annotation (a file path, or empty).
class MultipleAnnotatedMessageHandler
{
public:
    virtual ~MultipleAnnotatedMessageHandler() = default;
    virtual void addMessage(const QString &message, const QString &annotation)
    {
        m_messages.append(qMakePair(message, annotation));
    }
    const QList<QPair<QString, QString>> &messages() const { return m_messages; }

private:
    QList<QPair<QString, QString>> m_messages;
};
