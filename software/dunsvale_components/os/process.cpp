/*
 * Wraps Linux process calls: testing a process by id, starting a detached program and finding a
 * folder closed to other users. The functions share no state and can be called in any order. The
 * folder search rests on three local checks: the name must be a single path component, the parent
 * must not be writable by others, and the folder itself must be a real directory of this user with
 * mode 0700. Failures come back as false or an empty string.
 */
#include "os/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace Os {

namespace {

bool privateDirectory(const std::string& path, bool create)
{
    if (create && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st{};
    // lstat looks at the link itself, so a symbolic link is refused even when it points to a
    // folder of ours.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

// A directory owned by us that others cannot write into, so nobody can swap the parts below it.
bool trustedParent(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 022) == 0;
}

bool validComponent(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

int32_t currentProcessId()
{
    return int32_t(::getpid());
}

std::string executablePath()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    // readlink adds no terminating zero, so the returned length bounds the string.
    return std::string(buffer, size_t(n));
}

bool allowTracer(int64_t pid)
{
#ifdef PR_SET_PTRACER
    return ::prctl(PR_SET_PTRACER, static_cast<unsigned long>(pid), 0, 0, 0) == 0;
#else
    (void)pid;
    return true;
#endif
}

bool processExists(int64_t pid)
{
    // Signal 0 only tests; EPERM means the process exists but we may not signal it. Ids of 0 or
    // below would address process groups.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

bool startDetached(const std::string &program, const std::vector<std::string> &arguments,
                   const std::string &workingFolder, int64_t *pid)
{
    std::vector<char *> argv;
    std::string first = program;
    std::vector<std::string> rest = arguments;
    argv.push_back(&first[0]);
    for (std::string &argument : rest)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child changes folder before it loads the program, so a relative program path is looked
    // up from workingFolder.
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // What this process blocks or ignores (a broken pipe) is not the new program's business.
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    sigaddset(&mask, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &mask);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // A spawn, unlike a fork, does not copy this process's page tables: for a large
    // program at start that is milliseconds.
    pid_t child = 0;
    const int failed = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        // posix_spawn returns the error number instead of setting errno.
        errno = failed;
        return false;
    }
    if (pid)
        *pid = child;
    // A child that ends unwaited stays a zombie, so this thread waits for it. The id is captured
    // by value because the function may return first.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

std::string privateCrashFolder(const std::string& servicesName)
{
    if (!validComponent(servicesName))
        return {};
    // With a runtime folder of /run/user/1000 and the name app the result is /run/user/1000/app;
    // if a check fails, the search goes on to ~/.cache/app/crashes.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        const std::string base(runtime);
        if (!base.empty() && base[0] == '/' && trustedParent(base)) {
            const std::string folder = base + "/" + servicesName;
            if (privateDirectory(folder, true))
                return folder;
        }
    }
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return {};
    std::string path = std::string(home) + "/.cache";
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    path += "/" + servicesName;
    if (!privateDirectory(path, true))
        return {};
    path += "/crashes";
    if (!privateDirectory(path, true))
        return {};
    return path;
}

} // namespace Os
