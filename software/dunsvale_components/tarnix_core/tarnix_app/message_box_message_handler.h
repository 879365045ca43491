#pragma once

#include "tarnix_core/util/message_handler.h"

#include <QString>

// Shows each received text as the detail of a modal box with a fixed title
// and text, parented to the active window.
class MessageBoxMessageHandler : public MessageHandler
{
public:
    MessageBoxMessageHandler(const QString &title, const QString &text) : title(title), text(text) {}
    using MessageHandler::message;
    void message(const QString &received) override;

    QString title;
    QString text;
};
