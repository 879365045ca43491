#include "tarnix_core/util/edit_hooks.h"

namespace EditHooks {

std::function<void()> &success()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void(const QString &, const Archive::archive_exception &)> &archiveError()
{
    static std::function<void(const QString &, const Archive::archive_exception &)> hook;
    return hook;
}

std::function<void(const QString &)> &otherError()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

} // namespace EditHooks
