#pragma once

#include <QString>

#include <functional>

namespace Archive {
class archive_exception;
}

// What the runner of undoable edits reports to the application: a committed
// edit, or one that failed with an archive error or with anything else. The
// text names the edit; an error hook is called only when one is installed.
namespace EditHooks {

std::function<void()> &success();
std::function<void(const QString &text, const Archive::archive_exception &error)> &archiveError();
std::function<void(const QString &text)> &otherError();

} // namespace EditHooks
