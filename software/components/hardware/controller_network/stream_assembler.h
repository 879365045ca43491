#pragma once

// Cuts a session's byte stream into whole messages: it finds the magic, reads
// the header, drops a header whose length no message can have (the stream
// then resynchronises on the next magic) and reads the rest.

#include <QByteArray>

class QIODevice;

class StreamAssembler
{
public:
    // Takes bytes from `socket` until one message is whole (true, the message in
    // `message`) or the bytes available are used up (false). `position` and
    // `buffer` hold the message in progress between calls and belong to the caller.
    static bool next(QIODevice &socket, int &position, QByteArray &buffer, QByteArray &message);
};
