/*
 * Keeps one process-wide sink, which setWarningSink() swaps and showWarning() calls, with the
 * debug output as the fallback while it is empty.
 */
#include "tarnix_core/util/warning_sink.h"

#include "tarnix_core/util/debug.h"

#include <utility>

namespace {

WarningTextSink &installedWarningSink()
{
    // Built on first use, so a sink can also be installed during static initialisation.
    static WarningTextSink sink;
    return sink;
}

} // namespace

WarningTextSink setWarningSink(WarningTextSink sink)
{
    WarningTextSink previous = std::move(installedWarningSink());
    installedWarningSink() = std::move(sink);
    return previous;
}

void showWarning(const CapacityWarningText &warning)
{
    const WarningTextSink &sink = installedWarningSink();
    if (sink) {
        sink(warning);
        return;
    }
    Tarnix::debugPrintf("%s %s\n", qUtf8Printable(warning.text), qUtf8Printable(warning.informativeText));
}
