#pragma once

#include <QString>

// Receiver of the error and status texts of long operations, which report
// through a reference to one.
class MessageHandler
{
public:
    virtual ~MessageHandler() = default;
    virtual void message(const QString &text) = 0;
    virtual void message(int kind, const QString &text)
    {
        (void)kind;
        message(text);
    }
};
