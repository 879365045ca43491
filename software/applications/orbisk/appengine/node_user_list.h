#pragma once

#include <QString>
#include <QStringList>

// Stand-in for the watcher of one controller on the network: the users the
// controller reported. The controller network package replaces it.
class NodeWatcher
{
public:
    bool hasUser(const QString &name) const { return users.contains(name); }
    QStringList users;
};
