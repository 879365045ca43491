#pragma once

#include "tarnix_core/archive/archive_directory.h"

class Trigger;
class DaliScene;

// The user's order of the triggers and of the DALI scenes.
using TriggerDirectory = ArchiveDirectory<Trigger, 16>;
using DaliSceneDirectory = ArchiveDirectory<DaliScene, 13>;

template <> struct Archive::DirectoryTypeCode<Trigger, 16>
{
    static constexpr uint32_t value = 170;
};
template <> struct Archive::DirectoryTypeCode<DaliScene, 13>
{
    static constexpr uint32_t value = 201;
};
