#pragma once

#include <QString>
#include <QStringList>

// The users one controller on the network reported, as the user name
// validator asks after them.
class NodeUserList
{
public:
    bool hasUser(const QString &name) const { return users.contains(name); }
    QStringList users;
};
