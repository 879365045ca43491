#pragma once

#include "tarnix_core/archive/object_base.h"

#include <QString>
#include <QtGlobal>

#include <memory>

// The project's link to its cloud site, held in memory only.
class ProjectCloudLink
{
public:
    virtual ~ProjectCloudLink() = default;
    // A connection of its own with the same settings.
    virtual std::shared_ptr<ProjectCloudLink> clone() const { return std::make_shared<ProjectCloudLink>(*this); }

    QString originDomain;
    QString apiHost;
    QString siteId;
    QString siteName;
};

// Holds the open project's cloud connection for the life of the project;
// never stored (the connection's settings live in the project properties).
class ProjectCloudConnection : public Archive::ObjectBase
{
public:
    static constexpr quint32 ARRAY_ID = 37;
    static constexpr quint32 OBJECT_ID = 34;

    std::shared_ptr<ProjectCloudLink> connection;

    // A copy owns a new connection: edits of one never reach the other.
    ProjectCloudConnection *clone() const override;
};
