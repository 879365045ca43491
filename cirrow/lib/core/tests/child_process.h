#ifndef CIRROW_CORE_TESTS_CHILD_PROCESS_H
#define CIRROW_CORE_TESTS_CHILD_PROCESS_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

// A program the test starts, with its standard input and output piped. Every
// wait is bounded; the destructor ends the program.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string> &argv, const std::vector<std::string> &env = {})
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            for (const std::string &e : env) putenv(const_cast<char *>(e.c_str()));
            std::vector<char *> args;
            for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
    }
    ~ChildProcess()
    {
        closeInput();
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGTERM);
            if (wait(2000) < -1) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        if (stdout_ >= 0) close(stdout_);
    }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool started() const { return pid_ > 0; }

    void write(const std::string &data)
    {
        size_t done = 0;
        while (stdin_ >= 0 && done < data.size()) {
            ssize_t n = ::write(stdin_, data.data() + done, data.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
    }
    void closeInput()
    {
        if (stdin_ >= 0) close(stdin_);
        stdin_ = -1;
    }

    // One line of output without its line end; false on end of output or time-out.
    bool readLine(std::string &line, int timeoutMs)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            size_t nl = buffered_.find('\n');
            if (nl != std::string::npos) {
                line = buffered_.substr(0, nl);
                buffered_.erase(0, nl + 1);
                return true;
            }
            if (!fill(deadline)) return false;
        }
    }
    // Everything up to the end of output (bounded by the time-out).
    std::string readAll(int timeoutMs)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (fill(deadline)) {
        }
        std::string all;
        all.swap(buffered_);
        return all;
    }
    // Exit status, -1 for a signal, -2 when it is still running after the time-out.
    int wait(int timeoutMs)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int status = 0;
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (r < 0 || std::chrono::steady_clock::now() >= deadline) return r < 0 ? -1 : -2;
            usleep(10000);
        }
    }

private:
    bool fill(std::chrono::steady_clock::time_point deadline)
    {
        if (stdout_ < 0) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{stdout_, POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0) return false;
        char buf[4096];
        ssize_t n = read(stdout_, buf, sizeof buf);
        if (n <= 0) return false;
        buffered_.append(buf, size_t(n));
        return true;
    }

    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    bool exited_ = false;
    std::string buffered_;
};

// The npm packages of the dependency script, for tests that run a Node peer.
inline std::string nodeModulesDir() { return std::string(TIRNEL_SOURCE_DIR) + "/.deps/node/node_modules"; }

inline std::string testDataPath(const std::string &name) { return std::string(TIRNEL_TEST_DATA_DIR) + "/" + name; }

// Runs a Node script from tests/data with the given input; its whole output.
inline std::string runNodeScript(const std::string &script, const std::string &input, int timeoutMs = 20000)
{
    ChildProcess node({"node", testDataPath(script)}, {"NODE_PATH=" + nodeModulesDir()});
    node.write(input);
    node.closeInput();
    std::string out = node.readAll(timeoutMs);
    node.wait(timeoutMs);
    return out;
}

#endif
