#include "tarnix_core/util/warning_sink.h"

#include "tarnix_core/util/debug.h"

#include <utility>

namespace {

WarningSink &installedWarningSink()
{
    static WarningSink sink;
    return sink;
}

} // namespace

WarningSink setWarningSink(WarningSink sink)
{
    WarningSink previous = std::move(installedWarningSink());
    installedWarningSink() = std::move(sink);
    return previous;
}

void showWarning(const CapacityWarningText &warning)
{
    const WarningSink &sink = installedWarningSink();
    if (sink) {
        sink(warning);
        return;
    }
    Tarnix::debugPrintf("%s %s\n", qUtf8Printable(warning.text), qUtf8Printable(warning.informativeText));
}
