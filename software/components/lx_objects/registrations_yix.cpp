#include "lx_objects/registrations.h"

#include "lx_objects/yix_panorama.h"
#include "lx_objects/yix_password_store.h"
#include "lx_objects/yix_play_action.h"
#include "lx_objects/yix_playlist.h"
#include "lx_objects/yix_project.h"
#include "lx_objects/yix_records.h"
#include "lx_objects/yix_view_states.h"

#include "tarnix_core/archive/registry.h"

namespace {

using Archive::Registration;
using Archive::Registry;

template <class T> Registry::ObjectFactory object()
{
    return &Registry::objectFactoryFor<T>;
}

// Play actions are made as the base their playlist reads them through.
template <class T> Registry::Factory action()
{
    return &Registry::factoryFor<T, Yix::PlayAction>;
}

const Registration table[] = {
    {350, "Yix", object<Yix::Project>()},
    {351, "Yix", object<Yix::Panorama>()},
    {352, "Yix", object<Yix::PanoramaViewState>()},
    {353, "Yix", object<Yix::ProjectViewState>()},
    {355, "Yix", object<Yix::Playlist>()},
    {357, "Yix", action<Yix::JumpPlayAction>()},
    {358, "Yix", action<Yix::MediaPlayAction>()},
    {359, "Yix", action<Yix::DelayPlayAction>()},
    {360, "Yix", action<Yix::TriggerPlayAction>()},
    {361, "Yix", action<Yix::TimelinePlayAction>()},
    {362, "Yix", action<Yix::IntensityPlayAction>()},
    {363, "Yix", object<Yix::PanoramaContentInstance>()},
    {377, "Yix", object<Yix::MediaResource>()},
    {379, "Yix", object<Yix::ScheduleViewState>()},
    {381, "Yix", object<Yix::PasswordStore>()},
    {382, "Yix", object<Yix::OverrideProperties>()},
    {405, "Yix", object<Yix::User>()},
};

} // namespace

// Records of the second project kind.
int LxObjects::Registrations::yix()
{
    return int(sizeof(table) / sizeof(table[0]));
}
