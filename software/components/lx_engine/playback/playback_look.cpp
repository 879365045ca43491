// Turning a look into play elements on the fixels of a playback, and the
// override and DALI levels applied to single fixels.

#include "lx_engine/playback/playback.h"

#include "lx_engine/playback/look_template.h"
#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/playel_dali.h"
#include "lx_engine/playback/playel_nuv.h"
#include "lx_engine/playback/playel_video.h"
#include "lx_engine/playback/playfix_element.h"
#include "lx_engine/programming/presets/frame_array_registry.h"

#include "lx_engine/programming/presets/pixel_map.h"

#include "lx_objects/frame_array.h"
#include "lx_objects/pixel_matrix.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/debug.h"

#include <algorithm>
#include <typeinfo>

namespace {

// An object that cannot be read from the archive becomes an empty pointer, which the callers treat
// as nothing to play. Only archive_exception is caught; any other exception still ends the build.
template <class T> Archive::ObjectPtr<T> playbacksLookObject(uint32_t objectId)
{
    try {
        return Archive::getObject<T>(objectId, 0);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

PlayFixElement *playbacksFixElement(uint32_t fixel)
{
    PlayFixElementBase *element = PlaybackEngine::instance().element(fixel);
    // Nearly every element is of the exact class: a type compare instead of
    // the cross-cast search, which a cue pays once per fixel.
    if (element && typeid(*element) == typeid(PlayFixElement))
        return static_cast<PlayFixElement *>(element);
    // Classes derived from PlayFixElement fail the exact type compare and are found here. A null
    // element stays null, so callers have one check for a fixel that is absent or of another kind.
    return dynamic_cast<PlayFixElement *>(element);
}

// The element's model has hue tables at all.
bool playbacksHueTables(const PlayFixElement *element)
{
    const FixtureModel *model = element ? element->model() : nullptr;
    return model && !model->hueTables.empty();
}

// The low half of an element's key. Key 0x00020005 splits into cue key 5 here and layer 2 in
// playbacksLayer.
uint16_t playbacksCueKey(uint32_t key)
{
    return uint16_t(key & 0xFFFF);
}

uint16_t playbacksLayer(uint32_t key)
{
    return uint16_t(key >> 16);
}

// The parameter, not the look's element, decides the value width: a 16-bit channel gets the
// unsigned short form of the template. The element is initialised before it is moved into the
// parameter, because e is empty after the move.
template <template <class> class El>
void playbacksInsertLtp(PlaybackBase *playback, uint32_t key, const Lkel &element, PlayParam &param,
                        const PlayElBuildContext &context, bool replace)
{
    if (param.description().sixteenBit) {
        auto e = std::make_unique<El<unsigned short>>(playback, playbacksCueKey(key), playbacksLayer(key));
        e->initialise(element, param, context);
        param.insertElement(std::move(e), replace);
    } else {
        auto e = std::make_unique<El<unsigned char>>(playback, playbacksCueKey(key), playbacksLayer(key));
        e->initialise(element, param, context);
        param.insertElement(std::move(e), replace);
    }
}

// A level without effect, as overrides and held values are put on a channel.
void playbacksInsertLive(PlaybackBase *playback, PlayParam &param, PlayFixContext *fixture, uint16_t value,
                         int32_t fade, uint32_t path, uint32_t fadeKind)
{
    const int32_t start = playback->time();
    if (param.description().sixteenBit) {
        // Live elements carry 0xFFFF as cue key and as layer instead of a key made from the build
        // counter, and they are inserted with replace set, unlike a build's elements, which follow
        // the build's own flag.
        auto e = std::make_unique<LtpPlayEl<unsigned short>>(playback, 0xFFFF, 0xFFFF);
        e->initialiseLive(param.functionId(), value, param, start, fade, path, fadeKind, fixture);
        param.insertElement(std::move(e), true);
    } else {
        auto e = std::make_unique<LtpPlayEl<unsigned char>>(playback, 0xFFFF, 0xFFFF);
        // Clamped rather than cut: a value of 300 becomes 255 on an 8-bit channel, where a plain
        // cast would give 44.
        e->initialiseLive(param.functionId(), uint8_t(std::min<uint16_t>(value, 0xFF)), param, start, fade, path,
                          fadeKind, fixture);
        param.insertElement(std::move(e), true);
    }
}

// What a fixel's first intensity element says of the fade kind: down, or up
// when the channel is dark at the build, else a crossfade.
uint8_t playbacksFadeBits(const Lkel &element, const PlayParam &param)
{
    // Types 3, 5, 6 and 11 have no fixed level, so they count as the channel's maximum. A release
    // (1) counts as 0, and so do types 7 and 2, which keep the initial value. The remaining types
    // use their stored value.
    const uint32_t type = element.getType();
    int32_t level = 0;
    if (type == 1)
        level = 0;
    else if (type == 3 || type == 5 || type == 6 || type == 11)
        level = param.description().max();
    else if (type != 7 && type != 2)
        level = element.getValue();
    const int32_t p = element.getParam() != 0 ? element.getFiveBitField() : 0;
    // Type 10 gives neither bit, so playbacksFadeKind always answers CrossfadeLit for it.
    if (type == 10)
        return 0;
    // A zero level means down only if the five-bit field is 0 as well. Value 0 with a non-zero
    // field gives MayFadeUp, and whether it is really a fade up is decided later from the
    // channel's output.
    return level == 0 && p == 0 ? LookTemplate::FadesDown : LookTemplate::MayFadeUp;
}

// Second half of the decision: the bits depend only on the look and can be stored in a template,
// while the channel's output has to be read at each build.
uint32_t playbacksFadeKind(uint8_t bits, const PlayParam &param)
{
    if (bits & LookTemplate::FadesDown)
        return PlayElNuv::FadeDown;
    // Must come before output() and lastValue are read; each place in this code that reads
    // output() calls it first.
    param.bringUpRecord();
    // Both the output and lastValue must be 0 for the channel to count as dark. If either still
    // holds a level, the fade is a crossfade.
    if ((bits & LookTemplate::MayFadeUp) && param.output() == 0 && param.lastValue == 0)
        return PlayElNuv::FadeUp;
    return PlayElNuv::CrossfadeLit;
}

} // namespace

// The state of one walk over a look. buildLook creates it on the stack, enterFixel resets the part
// that belongs to a fixel, and addLkel or addPrepared move it on one element at a time. The order
// of the elements matters, since fade kind, cursor and flicker carry over from one element to the
// next on the same fixel.
struct TimedPlayback::LookBuild
{
    const Look *look = nullptr;
    int32_t cueIndex = 0;
    // INT_MAX means no override: each element then brings its own fade and delay. With any other
    // value the elements share this fade, and their own delays are not read.
    int32_t fadeOverride = INT_MAX;
    bool replace = false;
    // One timer shared by the build's frame and sequence elements. It stays null until the first
    // of them needs it, unless buildLook has fetched it for reuse.
    PlaybackVideoTimer *timer = nullptr;

    int32_t fixel = -1;
    bool firstIntensity = true;
    // The fixel's index within the frame array's pixel matrix, or -1 if the matrix does not hold
    // it. frameLooked tells a failed search from one not yet made, so a miss is not searched again
    // for the next colour.
    int32_t frameIndex = -1;
    bool frameLooked = false;
    Archive::ObjectPtr<FrameArray> frameArray;
    bool frameFetched = false;
    // An element's key is keyBase | (its source index & keySource): the
    // build's counter over the index, or one key for a referenced scene's.
    uint32_t buildKey = 0;
    uint32_t keyBase = 0;
    uint32_t keySource = 0xFFFF;
    uint32_t key(uint16_t sourceIndex) const { return keyBase | (sourceIndex & keySource); }
    PlayFixElement *element = nullptr;
    PlayFixElement::ParamCursor cursor;
    // Points into an element that its parameter owns. It is set by a type 6 element and read by
    // the type 7 elements after it on the same fixel, and entering another fixel clears it.
    FlickerResultHolder *flicker = nullptr;
    bool hueTableUsed = false;
    // The fixel's model has hue tables at all.
    bool hueTables = false;
    SequenceBuildCache sequences;

    // A working copy of the playback's fixel mask. A set bit means the fixel is still to be
    // handled; bits are cleared as the build passes, and what remains at the end is set to
    // defaults.
    bitvector mask;
    bool hasMask = false;

    // What the elements start from, kept as they read it: the build's time,
    // the fixel's fade and delay, its fade kind, the effects' start and the
    // fixel's element. Every element reads it, none copies it.
    PlayElBuildContext context{0, 0, 0, 0, 0, nullptr};
};

// Does nothing while the walk stays on the same fixel, so the cursor, fade kind and flicker
// survive between its elements. A negative fixel, or one without a PlayFixElement, leaves element
// null and its elements are skipped.
void TimedPlayback::changeFixel(LookBuild &build, int32_t fixel)
{
    if (fixel == build.fixel)
        return;
    PlayFixElement *element = fixel >= 0 ? playbacksFixElement(uint32_t(fixel)) : nullptr;
    enterFixel(build, fixel, element, playbacksHueTables(element));
}

// Inline: a cue build enters thousands of fixels.
inline __attribute__((always_inline)) void TimedPlayback::enterFixel(LookBuild &build, int32_t fixel,
                                                                     PlayFixElement *element, bool hueTables)
{
    // Nearly no fixel has a hue table to complete: tested here, not in a call per fixel.
    if (build.element && (build.element->flags() & PlayFixElement::HueTableFixture))
        completeHueTable(build);
    // Only now may the fixel change: completeHueTable above still adds elements to the old one and
    // reads its fade and delay from the context.
    build.fixel = fixel;
    // May put INT_MAX in the context when there is no override. The first element that finds its
    // parameter replaces it with its own time, and completeHueTable reads a leftover INT_MAX as 0.
    build.context.fadeTime = build.fadeOverride;
    build.context.delay = 0;
    build.context.fadeKind = 0;
    build.firstIntensity = true;
    build.frameIndex = -1;
    build.frameLooked = false;
    build.frameArray = {};
    build.frameFetched = false;
    build.keyBase = build.buildKey;
    build.keySource = 0xFFFF;
    build.flicker = nullptr;
    build.hueTableUsed = false;
    build.element = element;
    build.context.fixture = element;
    build.hueTables = hueTables;
    if (element)
        build.cursor = element->firstParam();
}

// Gives a hue table fixture a 0 on every parameter of its model when none of the look's elements
// used a hue table. It works on the fixel the walk still stands on, so it has to run before
// leaving that fixel and once more after the last one.
void TimedPlayback::completeHueTable(LookBuild &build)
{
    PlayFixElement *element = build.element;
    if (build.fixel < 0 || !element || !(element->flags() & PlayFixElement::HueTableFixture) || build.hueTableUsed)
        return;
    const FixtureModelElement *model = element->modelElement();
    if (!model)
        return;
    // Set before adding anything, so a second call for the same fixel returns at once.
    build.hueTableUsed = true;
    // The search starts over, since the look's own elements may have moved the cursor past
    // parameters that are needed here.
    build.cursor = element->firstParam();
    const int32_t first = build.context.fadeTime, second = build.context.delay;
    for (auto it = model->parameters.begin(); it != model->parameters.end(); ++it) {
        Lkel value(quint8(it.key()), 0);
        value.setFixelId(quint16(build.fixel));
        value.setFirstTime(first == INT_MAX ? 0 : first);
        value.setSecondTime(second);
        addLkel(build, value);
    }
}

// Handles the types that stand for a level or flicker of their own. addLkel has already found the
// parameter and filled the context with fade kind and times, and unknown types are ignored.
void TimedPlayback::addValueElement(LookBuild &build, const Lkel &element, PlayParam &param, uint32_t key)
{
    const PlayElBuildContext &context = build.context;
    switch (element.getType()) {
    case 0: playbacksInsertLtp<LtpPlayEl>(this, key, element, param, context, build.replace); break;
    case 8: playbacksInsertLtp<TransparencyLtpPlayEl>(this, key, element, param, context, build.replace); break;
    case 9:
        playbacksInsertLtp<TextTransparencyLtpPlayEl>(this, key, element, param, context, build.replace);
        break;
    case 10: playbacksInsertLtp<TextLtpPlayEl>(this, key, element, param, context, build.replace); break;
    case 6: {
        // Flicker on another function than intensity is refused here, so the
        // element's own invariant never meets project data.
        if (element.channel() != PlayFunction::Intensity)
            return;
        if (param.description().sixteenBit) {
            auto e = std::make_unique<FlickerLtpPlayEl<unsigned short>>(this, playbacksCueKey(key),
                                                                       playbacksLayer(key));
            e->initialise(element, param, context);
            // The address is taken before the move, because e is empty once the parameter has the
            // element. The check after the insertion drops the pointer again if the parameter
            // holds nothing of this playback.
            build.flicker = e.get();
            param.insertElement(std::move(e), build.replace);
        } else {
            auto e = std::make_unique<FlickerLtpPlayEl<unsigned char>>(this, playbacksCueKey(key),
                                                                      playbacksLayer(key));
            e->initialise(element, param, context);
            build.flicker = e.get();
            param.insertElement(std::move(e), build.replace);
        }
        // The holder is only read while the parameter keeps the element.
        if (!param.hasPlayback(this))
            build.flicker = nullptr;
        break;
    }
    default: break;
    }
}

// Adds one element of a look to its channel. The steps build on each other: enter the fixel,
// resolve a reference, find the parameter, settle fade kind and times, and only then create the
// play element from the context. A missing fixel, scene or parameter ends the call without adding
// anything.
void TimedPlayback::addLkel(LookBuild &build, const Lkel &element)
{
    changeFixel(build, element.fixelId());
    PlayFixElement *fix = build.element;
    if (!fix)
        return;
    const uint32_t type = element.getType();
    if (type == Lkel::LKEL_REFERENCE) {
        const auto scene = playbacksLookObject<StaticScene>(element.getReferenceId());
        if (!scene)
            return;
        // Without an override, the reference's times hold for all elements of its scene. They go
        // into the context here as well, because the nested calls write the context only while
        // fadeOverride is INT_MAX.
        const bool ownTimes = build.fadeOverride == INT_MAX;
        const int32_t savedFade = build.fadeOverride;
        if (ownTimes) {
            build.fadeOverride = element.getFirstTime();
            build.context.fadeTime = element.getFirstTime();
            build.context.delay = element.getSecondTime();
        }
        // A key of 0 stands for none: the elements keep their own.
        const uint32_t sceneKey = build.buildKey | element.sourceIndex();
        // With build key 0x00020000 and a reference of source index 5, every element of the scene
        // gets 0x00020005; keySource 0 masks out the scene's own indexes.
        build.keyBase = sceneKey ? sceneKey : build.buildKey;
        build.keySource = sceneKey ? 0 : 0xFFFF;
        build.cursor = fix->firstParam();
        const QVector<Lkel> &elements = scene->look.elements();
        // Finds the fixel's first element in the scene. The loop below stops at the first element
        // of another fixel, so it relies on a look keeping a fixel's elements next to each other.
        auto it = std::find_if(elements.begin(), elements.end(),
                               [&](const Lkel &e) { return e.fixelId() == element.fixelId(); });
        for (; it != elements.end() && it->fixelId() == element.fixelId(); ++it) {
            // A scene that references itself would never end.
            if (it->getType() == Lkel::LKEL_REFERENCE)
                continue;
            addLkel(build, *it);
        }
        // The override ends with the scene. The cursor also returns to the first parameter, as the
        // scene's functions may lie behind those of the elements that follow.
        build.fadeOverride = savedFade;
        build.cursor = fix->firstParam();
        return;
    }

    const uint32_t function = element.channel();
    if (build.hueTables && fix->hasHueTable(function))
        build.hueTableUsed = true;
    // A function the element lacks (an effect's intensity on a fixture
    // without a dimmer) must not use up the cursor its later functions need.
    PlayFixElement::ParamCursor found = build.cursor;
    if (!fix->findParam(function, found))
        return;
    // Moves only after a hit, so the next element's search goes on from this parameter.
    build.cursor = found;
    PlayParam &param = *build.cursor->second;

    // Intensity sets the fade kind for itself and for the elements that follow on this fixel;
    // those before it use the 0 set on entering. A release does so only if it is the first
    // intensity element, so it cannot undo the kind set by a level before it.
    if (function == PlayFunction::Intensity && (type != 1 || build.firstIntensity)) {
        build.firstIntensity = false;
        build.context.fadeKind = playbacksFadeKind(playbacksFadeBits(element, param), param);
    }
    if (build.fadeOverride == INT_MAX) {
        build.context.fadeTime = element.getFirstTime();
        build.context.delay = element.getSecondTime();
    }
    const uint32_t key = build.key(element.sourceIndex());

    switch (type) {
    // A release adds no element. It asks the parameter to let go of this playback's element with
    // the given cue key, using the fade time just settled.
    case 1: param.releaseKey(this, build.context.baseTime, playbacksCueKey(key), build.context.fadeTime); return;
    case 4: Tarnix::debugPrintf("AddLkel failed for LiveVideoEl\n"); return;
    case 3: {
        if (function < 1 || function > 3)
            return;
        // Fetched once per fixel, even if that fails: the fixel's other colours reuse the array
        // named by its first frame element. Entering the next fixel clears the flag.
        if (!build.frameFetched) {
            build.frameFetched = true;
            build.frameArray = playbacksLookObject<FrameArray>(element.getFrameRefId());
        }
        if (!build.frameArray)
            return;
        if (!build.frameLooked) {
            build.frameLooked = true;
            const auto &matrices = PlaybackEngine::instance().pixelMatrices();
            const auto matrix = matrices.find(build.frameArray->pixelMatrixId());
            if (matrix != matrices.end()) {
                const auto index = matrix->second.find(uint32_t(build.fixel));
                if (index != matrix->second.end())
                    build.frameIndex = int32_t(index->second);
            }
        }
        if (build.frameIndex < 0)
            return;
        MappedFileRefPtr file = FrameArrayRegistry::instance().open(
            build.frameArray->objectId(), PlaybackEngine::instance().frameArrayFolder(), -1);
        if (!file || !file->file())
            return;
        if (!build.timer)
            build.timer = videoTimer(build.cueIndex, build.context.baseTime, false);
        const PlayElBuildContext &context = build.context;
        auto e = std::make_unique<VideoPlayEl>(this, playbacksCueKey(key), param.description().sixteenBit,
                                               build.timer, std::move(file));
        // The colour is passed as an index from 0, so function 1 gives 0 and function 3 gives 2.
        e->initialise(element, param, context, uint16_t(build.frameIndex), uint8_t(function - 1));
        param.insertElement(std::move(e), build.replace);
        return;
    }
    case 5:
    // Both types step through a sequence of the look and differ in what drives them: type 5
    // follows the build's video timer, type 7 the flicker element added earlier on the same fixel.
    // Without that flicker, type 7 adds nothing.
    case 7: {
        const int sequenceId = element.getSequenceRefId();
        const auto &sequences = build.look->sequences();
        const LookSequence *sequence =
            sequenceId >= 0 && size_t(sequenceId) < sequences.size() ? &sequences[size_t(sequenceId)] : nullptr;
        // A damaged project may name a sequence the look lacks: skipped.
        if (!build.sequences.values(sequence, function))
            return;
        const PlayElBuildContext &context = build.context;
        if (type == 5) {
            if (!build.timer)
                build.timer = videoTimer(build.cueIndex, build.context.baseTime, false);
            auto e = std::make_unique<SequencePlayEl<VideoTimer>>(this, playbacksCueKey(key), build.timer, sequence);
            e->initialise(element, param, context, build.sequences);
            param.insertElement(std::move(e), build.replace);
        } else {
            if (!build.flicker)
                return;
            auto e = std::make_unique<SequencePlayEl<FlickerResultHolder>>(this, playbacksCueKey(key), build.flicker,
                                                                           sequence);
            e->initialise(element, param, context, build.sequences);
            param.insertElement(std::move(e), build.replace);
        }
        return;
    }
    default: addValueElement(build, element, param, key); return;
    }
}

// Does the part of addLkel that gives the same result at every build and stores it per element, so
// entry i belongs to element i of the look. What depends on the moment, such as channel output,
// override and timer, is left to addPrepared. Any change to addLkel's fixel, cursor or fade rules
// has to be made here too.
void TimedPlayback::prepareLook(const Look &look, LookTemplate &prepared) const
{
    using Kind = LookTemplate::Kind;
    // The entries hold plain pointers to fixture elements and parameters. Storing the epoch lets
    // buildLook notice that the elements have changed and prepare again before it uses them.
    prepared.epoch = PlaybackEngine::instance().elementsEpoch();
    prepared.entries.clear();
    prepared.levels.clear();
    prepared.sequences.clear();
    const QVector<Lkel> &elements = look.elements();
    prepared.entries.resize(size_t(elements.size()));
    SequenceBuildCache sequences;
    // The build's own walk: the fixel it stands on and where its parameter
    // search stands, as addLkel moves them.
    int32_t fixel = -1;
    PlayFixElement *fix = nullptr;
    uint8_t fixelBits = 0;
    PlayFixElement::ParamCursor cursor;
    for (int i = 0; i < elements.size(); ++i) {
        const Lkel &element = elements[i];
        LookTemplate::Entry &entry = prepared.entries[size_t(i)];
        const uint32_t type = element.getType();
        entry.fixel = element.fixelId();
        // buildLook expands these itself and then forgets its fixel. Doing the same here makes the
        // next element enter its fixel afresh, with the cursor at the first parameter.
        if (type == Lkel::LKEL_PREPARED_FRAMES) {
            fixel = -1;
            continue;
        }
        // These carry only a scene's DALI levels. buildLook applies them directly and never asks
        // for their entry.
        if (type == Lkel::LKEL_REFERENCE && element.fixelId() == 0xFFFF)
            continue;
        if (int32_t(entry.fixel) != fixel) {
            fixel = entry.fixel;
            fix = playbacksFixElement(entry.fixel);
            fixelBits = playbacksHueTables(fix) ? LookTemplate::HueTables : 0;
            if (fix)
                cursor = fix->firstParam();
        }
        entry.fixture = fix;
        entry.bits = fixelBits;
        if (!fix) {
            entry.kind = Kind::NoElement;
            continue;
        }
        if (type == Lkel::LKEL_REFERENCE) {
            // A referenced scene is still resolved by addLkel at the build, which leaves the
            // cursor at the first parameter, so the walk here continues from there.
            cursor = fix->firstParam();
            continue;
        }
        const uint32_t function = element.channel();
        if ((fixelBits & LookTemplate::HueTables) && fix->hasHueTable(function))
            entry.bits |= LookTemplate::HueTable;
        PlayFixElement::ParamCursor found = cursor;
        if (!fix->findParam(function, found)) {
            // The cursor stays where it was, just as in addLkel, so the fixel's next function is
            // still found.
            entry.kind = Kind::NoParam;
            continue;
        }
        cursor = found;
        entry.cursor = found;
        PlayParam &param = *found->second;
        entry.param = &param;
        uint8_t path = 0;
        switch (type) {
        case 0:
            entry.kind = Kind::Level;
            // An index into prepared.levels, taken before the push. Sequence entries use the same
            // field as an index into prepared.sequences.
            entry.setup = uint32_t(prepared.levels.size());
            prepared.levels.push_back(LtpSetup::of(element, param.defaultPath(), param.description().sixteenBit));
            path = prepared.levels.back().path;
            break;
        case 1: entry.kind = Kind::Release; break;
        case 5: {
            const int sequenceId = element.getSequenceRefId();
            const auto &looked = look.sequences();
            const LookSequence *sequence =
                sequenceId >= 0 && size_t(sequenceId) < looked.size() ? &looked[size_t(sequenceId)] : nullptr;
            const QVector<qint32> *values = sequences.values(sequence, function);
            if (!values) {
                // Leaves the switch but not the loop round: an ignored intensity sequence still
                // sets the fade kind for the elements after it, so its bits and times have to be
                // stored as well.
                entry.kind = Kind::Ignored;
                break;
            }
            entry.kind = Kind::Sequence;
            entry.setup = uint32_t(prepared.sequences.size());
            prepared.sequences.push_back({SequenceSetup::of(element, param, *values, sequences), sequence});
            path = prepared.sequences.back().setup.path;
            break;
        }
        // Nothing is stored beyond fixel, fixture, parameter and cursor; the entry keeps the kind
        // it was created with.
        default: continue;
        }
        if (function == PlayFunction::Intensity) {
            entry.bits |= LookTemplate::Intensity | playbacksFadeBits(element, param);
            if (type == 1)
                entry.bits |= LookTemplate::ReleaseKind;
        }
        if (param.description().sixteenBit)
            entry.bits |= LookTemplate::Wide;
        entry.firstTime = element.getFirstTime();
        entry.secondTime = element.getSecondTime();
        entry.sourceIndex = element.sourceIndex();
        // With this flag the path is worked out at each build. Otherwise it is stored for fade
        // kinds 0, 1 and 2, and the build only picks one by the kind it finds.
        if (fix->flags() & PlayFixContext::HueTableElement) {
            entry.bits |= LookTemplate::FixturePath;
        } else {
            for (uint32_t kind = 0; kind < 3; ++kind)
                entry.paths[kind] = PlayElNuv::pathForFadeKind(path, function, fix, kind);
        }
    }
}

// Inline in the build's loop: a cue of a looping timeline runs it for every
// element of its look.
inline __attribute__((always_inline)) void TimedPlayback::addPrepared(LookBuild &build, const LookTemplate &prepared,
                                                                      size_t index, const Lkel &element)
{
    using Kind = LookTemplate::Kind;
    // Plays one prepared element with the same effect on the walk as addLkel. Both may be used
    // within one look, so this one must leave fixel, cursor, fade kind and times as addLkel would.
    const LookTemplate::Entry &entry = prepared.entries[index];
    if (entry.kind == Kind::Built) {
        addLkel(build, element);
        return;
    }
    if (int32_t(entry.fixel) != build.fixel)
        enterFixel(build, entry.fixel, entry.fixture, entry.has(LookTemplate::HueTables));
    if (entry.kind == Kind::NoElement)
        return;
    // Comes before the NoParam return, because a hue table counts as used even if the function has
    // no parameter. Otherwise completeHueTable would add zeros on top.
    if (entry.has(LookTemplate::HueTable))
        build.hueTableUsed = true;
    if (entry.kind == Kind::NoParam)
        return;
    // Not needed for this element, but one that goes through addLkel next on the same fixel
    // searches from here.
    build.cursor = entry.cursor;
    PlayParam &param = *entry.param;
    if (entry.has(LookTemplate::Intensity) && (!entry.has(LookTemplate::ReleaseKind) || build.firstIntensity)) {
        build.firstIntensity = false;
        build.context.fadeKind = playbacksFadeKind(entry.bits, param);
    }
    if (build.fadeOverride == INT_MAX) {
        build.context.fadeTime = entry.firstTime;
        build.context.delay = entry.secondTime;
    }
    const uint32_t key = build.key(entry.sourceIndex);
    if (entry.kind == Kind::Release) {
        param.releaseKey(this, build.context.baseTime, playbacksCueKey(key), build.context.fadeTime);
        return;
    }
    // Returns only after the fade kind and times are updated, since later elements of the fixel
    // read them.
    if (entry.kind == Kind::Ignored)
        return;
    const PlayElBuildContext &context = build.context;
    const uint32_t function = element.channel();
    // Gives the path for the fade kind found at this build. Stored paths cover kinds 0 to 2, and
    // min keeps a higher kind within the array.
    const auto pathOf = [&](uint8_t path) {
        return entry.has(LookTemplate::FixturePath)
                   ? PlayElNuv::pathForFadeKind(path, function, build.element, build.context.fadeKind)
                   : entry.paths[std::min<uint32_t>(build.context.fadeKind, 2)];
    };
    if (entry.kind == Kind::Sequence) {
        const LookTemplate::Sequence &sequence = prepared.sequences[entry.setup];
        if (!build.timer)
            build.timer = videoTimer(build.cueIndex, build.context.baseTime, false);
        auto e = std::make_unique<SequencePlayEl<VideoTimer>>(this, playbacksCueKey(key), build.timer,
                                                              sequence.source);
        e->start(sequence.setup, context, pathOf(sequence.setup.path));
        // Kept only to compare addresses: after the move the parameter owns the element, so this
        // pointer must not be used to reach into it.
        const PlayEl *added = e.get();
        param.insertElement(std::move(e), build.replace);
        // A loop's next cue: the chase's new element goes straight on top.
        if (param.elements().front().get() == added)
            PlayBatches::offerInserted(param);
        return;
    }
    const LtpSetup &level = prepared.levels[entry.setup];
    const PlayEl *added;
    if (entry.has(LookTemplate::Wide)) {
        auto e = std::make_unique<LtpPlayEl<unsigned short>>(this, playbacksCueKey(key), playbacksLayer(key));
        e->start(level, context, pathOf(level.path));
        added = e.get();
        param.insertElement(std::move(e), build.replace);
    } else {
        auto e = std::make_unique<LtpPlayEl<unsigned char>>(this, playbacksCueKey(key), playbacksLayer(key));
        e->start(level, context, pathOf(level.path));
        added = e.get();
        param.insertElement(std::move(e), build.replace);
    }
    // A fade on top joins its batch now, as a chase's element does.
    if (param.elements().front().get() == added)
        PlayBatches::offerInserted(param);
}

// Turns one prepared frames element into ordinary ones: for each fixel of the pixel matrix a full
// intensity, a frame element per colour from cyan to yellow and, where the fixture has it, a
// colour temperature. Here the element's channel holds the matrix id, the upper half of word 4 the
// frame array id and its raw value the temperature.
void TimedPlayback::expandPixels(LookBuild &build, const Lkel &element)
{
    const auto matrix = playbacksLookObject<PixelMatrix>(element.channel());
    if (!matrix)
        return;
    const uint16_t frameArrayId = uint16_t(element.word(4) >> 16);
    const uint16_t temperature = element.rawValue();
    // The mapping modes only shift a pixel's times; every pixel starts with
    // the element's own first time.
    const int32_t firstTime = element.getFirstTime();
    for (const PixelMapEntry &pixel : pixelMapOf(*matrix)) {
        for (const quint32 fixel : pixel.elementIds) {
            if (build.hasMask) {
                if (!build.mask.testBit(fixel)) {
                    Tarnix::debugPrintf("Skipping pixel for fixelId %d\n", int(fixel));
                    continue;
                }
                // Clearing the bit marks the fixel as handled: later elements of the look skip it,
                // and so do the defaults at the end of buildLook.
                build.mask.clearBit(fixel);
            }
            PlayFixElement *fix = playbacksFixElement(fixel);
            PlayParam *intensity = fix ? fix->param(PlayFunction::Intensity) : nullptr;
            if (!intensity)
                continue;
            // Added before the colours, so that the fade kind it settles also holds for them.
            // 0x10000 is the top of the fraction scale and gives the full value of the channel's
            // range.
            Lkel level(PlayFunction::Intensity, intensity->description().range.valueAt(0x10000));
            level.setFixelId(quint16(fixel));
            level.setSourceIndex(element.sourceIndex());
            level.setSourceFlags(element.sourceFlags());
            level.setFirstTime(firstTime);
            addLkel(build, level);
            for (quint8 f = PlayFunction::Cyan; f <= PlayFunction::Yellow; ++f) {
                // A copy keeps the element's flag bits and scaled value.
                Lkel frame = element;
                frame.setType(Lkel::LKEL_FRAME_REF);
                frame.setChannel(f);
                frame.setValue(frameArrayId);
                frame.setFixelId(quint16(fixel));
                frame.setFirstTime(firstTime);
                frame.setSecondTime(0);
                addLkel(build, frame);
            }
            if (PlayParam *ct = fix->param(PlayFunction::ColourTemperature)) {
                // Scales 0 to 0xFFFF up to the fraction scale of 0 to 0x10000: 0xFFFF becomes
                // exactly 0x10000, and 0x8000 stays 0x8000 after rounding down.
                const uint32_t fraction = uint32_t((uint64_t(temperature) * 0x10000) / 0xFFFF);
                Lkel value(PlayFunction::ColourTemperature, ct->description().range.valueAt(fraction));
                value.setFixelId(quint16(fixel));
                value.setSourceIndex(element.sourceIndex());
                value.setSourceFlags(element.sourceFlags());
                value.setFirstTime(firstTime);
                addLkel(build, value);
            }
        }
    }
}

// Plays a look on this playback in a fixed order: release entries, then the elements one by one,
// then defaults for masked fixels the look left out, and last its DALI levels. A fade of INT_MAX
// keeps the elements' own times. With a template the elements go through addPrepared, otherwise
// through addLkel.
void TimedPlayback::buildLook(const Look &look, int32_t time, int32_t cueIndex, int32_t fade,
                              bool replaceSamePlayback, bool reuseTimer, LookTemplate *prepared)
{
    // Has to precede the walk, as a template of an older epoch may point to elements that no
    // longer exist.
    if (prepared && prepared->epoch != PlaybackEngine::instance().elementsEpoch())
        prepareLook(look, *prepared);
    LookBuild build;
    build.look = &look;
    build.cueIndex = cueIndex;
    build.fadeOverride = fade;
    build.replace = replaceSamePlayback;
    build.context.baseTime = time;
    // The build counter becomes the layer in the upper half of the key, so build 3 starts from
    // 0x00030000. Only the counter's low 16 bits fit, which means layers repeat after 65536
    // builds.
    build.buildKey = build.keyBase = uint32_t(m_buildCounter) << 16;
    if (reuseTimer)
        build.timer = videoTimer(cueIndex, time, true);
    // Effects start at the engine's tick or at the build's time, depending on the flag, counted
    // from the playback's video time base. The difference is taken in 64 bits and narrowed
    // afterwards.
    build.context.effectStartTime =
        int32_t(((flags() & VideoFromTick) ? int64_t(PlaybackEngine::instance().tick()) : time) - m_videoTimeBase);

    // Release entries: by cue key, then fade time, each a set of fixels.
    for (const auto &byKey : look.elementIndex()) {
        for (const auto &byFade : byKey.second) {
            for (const ElementRun &run : byFade.second) {
                for (uint32_t bit = 0; bit < run.bits.size(); ++bit) {
                    if (!run.bits.testBit(bit))
                        continue;
                    // A run stores its fixels as bits from firstIndex on: bit 3 of a run starting
                    // at 100 is fixel 103.
                    const uint32_t fixel = uint32_t(run.firstIndex) + bit;
                    // A missing or empty mask lets every fixel through; only a mask with a size
                    // restricts the release.
                    if (m_fixelMask && m_fixelMask->size() > 0 && !m_fixelMask->testBit(fixel)) {
                        Tarnix::debugPrintf("Skipping release lkel for fixelId %d\n", int(fixel));
                        continue;
                    }
                    PlayFixElement *element = playbacksFixElement(fixel);
                    if (!element)
                        continue;
                    for (uint32_t f = 0; f <= 4; ++f) {
                        if (PlayParam *p = element->param(f))
                            p->releaseKey(this, time, uint16_t(byKey.first), byFade.first);
                    }
                }
            }
        }
    }

    build.hasMask = m_fixelMask && m_fixelMask->size() > 0;
    // Copied because the build clears bits as it goes, while m_fixelMask must stay whole for the
    // next build.
    if (build.hasMask)
        build.mask = *m_fixelMask;

    int32_t previous = -1;
    const QVector<Lkel> &elements = look.elements();
    for (int i = 0; i < elements.size(); ++i) {
        const Lkel &element = elements[i];
        const uint32_t type = element.getType();
        if (type == Lkel::LKEL_PREPARED_FRAMES) {
            expandPixels(build, element);
            // Completes the last pixel while the walk still stands on it. After that -1, which
            // matches no fixel id, forces the next element to enter its fixel anew.
            completeHueTable(build);
            build.fixel = -1;
            build.element = nullptr;
            build.context.fixture = nullptr;
            continue;
        }
        // Fixel 0xFFFF marks a reference that belongs to no single fixel: only the scene's DALI
        // levels are applied, and its other elements are not played.
        if (type == Lkel::LKEL_REFERENCE && element.fixelId() == 0xFFFF) {
            if (const auto scene = playbacksLookObject<StaticScene>(element.getReferenceId()))
                applyDali(scene->look.daliElements());
            continue;
        }
        // Only a masked build keeps track of the fixels it passed.
        if (build.hasMask) {
            const uint32_t fixel = element.fixelId();
            if (!build.mask.testBit(fixel)) {
                Tarnix::debugPrintf("Skipping lkel for fixelId %d\n", int(fixel));
                continue;
            }
            // A fixel's bit is cleared when another fixel follows, not at its first element. For
            // fixels 7, 7, 9 the second 7 still passes, and bit 7 goes when 9 arrives. A 7 after
            // that would be skipped, so a fixel's elements must stand together.
            if (previous >= 0 && previous != int32_t(fixel))
                build.mask.clearBit(uint32_t(previous));
            previous = int32_t(fixel);
        }
        if (prepared)
            addPrepared(build, *prepared, size_t(i), element);
        else
            addLkel(build, element);
    }
    // No other fixel follows the last one, so its bit is cleared here; otherwise it would still
    // count as left out below.
    if (previous >= 0 && build.hasMask)
        build.mask.clearBit(uint32_t(previous));

    // The bits still set are masked fixels the look did not touch. They fade to their defaults
    // unless the look has DALI levels for them or this playback already holds one of their
    // parameters.
    if (build.hasMask) {
        const int32_t defaultsFade = fade == INT_MAX ? look.fadeTime() : fade;
        for (uint32_t fixel = 0; fixel < build.mask.size() && fixel < Vastel::MAX_FIXTURE_ELEMENT_OBJECTS; ++fixel) {
            if (!build.mask.testBit(fixel) || look.daliElements().count(fixel))
                continue;
            PlayFixElement *element = playbacksFixElement(fixel);
            if (!element)
                continue;
            // Held from an earlier look on any of its functions: a fixel
            // without a dimmer (colour mixing alone, hue tables) would
            // otherwise lose its programming to each later look.
            const auto &params = element->params();
            if (std::any_of(params.begin(), params.end(),
                            [this](const auto &entry) { return entry.second->hasPlayback(this); }))
                continue;
            OverrideValues defaults;
            // Asks for the default value on all five functions, by the -3 rule of applyOverride.
            for (int i = 0; i < 5; ++i)
                defaults.words[size_t(i)] = -3;
            applyOverride(fixel, defaultsFade, 0, defaults, false);
        }
    }
    // enterFixel completes a fixel only when the walk moves on, so the last one needs this call.
    completeHueTable(build);
    ++m_buildCounter;
    if (!look.daliElements().empty())
        applyDali(look.daliElements());
}

// Applies the first five words to intensity, cyan, magenta, yellow and colour temperature. -1
// leaves a function alone, -2 holds its present output, -3 takes the channel's default, and other
// values are a fraction clamped to 0 to 0x10000. The words are written to only when report is set.
void TimedPlayback::applyOverride(uint32_t fixel, int32_t fade, int32_t path, OverrideValues &values, bool report)
{
    PlayFixElement *element = playbacksFixElement(fixel);
    if (!element)
        return;
    PlayParam *intensity = element->param(PlayFunction::Intensity);
    // The intensity word decides the fade kind for all five functions. If it is -1 or -2, or the
    // fixture has no intensity, the kind remains a crossfade.
    uint32_t fadeKind = PlayElNuv::CrossfadeLit;
    const int32_t word0 = values.words[0];
    if (word0 != -1 && word0 != -2 && intensity) {
        const uint16_t next = word0 == -3 ? intensity->description().defaultValue
                                          : intensity->description().range.valueAt(uint32_t(std::clamp(word0, 0, 0x10000)));
        if (next == 0)
            fadeKind = PlayElNuv::FadeDown;
        else if ((intensity->bringUpRecord(), intensity->output() == 0 && intensity->lastValue == 0))
            fadeKind = PlayElNuv::FadeUp;
    }
    const uint32_t functions[5] = {PlayFunction::Intensity, PlayFunction::Cyan, PlayFunction::Magenta,
                                   PlayFunction::Yellow, PlayFunction::ColourTemperature};
    for (int word = 0; word < 5; ++word) {
        const int32_t v = values.words[size_t(word)];
        if (v == -1)
            continue;
        PlayParam *param = element->param(functions[word]);
        if (!param)
            continue;
        const ParamRange &range = param->description().range;
        // Words 1 to 3 are the colours, whose channels run opposite to the words. A cyan word of
        // 0x4000 becomes 0xC000 on the channel, and the report turns the present value back the
        // same way.
        const bool subtractive = word >= 1 && word <= 3;
        if (v == -2) {
            param->bringUpRecord();
            const uint16_t present = param->output();
            // Holding puts the present output on the channel as a live level with fade 0, whatever
            // fade the caller gave.
            playbacksInsertLive(this, *param, element, present, 0, uint32_t(-1), fadeKind);
            if (report) {
                const uint32_t f = std::min<uint32_t>(range.fractionOf(present), 0x10000);
                values.words[size_t(word)] = int32_t(subtractive ? 0x10000 - f : f);
            }
            continue;
        }
        uint16_t level = 0;
        if (v == -3) {
            level = param->description().defaultValue;
        } else {
            const uint32_t f = uint32_t(std::clamp(v, 0, 0x10000));
            level = range.valueAt(subtractive ? 0x10000 - f : f);
        }
        playbacksInsertLive(this, *param, element, level, fade, uint32_t(path), fadeKind);
    }
    // A hue table fixture gets a live 0 on every parameter it has, with the same fade and fade
    // kind, independent of the individual words.
    if (element->flags() & PlayFixElement::HueTableFixture) {
        for (const auto &entry : element->params())
            playbacksInsertLive(this, *entry.second, element, 0, fade, uint32_t(path), fadeKind);
    }
}

void TimedPlayback::applyOverrideToSet(const bitvector &fixels, const OverrideValues &values)
{
    // Words 5 and 6 carry fade time and path for the whole set. INT_MAX and -1 stand for not given
    // and become 0.
    const int32_t fade = values.words[5] == INT_MAX ? 0 : values.words[5];
    const int32_t path = values.words[6] == -1 ? 0 : values.words[6];
    for (uint32_t fixel = 0; fixel < fixels.size() && fixel < Vastel::MAX_FIXTURE_ELEMENT_OBJECTS; ++fixel) {
        if (!fixels.testBit(fixel))
            continue;
        // applyOverride takes the words by reference and may write to them, so each fixel starts
        // from its own copy of the const values.
        OverrideValues copy = values;
        applyOverride(fixel, fade, path, copy, false);
    }
}

void TimedPlayback::applyOverrideToList(const std::vector<uint32_t> &elementIds, const OverrideValues &values)
{
    const int32_t fade = values.words[5] == INT_MAX ? 0 : values.words[5];
    const int32_t path = values.words[6] == -1 ? 0 : values.words[6];
    // Only the first fixel reports the values it holds.
    bool first = true;
    for (uint32_t fixel : elementIds) {
        OverrideValues copy = values;
        applyOverride(fixel, fade, path, copy, first);
        first = false;
    }
}

// Puts DALI levels on the fixels in two ways: as play elements on the channels, and as one request
// per fixel to those whose element is a DaliPlayFixElement. Fixels without an element are skipped.
void TimedPlayback::applyDali(const std::map<quint32, DaliEl> &map)
{
    for (const auto &entry : map) {
        PlayFixElement *element = playbacksFixElement(entry.first);
        if (!element)
            continue;
        DaliLevels request;
        request.fadeCode = entry.second.option;
        for (auto it = entry.second.levels.begin(); it != entry.second.levels.end(); ++it) {
            const uint32_t function = it.key();
            uint8_t level = it.value();
            // The request keeps the level as stored, and does so even for a function without a
            // parameter. The colours are inverted only for the play element: a cyan of 200 is sent
            // as 200 but played as 55.
            request.levels[function] = level;
            PlayParam *param = element->param(function);
            if (!param)
                continue;
            if (function >= PlayFunction::Cyan && function <= PlayFunction::Yellow)
                level = uint8_t(255 - level);
            auto e = std::make_unique<DaliPlayEl>(this, 0, 0);
            e->setUp(function, *param, level, request.fadeCode, m_position);
            param->insertElement(std::move(e), false);
        }
        // Sent after the loop, so the fixture gets all its levels and the fade code together.
        if (auto *dali = dynamic_cast<DaliPlayFixElement *>(element))
            dali->sendLevels(request);
    }
}
