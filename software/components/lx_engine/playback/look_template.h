#pragma once

// What building a look derives from its elements and from the fixture
// elements they name, kept for the next build of the same look. A cue of a
// looping timeline is built again and again from the same elements: only the
// times, the fade kinds and what the channels hold at that moment differ, and
// those are still read at each build.

#include "lx_engine/playback/playel_nuv.h"
#include "lx_engine/playback/playel_video.h"
#include "lx_engine/playback/playfix_element.h"

#include <cstdint>
#include <vector>

struct LookTemplate
{
    enum class Kind : uint8_t
    {
        // Built from the look element as without a template.
        Built,
        // The fixel has no element: the build only moves to it.
        NoElement,
        // The element lacks the function.
        NoParam,
        // Times and fade kind only (a sequence the look lacks, a kind
        // without an element).
        Ignored,
        Level,
        Sequence,
        Release
    };
    enum Bit : uint8_t
    {
        Intensity = 0x01,
        // A release of the intensity decides the fade kind only when first.
        ReleaseKind = 0x02,
        FadesDown = 0x04,
        // Fades up when the channel is dark at the build.
        MayFadeUp = 0x08,
        HueTable = 0x10,
        HueTables = 0x20,
        Wide = 0x40,
        // The path hangs on the fixture's hue components at the build.
        FixturePath = 0x80
    };

    struct Entry
    {
        PlayFixElement *fixture = nullptr;
        PlayParam *param = nullptr;
        // Where the build's parameter search stands after the entry.
        PlayFixElement::ParamCursor cursor;
        int32_t firstTime = 0;
        int32_t secondTime = 0;
        // Into levels or sequences.
        uint32_t setup = 0;
        uint16_t fixel = 0;
        uint16_t sourceIndex = 0;
        Kind kind = Kind::Built;
        uint8_t bits = 0;
        // The path for each fade kind.
        uint8_t paths[3] = {0, 0, 0};
        bool has(Bit bit) const { return (bits & bit) != 0; }
    };
    struct Sequence
    {
        SequenceSetup setup;
        const LookSequence *source = nullptr;
    };

    // The engine's elements epoch the template was made in; 0: none made.
    uint64_t epoch = 0;
    // One per element of the look, in its order.
    std::vector<Entry> entries;
    std::vector<LtpSetup> levels;
    std::vector<Sequence> sequences;
};
