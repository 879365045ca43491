/*
 * Sets SIGPIPE to ignored for the whole process, so writes return EPIPE.
 */
#include "os/broken_pipes.h"

#include <csignal>

namespace Os {

void ignoreBrokenPipes()
{
    struct sigaction action{};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

} // namespace Os
