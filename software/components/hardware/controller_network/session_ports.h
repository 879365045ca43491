#pragma once

// The local ports and multicast group of the node controller's session sockets.

#include <QHostAddress>

class QAbstractSocket;

// Binds to the first port from 38008 to 38047 that is free; false when none is.
bool bindFirstFreePort(QAbstractSocket &socket, const QHostAddress &address);
QHostAddress sessionMulticastGroup();
