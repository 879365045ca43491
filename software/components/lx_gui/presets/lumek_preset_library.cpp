/*
 * Fills the template library with factories and keeps the project's template indexes in step with
 * it. Construction registers the built-in templates; media templates are added and removed later,
 * identified by the resource id of their clip. Indexes live in a stored state object:
 * assignNewTemplateIndexes writes numbers for entries that lack one, while assignProjectIndexes
 * reads the stored numbers and hands them to the base library. Adding a single media template does
 * not assign its index, so the bulk add and the change handler do that once their entries are in
 * place.
 */
#include "lx_gui/presets/lumek_preset_library.h"

#include "lx_gui/presets/media_preset_template.h"
#include "lx_gui/presets/templates_flicker.h"
#include "lx_gui/presets/templates_noise_mesh.h"
#include "lx_gui/presets/templates_particles.h"
#include "lx_gui/presets/templates_patterns.h"
#include "lx_gui/presets/templates_rainbow.h"
#include "lx_gui/presets/templates_sequences.h"
#include "lx_gui/presets/templates_steps.h"
#include "lx_gui/presets/templates_two_colour.h"
#include "lx_gui/presets/templates_uniform.h"

#include "lx_objects/display_names.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/programming/programming_state.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <set>

namespace PresetTemplates {

namespace {

constexpr Archive::ArrayId LibraryMiscArray = 0;

// The template object is built only when the factory is asked for one. The type must offer
// ClassName, displayName(), tags() and a constructor taking the library, and builtInEntry supplies
// its identifier under ClassName.
template <typename T> void libraryAddBuiltIn(Library &library)
{
    Library::Entry entry;
    entry.uuid = builtInEntry(T::ClassName).identifier;
    entry.factory = std::make_unique<ConcreteFactory<T>>(
        [] { return T::displayName(); }, [](Library &owner) { return std::make_unique<T>(owner); },
        T::tags());
    library.addTemplate(std::move(entry));
}

// The cast gives null both for a missing object and for one of another class, so callers need a
// single test.
const PresetTemplateState *libraryState(const Archive::ObjectPtr<Archive::ObjectBase> &object)
{
    return dynamic_cast<const PresetTemplateState *>(object.get());
}

} // namespace

LumekPresetLibrary::LumekPresetLibrary(MediaMetaDataProvider &provider, QObject *parent)
    : Library(parent), m_provider(provider)
{
    registerBuiltInTemplates();
}

QUuid LumekPresetLibrary::defaultTemplateUuid() const
{
    return builtInEntry(ColourSequencePresetTemplate::ClassName).identifier;
}

// QT_TRANSLATE_NOOP only marks the word for translation, so the source text is returned.
// MediaPresetTemplate::tags() passes the same word to translatedTags, and the two must stay equal.
const char *LumekPresetLibrary::mediaTag()
{
    return QT_TRANSLATE_NOOP("PresetTemplates", "Media");
}

void LumekPresetLibrary::registerBuiltInTemplates()
{
    libraryAddBuiltIn<AcidSymmetryPresetTemplate>(*this);
    libraryAddBuiltIn<AmorphousPresetTemplate>(*this);
    libraryAddBuiltIn<AuroraPresetTemplate>(*this);
    libraryAddBuiltIn<BarcodePresetTemplate>(*this);
    libraryAddBuiltIn<BrimstonePresetTemplate>(*this);
    libraryAddBuiltIn<ChasePresetTemplate>(*this);
    libraryAddBuiltIn<ColdWaterPresetTemplate>(*this);
    libraryAddBuiltIn<ColourSamplePresetTemplate>(*this);
    libraryAddBuiltIn<ColourSequenceChasePresetTemplate>(*this);
    libraryAddBuiltIn<ColourSequenceHaloPresetTemplate>(*this);
    libraryAddBuiltIn<ColourSequencePresetTemplate>(*this);
    libraryAddBuiltIn<ColourSequenceWipePresetTemplate>(*this);
    libraryAddBuiltIn<ColourStormPresetTemplate>(*this);
    libraryAddBuiltIn<CurtainsInTheBreezePresetTemplate>(*this);
    libraryAddBuiltIn<DreamingCityPresetTemplate>(*this);
    libraryAddBuiltIn<EscapeVelocityPresetTemplate>(*this);
    libraryAddBuiltIn<FlickerPresetTemplate>(*this);
    libraryAddBuiltIn<FluctuationPresetTemplate>(*this);
    libraryAddBuiltIn<GradientPresetTemplate>(*this);
    libraryAddBuiltIn<HaloPresetTemplate>(*this);
    libraryAddBuiltIn<BenthorelPresetTemplate>(*this);
    libraryAddBuiltIn<MagmaFlowPresetTemplate>(*this);
    libraryAddBuiltIn<NebulaPresetTemplate>(*this);
    libraryAddBuiltIn<NeoPresetTemplate>(*this);
    libraryAddBuiltIn<OscillatePresetTemplate>(*this);
    libraryAddBuiltIn<OutbreakPresetTemplate>(*this);
    libraryAddBuiltIn<PlasmaWebPresetTemplate>(*this);
    libraryAddBuiltIn<RadarPresetTemplate>(*this);
    libraryAddBuiltIn<RadioactiveDecayPresetTemplate>(*this);
    libraryAddBuiltIn<RainbowChasePresetTemplate>(*this);
    libraryAddBuiltIn<RainbowHaloPresetTemplate>(*this);
    libraryAddBuiltIn<RainbowPresetTemplate>(*this);
    libraryAddBuiltIn<RainbowWipePresetTemplate>(*this);
    libraryAddBuiltIn<RaindropsPresetTemplate>(*this);
    libraryAddBuiltIn<RevolutionPresetTemplate>(*this);
    libraryAddBuiltIn<ShimmerPresetTemplate>(*this);
    libraryAddBuiltIn<ShowTheWayPresetTemplate>(*this);
    libraryAddBuiltIn<SingleChasePresetTemplate>(*this);
    libraryAddBuiltIn<SingleColourPresetTemplate>(*this);
    libraryAddBuiltIn<SingleHaloPresetTemplate>(*this);
    libraryAddBuiltIn<SingleWipePresetTemplate>(*this);
    libraryAddBuiltIn<SteamCloudPresetTemplate>(*this);
    libraryAddBuiltIn<StrobePresetTemplate>(*this);
    libraryAddBuiltIn<SunshotPresetTemplate>(*this);
    libraryAddBuiltIn<VignettePresetTemplate>(*this);
    libraryAddBuiltIn<WhitePresetTemplate>(*this);
    libraryAddBuiltIn<WipePresetTemplate>(*this);
    libraryAddBuiltIn<YinYangPresetTemplate>(*this);
}

void LumekPresetLibrary::addMediaTemplate(Archive::ObjectId clipId)
{
    const auto clip = Archive::getObject<MediaClip>(clipId, 0);
    if (!clip)
        return;
    const QUuid uuid = clip->resourceId;
    // The factory captures the provider itself through this reference, not the library, so the
    // provider must outlive the factory and the templates it makes.
    MediaMetaDataProvider &provider = m_provider;
    Entry entry;
    entry.uuid = uuid;
    entry.squarePreview = false;
    // The name is looked up at each query, so that a renamed clip shows its new name.
    entry.factory = std::make_unique<ConcreteFactory<MediaPresetTemplate>>(
        [clipId] { return DisplayNames::mediaClipName(qint32(clipId)); },
        [uuid, clipId, &provider](Library &owner) {
            return std::make_unique<MediaPresetTemplate>(owner, uuid, clipId, provider);
        },
        MediaPresetTemplate::tags());
    addTemplate(std::move(entry));
}

void LumekPresetLibrary::assignProjectIndexes()
{
    const PresetTemplateState *state =
        libraryState(Archive::getObject(LibraryMiscArray, PresetTemplateState::OBJECT_ID, 0));
    // With no stored state the library's present indexes are left as they are.
    if (!state)
        return;
    QMap<QUuid, quint16> indexes;
    for (const auto &[uuid, index] : state->orderNumbers)
        indexes.insert(uuid, index);
    assignIndices(indexes);
}

void LumekPresetLibrary::addMediaTemplates()
{
    Archive::ObjectIterator<MediaClip> clips = Archive::objects<MediaClip>(0);
    // The ids are gathered first, so that the walk over the clips has ended before templates are
    // added.
    std::vector<Archive::ObjectId> ids;
    while (clips.next())
        ids.push_back(clips->objectId());
    for (Archive::ObjectId id : ids)
        addMediaTemplate(id);
    assignProjectIndexes();
}

void LumekPresetLibrary::removeMediaTemplates()
{
    // The templates to remove are found through the clips in the archive, so this has to run while
    // the project's clips are still there.
    Archive::ObjectIterator<MediaClip> clips = Archive::objects<MediaClip>(0);
    std::vector<QUuid> uuids;
    while (clips.next())
        uuids.push_back(clips->resourceId);
    for (const QUuid &uuid : uuids)
        removeTemplate(uuid);
    clearIndices();
}

void LumekPresetLibrary::assignNewTemplateIndexes()
{
    // Tested first: editing another class's object would store it as changed.
    if (!libraryState(Archive::getLatestObject(LibraryMiscArray, PresetTemplateState::OBJECT_ID, 0)))
        return;
    auto object = Archive::editObject(LibraryMiscArray, PresetTemplateState::OBJECT_ID);
    auto *state = dynamic_cast<PresetTemplateState *>(object.get());
    if (!state)
        return;
    // Numbers already given are never changed, because stored presets refer to them. This set
    // makes the test for a free number independent of what nextNumber() returns.
    std::set<quint16> used;
    for (const auto &entry : state->orderNumbers)
        used.insert(entry.second);
    quint16 next = state->nextNumber();
    for (const Entry &entry : entries()) {
        if (state->orderNumbers.count(entry.uuid))
            continue;
        // 0xFFFF means none, and an index in use would make stored presets name
        // another template: past the top the lowest free index is taken.
        if (next == 0xFFFF || used.count(next)) {
            // With 0, 1 and 3 in use and next at 3, the scan from 0 stops at 2. The following
            // entry then starts at 3, finds it in use and scans again, reaching 4. Stopping at
            // 0xFFFF also keeps the 16-bit counter from wrapping round for ever.
            next = 0;
            while (next != 0xFFFF && used.count(next))
                ++next;
            // Here 0 to 0xFFFE are all taken, so the remaining entries stay without an index.
            if (next == 0xFFFF)
                return;
        }
        state->orderNumbers[entry.uuid] = next;
        used.insert(next);
        ++next;
    }
}

// Removals are handled in a pass of their own before additions. If one change set drops a clip and
// adds another with the same resource id, a later removal would take away the new template.
// Objects of other classes fail the casts and are passed over.
void LumekPresetLibrary::updateMediaTemplates(const Archive::ChangeSet &changes)
{
    bool membership = false;
    bool renamed = false;
    for (const Archive::ArrayObjectChange &change : changes) {
        const auto *before = dynamic_cast<const MediaClip *>(change.oldObject.get());
        if (before && !change.newObject) {
            removeTemplate(before->resourceId);
            membership = true;
        }
    }
    for (const Archive::ArrayObjectChange &change : changes) {
        const auto *before = dynamic_cast<const MediaClip *>(change.oldObject.get());
        const auto *after = dynamic_cast<const MediaClip *>(change.newObject.get());
        if (after && !change.oldObject) {
            // The clip is read again by id from view 0, so the change set must already be visible
            // there.
            addMediaTemplate(change.objectId);
            membership = true;
        } else if (after && before && after->id.name() != before->id.name()) {
            // A rename needs no new entry, since the factory looks the name up at each query;
            // listeners only have to be told.
            renamed = true;
        }
    }
    // Done once after both passes, so that added templates receive their stored indexes together.
    if (membership)
        assignProjectIndexes();
    if (renamed)
        emit presetNameChanged();
}

} // namespace PresetTemplates
