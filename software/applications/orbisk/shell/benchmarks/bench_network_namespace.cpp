// A launched application engine starts controller discovery: the benchmarks
// run in a network namespace of their own, with loopback up, so that no
// probe leaves the machine. The executable re-runs itself there first.
#include "os/tests/network_namespace_reexec.h"

namespace {

__attribute__((constructor)) void shellBenchEnterNetworkNamespace()
{
    reexecInNetworkNamespace("benchmark");
}

} // namespace
