#include "lx_objects/registrations.h"

#include "lx_objects/value_records.h"
#include "lx_objects/yix_panorama.h"
#include "lx_objects/yix_password_store.h"
#include "lx_objects/yix_play_action.h"
#include "lx_objects/yix_playlist.h"
#include "lx_objects/yix_project.h"
#include "lx_objects/yix_records.h"
#include "lx_objects/yix_view_states.h"

#include "tarnix_core/archive/archive_directory.h"
#include "tarnix_core/archive/object_tag.h"
#include "lx_objects/registration_factories.h"

#include "tarnix_core/archive/registry.h"

// The user's order of the playlists.
using PlaylistDirectory = ArchiveDirectory<Yix::Playlist, 4>;
template <> struct Archive::DirectoryTypeCode<Yix::Playlist, 4>
{
    static constexpr uint32_t value = 404;
};

namespace {

using Archive::Registration;
using LxObjects::classFactory;
using LxObjects::recordFactory;

const Registration yixTable[] = {
    {350, "Yix", classFactory<Yix::Project>()},
    {351, "Yix", classFactory<Yix::Panorama>()},
    {352, "Yix", classFactory<Yix::PanoramaViewState>()},
    {353, "Yix", classFactory<Yix::ProjectViewState>()},
    {355, "Yix", classFactory<Yix::Playlist>()},
    {356, "Yix"},
    {357, "Yix", recordFactory<Yix::JumpPlayAction, Yix::PlayAction>()},
    {358, "Yix", recordFactory<Yix::MediaPlayAction, Yix::PlayAction>()},
    {359, "Yix", recordFactory<Yix::DelayPlayAction, Yix::PlayAction>()},
    {360, "Yix", recordFactory<Yix::TriggerPlayAction, Yix::PlayAction>()},
    {361, "Yix", recordFactory<Yix::TimelinePlayAction, Yix::PlayAction>()},
    {362, "Yix", recordFactory<Yix::IntensityPlayAction, Yix::PlayAction>()},
    {363, "Yix", classFactory<Yix::PanoramaContentInstance>()},
    {376, "Yix", &Archive::Registry::factoryFor<Archive::ObjectTag>},
    {377, "Yix", classFactory<Yix::MediaResource>()},
    {379, "Yix", classFactory<Yix::ScheduleViewState>()},
    {381, "Yix", classFactory<Yix::PasswordStore>()},
    {382, "Yix", classFactory<Yix::OverrideProperties>()},
    {404, "Yix", classFactory<PlaylistDirectory>()},
    {405, "Yix", classFactory<Yix::User>()},
    {511, "Yix", LxObjects::valueFactory<TextPair>()},
};

} // namespace

// Records of the second project kind.
int LxObjects::Registrations::yix()
{
    return int(sizeof(yixTable) / sizeof(yixTable[0]));
}
