/*
 * Shows the names and file details of the selected media clips, and lets the name be edited and
 * the clips be deleted. refresh() is the one place that fills the cells: it walks the selection,
 * takes names from DisplayNames and details from the metadata provider, and signals the rows that
 * differ. It runs when the selection or the clips change, and again when the provider announces a
 * reading for a clip shown at the last refresh. Renames and deletions go to the undo manager as
 * commands and leave the cells as they are until such a change comes back.
 */
#include "orbisk/property_models/media_clip_property_model.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/media_clip_commands.h"
#include "orbisk/models/action_helpers.h"

#include "lx_engine/appengine/media_metadata_provider.h"
#include "lx_objects/display_names.h"
#include "lx_objects/media_clip.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/selection/selection_manager.h"
#include "tarnix_core/tarnix_app/set_property_command.h"

#include <QAction>
#include <QCoreApplication>

namespace {

constexpr uint32_t ClipBits = 256;

QString mediaTr(const char *text) { return QCoreApplication::translate("AbstractPropertyModel", text); }

// The stored name, not the display name that refresh() shows. The rename command gets this
// function as the counterpart to setName.
QString storedClipName(const MediaClip &clip) { return clip.name(); }

} // namespace

MediaClipPropertyModel::MediaClipPropertyModel(const MediaClipPropertyServices &services, QObject *parent)
    : AbstractPropertyModel(parent), m_delete(std::make_unique<QAction>()), m_shown(ClipBits)
{
    Tarnix::millisecondsMetaType();
    m_delete->setEnabled(false);
    m_delete->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    connect(m_delete.get(), &QAction::triggered, this, [this] {
        // The selection is read when the action fires, so the command gets the clips selected at
        // that moment and not those of the last refresh.
        const bitvector clips = selectedClips();
        if (clips.any())
            push(std::make_unique<DeleteMediaClipsCommand>(clips, m_services.engine));
    });
    retranslateActions();
    reloadIcons();
    setServices(services);
}

MediaClipPropertyModel::~MediaClipPropertyModel() = default;

// Can be called repeatedly: the old connection is dropped first, so a reading is not delivered
// twice. refresh() passes m_services itself, which makes the assignment a self-assignment.
void MediaClipPropertyModel::setServices(const MediaClipPropertyServices &services)
{
    m_services = services;
    // Afterwards the handle tests false. If no provider is found below it stays so, and refresh()
    // knows to try again.
    disconnect(m_providerConnection);
    // The provider is made after the model; its readings are connected on
    // first use of the services that know it.
    if (MediaMetaDataProvider *provider = m_services.metaData ? m_services.metaData() : nullptr)
        m_providerConnection = connect(provider, &MediaMetaDataProvider::metaDataChanged, this,
                                       &MediaClipPropertyModel::onMetaDataRead, Qt::QueuedConnection);
}

bool MediaClipPropertyModel::push(std::unique_ptr<ArchiveCommand> command)
{
    LumekUndoManager *manager = m_services.undo ? m_services.undo() : nullptr;
    return manager && manager->push(std::move(command));
}

// Without a selection manager the result is an empty set of size 0, so code that tests a bit by id
// has to check the size first.
bitvector MediaClipPropertyModel::selectedClips() const
{
    LumekSelectionManager *manager = m_services.selection ? m_services.selection() : nullptr;
    return manager ? manager->selection(MediaClip::ARRAY_ID) : bitvector();
}

std::vector<int32_t> MediaClipPropertyModel::properties() const
{
    return {Name, Format, Resolution, Duration, FrameRate, Bitrate};
}

QAction *MediaClipPropertyModel::action(int32_t id) const { return id == DeleteAction ? m_delete.get() : nullptr; }

