#pragma once

#include <QtGlobal>

#include <map>
#include <set>

namespace VastelOperations {
// Per timeline ObjectId, the timeline rows whose programming must be rebuilt.
using PendingRebuild = std::map<quint32, std::set<quint32>>;
} // namespace VastelOperations
