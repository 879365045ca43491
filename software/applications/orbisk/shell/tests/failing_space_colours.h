#pragma once

// While it lives, making a space fails half way (its colour step throws),
// and the failures go to the test instead of a message box.

#include "orbisk/commands/space_commands.h"

#include "tarnix_core/util/edit_hooks.h"

#include <QStringList>

#include <functional>
#include <stdexcept>

struct FailingSpaceColours
{
    FailingSpaceColours() : kept(SpaceCommandHooks::installed()), keptError(std::move(EditHooks::otherError()))
    {
        SpaceCommandHooks failing = kept;
        failing.nextColour = [](LumekAppEngine *, quint32) -> quint32 { throw std::runtime_error("no colour"); };
        SpaceCommandHooks::install(failing);
        EditHooks::otherError() = [this](const QString &text) { failures << text; };
    }
    ~FailingSpaceColours()
    {
        SpaceCommandHooks::install(kept);
        EditHooks::otherError() = std::move(keptError);
    }
    FailingSpaceColours(const FailingSpaceColours &) = delete;
    FailingSpaceColours &operator=(const FailingSpaceColours &) = delete;

    SpaceCommandHooks kept;
    std::function<void(const QString &)> keptError;
    QStringList failures;
};
