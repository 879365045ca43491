/*
 * Picks local ports and the multicast group for session sockets from the discovery constants.
 */
#include "hardware/controller_network/session_ports.h"

#include "hardware/controller_network/discovery_protocol.h"

#include <QAbstractSocket>

bool bindFirstFreePort(QAbstractSocket &socket, const QHostAddress &address)
{
    for (int port = Discovery::FIRST_SESSION_PORT; port <= Discovery::LAST_SESSION_PORT; ++port) {
        // Any failed bind moves on to the next port; DontShareAddress keeps other sockets off it.
        if (socket.bind(address, quint16(port), QAbstractSocket::DontShareAddress))
            return true;
    }
    return false;
}

QHostAddress sessionMulticastGroup()
{
    return QHostAddress(Discovery::SESSION_GROUP);
}
