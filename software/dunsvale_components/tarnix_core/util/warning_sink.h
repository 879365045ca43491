#pragma once

// The refusals that operations below the window code report to the user
// (capacity, media): the application shell installs a sink that shows a
// modal message box; tests install their own. Without one the warning goes
// to the debug output.

#include <QString>

#include <functional>

struct CapacityWarningText
{
    // Empty: the box keeps its default title.
    QString title;
    QString text;
    QString informativeText;
};

using WarningTextSink = std::function<void(const CapacityWarningText &)>;

// Answers the sink it replaces.
WarningTextSink setWarningSink(WarningTextSink sink);
void showWarning(const CapacityWarningText &warning);
