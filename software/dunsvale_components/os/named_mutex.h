#pragma once

#include <memory>
#include <string>

class QLockFile;

namespace Os {

// A named mutex shared between the processes of one user: a lock file in the
// user's runtime folder. Creating it with initial ownership takes the lock
// when no other process holds it; the lock goes with the object or the process.
class NamedMutex
{
public:
    NamedMutex();
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // true when this process now owns the mutex; false when another one does
    // (the name is still held open) or the lock file cannot be made.
    bool create(const std::string& name, bool initialOwner);
    bool owned() const { return m_owned; }

    // The lock file for a name; characters outside file names are replaced.
    static std::string lockFilePath(const std::string& name);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_owned = false;
};

} // namespace Os
