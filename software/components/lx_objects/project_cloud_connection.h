#pragma once

#include "tarnix_core/archive/object_base.h"

#include <QtGlobal>

#include <functional>
#include <memory>

// The application's cloud client; it lives in a higher layer, this one only
// holds it.
class CloudConnection;

// Holds the open project's cloud connection for the life of the project;
// never stored (the connection's settings live in the project properties).
class ProjectCloudConnection : public Archive::ObjectBase
{
public:
    static constexpr quint32 ARRAY_ID = 37;
    static constexpr quint32 OBJECT_ID = 34;

    std::shared_ptr<CloudConnection> connection;

    // Makes a connection of its own from another; the layer that defines
    // CloudConnection installs it. Without it a copy holds no connection.
    using ConnectionCloner = std::function<std::shared_ptr<CloudConnection>(const CloudConnection &)>;
    static ConnectionCloner &connectionCloner();

    // A copy owns a new connection: edits of one never reach the other.
    ProjectCloudConnection *clone() const override;
};