void MediaClipPropertyModel::retranslateActions()
{
    setActionTexts(m_delete.get(), mediaTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Delete")),
                   mediaTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Delete the selected media")));
}

void MediaClipPropertyModel::reloadIcons() { m_delete->setIcon(themeIcon(QStringLiteral("delete"))); }

std::chrono::milliseconds MediaClipPropertyModel::toMilliseconds(const QVariant &value)
{
    const int type = Tarnix::millisecondsMetaType();
    if (value.userType() == type)
        return value.value<std::chrono::milliseconds>();
    if (value.canConvert(type)) {
        // convert() changes the variant in place and can fail even when canConvert() agreed, so it
        // works on a copy and its result is checked.
        QVariant converted = value;
        if (converted.convert(type))
            return converted.value<std::chrono::milliseconds>();
    }
    return std::chrono::milliseconds(0);
}

QVariant MediaClipPropertyModel::value(int32_t id) const
{
    switch (id) {
    case Name:
        return cellValue(m_name);
    case Format:
        return cellValue(m_format);
    case Resolution:
        return cellValue(m_resolution);
    case Duration:
        // The cell counts milliseconds as a plain qint64, so the value is wrapped in the chrono
        // type here instead of going through cellValue().
        return m_duration.state() == PropertyCell<qint64>::One
                   ? QVariant::fromValue(std::chrono::milliseconds(m_duration.value()))
                   : QVariant();
    case FrameRate:
        return cellValue(m_frameRate);
    case Bitrate:
        return cellValue(m_bitrate);
    default:
        return QVariant();
    }
}

AbstractPropertyModel::Flags MediaClipPropertyModel::flags(int32_t id) const
{
    // Clips with generated and given names mixed put the cell in its Several state, so holds(true)
    // fails and the flag is left out.
    if (id == Name)
        return m_nameGenerated.holds(true) ? Flags(Enabled | Visible) | Flags(Flag(DefaultValue))
                                           : Flags(Enabled | Visible);
    return Visible;
}

bool MediaClipPropertyModel::setValue(int32_t id, const QVariant &value)
{
    if (id != Name)
        return false;
    const QString text = value.toString();
    std::vector<Archive::ObjectId> ids;
    // Clips that already store this text are left out, as are ids without an object. With three
    // clips selected and one already called "Intro", setting "Intro" renames two; if all three had
    // it, no command is pushed and the result is false.
    for (Archive::ObjectId clip : objectIdsOf(selectedClips())) {
        const auto object = Archive::getObject<MediaClip>(clip, 0);
        if (object && object->name() != text)
            ids.push_back(clip);
    }
    if (ids.empty())
        return false;
    // Every rename is its own step.
    return push(std::make_unique<SetPropertyCommand<MediaClip, QString>>(
        mediaTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Set media name")), ids, text,
        static_cast<void (MediaClip::*)(const QString &)>(&MediaClip::setName), &storedClipName, false, Name));
}

void MediaClipPropertyModel::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    if (deselected.containsArray(MediaClip::ARRAY_ID) || selected.containsArray(MediaClip::ARRAY_ID))
        refresh();
}

void MediaClipPropertyModel::onMediaClipsChanged()
{
    if (selectedClips().any())
        refresh();
}

// Compares with the set kept by the last refresh. The size check comes first because that set can
// be shorter than the clip's id, or empty. The connection is queued, so this runs from the event
// loop and not inside the provider's emit.
void MediaClipPropertyModel::onMetaDataRead(Archive::ObjectId clip)
{
    if (clip < m_shown.size() && m_shown.test(clip))
        refresh();
}

void MediaClipPropertyModel::refresh()
{
    // The provider is asked without waiting: a clip read later is announced
    // by the provider and refreshes the model then.
    if (!m_providerConnection && m_services.metaData)
        setServices(m_services);
    MediaMetaDataProvider *provider = m_services.metaData ? m_services.metaData() : nullptr;
    const bitvector clips = selectedClips();
    // Kept so that onMetaDataRead() can tell whether a late reading concerns a clip on the page.
    m_shown = clips;
    PropertyCell<QString> name, format, resolution;
    PropertyCell<bool> generated;
    PropertyCell<qint64> duration;
    PropertyCell<double> frameRate, bitrate;
    for (Archive::ObjectId clip : objectIdsOf(clips)) {
        bool isDefault = false;
        name.add(DisplayNames::mediaClipName(qint32(clip), &isDefault));
        generated.add(isDefault);
        // A clip without details yet still counts for the name but adds nothing to the other
        // cells. With two clips selected and one read, the resolution row shows that one's value
        // until the second reading triggers a refresh.
        const std::optional<MediaClipInfo> info = provider ? provider->metaData(clip, false) : std::nullopt;
        if (!info)
            continue;
        format.add(info->format);
        resolution.add(info->resolutionText());
        duration.add(info->duration);
        frameRate.add(info->frameRate);
        bitrate.add(info->bitrate);
    }
    // Both cells are compared because the name can stay the same text while it turns from
    // generated to given, which changes the row's flags but not its value.
    if (name != m_name || generated != m_nameGenerated) {
        m_name = name;
        m_nameGenerated = generated;
        emitValueChanged(Name);
        emitFlagsChanged(Name);
    }
    // Assigns before it signals, so a listener that calls value() from the signal reads the new
    // value.
    auto update = [this](auto &held, const auto &fresh, int id) {
        if (held == fresh)
            return;
        held = fresh;
        emitValueChanged(id);
    };
    update(m_format, format, Format);
    update(m_resolution, resolution, Resolution);
    update(m_duration, duration, Duration);
    update(m_frameRate, frameRate, FrameRate);
    update(m_bitrate, bitrate, Bitrate);
    m_delete->setEnabled(clips.any());
}
