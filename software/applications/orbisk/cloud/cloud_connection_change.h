#pragma once

// Whether a chosen remote-site connection would change what the project
// stores, and writing it: the site fields of the project properties and the
// project's own connection record. Inside the caller's edit on database 0.

#include "lx_objects/project_cloud_connection.h"

#include <memory>

namespace CloudConnectionChange {

// Null asks whether the project stores a connection to disconnect.
bool isEffective(const std::shared_ptr<ProjectCloudLink> &connection);
// Null clears the stored connection.
void apply(const std::shared_ptr<ProjectCloudLink> &connection);

} // namespace CloudConnectionChange
