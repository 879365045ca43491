/*
 * Edits project-wide records and undoes the edits in three ways. The cloud command records its
 * edit and replays it, the address commands carry out the opposite edit, and the feature and
 * suggestion commands exchange the value they hold with the stored one, so that one swap() serves
 * both redo and undo. For the last two ways, the checks made beforehand, in canExecute() or the
 * constructor, turn away a missing record or an edit without effect.
 */
#include "orbisk/commands/project_settings_commands.h"

#include "orbisk/cloud/cloud_connection_change.h"

#include "lx_objects/direct_connect_addresses.h"
#include "lx_objects/gui_features.h"
#include "lx_objects/onboarding_state.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

namespace {

constexpr Archive::ArrayId projectSettingsArray = 0;
constexpr Archive::ArrayId projectSettingsOnboardingArray = 35;

// Reads a record without opening it for editing. The result is null when there is no such record,
// which the callers test.
template <class T> Archive::ObjectPtr<T> latestSetting(Archive::ArrayId array, Archive::ObjectId id)
{
    return Archive::ObjectPtr<T>(Archive::getLatestObject(array, id, 0));
}

template <class T> Archive::ObjectPtr<T> editSetting(Archive::ArrayId array, Archive::ObjectId id)
{
    return Archive::ObjectPtr<T>(Archive::editObject(array, id, 0));
}

// Serves both address commands: the redo of one is the undo of the other. Without the record
// nothing happens.
void editDirectConnectAddresses(const QString &address, bool add)
{
    const auto record =
        editSetting<DirectConnectAddresses>(projectSettingsArray, DirectConnectAddresses::OBJECT_ID);
    if (!record)
        return;
    if (add)
        record->add(address);
    else
        record->remove(address);
}

} // namespace

SetCloudConnectionCommand::SetCloudConnectionCommand(std::shared_ptr<ProjectCloudLink> connection,
                                                     LumekAppEngine *engine)
    : LumekUndoCommand(tr("Configure Remote Site connection"), engine), m_connection(std::move(connection))
{
}

bool SetCloudConnectionCommand::canExecute()
{
    // Asks about m_connection, which is null once doRedo() has applied it, so the answer concerns
    // the first run.
    return CloudConnectionChange::isEffective(m_connection);
}

void SetCloudConnectionCommand::doRedo()
{
    recordOrReplay(m_undo, [&] {
        CloudConnectionChange::apply(m_connection);
        // The connection is given up once applied. Running this step again would apply null, which
        // disconnects the project, so a later redo has to come from the data in m_undo.
        m_connection.reset();
    });
}

AddDirectConnectAddressCommand::AddDirectConnectAddressCommand(const QString &address, QUndoCommand *parent)
    : ArchiveCommand(tr("Add Direct Connect Address"), parent), m_address(address)
{
}

bool AddDirectConnectAddressCommand::canExecute()
{
    const auto record =
        latestSetting<DirectConnectAddresses>(projectSettingsArray, DirectConnectAddresses::OBJECT_ID);
    // Undo removes the address outright. If adding a duplicate were let through, its undo would
    // take away an address that was there before the command.
    return record && record->canAdd(m_address);
}

void AddDirectConnectAddressCommand::doRedo()
{
    editDirectConnectAddresses(m_address, true);
}

void AddDirectConnectAddressCommand::doUndo()
{
    editDirectConnectAddresses(m_address, false);
}

RemoveDirectConnectAddressCommand::RemoveDirectConnectAddressCommand(const QString &address, QUndoCommand *parent)
    : ArchiveCommand(tr("Remove Direct Connect Address"), parent), m_address(address)
{
}

bool RemoveDirectConnectAddressCommand::canExecute()
{
    const auto record =
        latestSetting<DirectConnectAddresses>(projectSettingsArray, DirectConnectAddresses::OBJECT_ID);
    // Undo adds the address without asking whether it was there before, so a removal that cannot
    // take place must be stopped here.
    return record && record->canRemove(m_address);
}

void RemoveDirectConnectAddressCommand::doRedo()
{
    editDirectConnectAddresses(m_address, false);
}

void RemoveDirectConnectAddressCommand::doUndo()
{
    editDirectConnectAddresses(m_address, true);
}

EditGuiFeaturesCommand::EditGuiFeaturesCommand(int feature, int state, QUndoCommand *parent)
    : ArchiveCommand(tr("Edit Features"), parent)
{
    // A missing record or an unchanged state leaves m_states empty, and canExecute() then refuses.
    const auto record = latestSetting<GuiFeatures>(projectSettingsArray, GuiFeatures::OBJECT_ID);
    if (record && record->getFeature(feature) != state)
        m_states[feature] = state;
}

bool EditGuiFeaturesCommand::canExecute()
{
    return !m_states.empty() && isApplicable();
}

void EditGuiFeaturesCommand::swap()
{
    const auto record = editSetting<GuiFeatures>(projectSettingsArray, GuiFeatures::OBJECT_ID);
    if (!record)
        return;
    for (auto &entry : m_states) {
        // The old state is read before it is overwritten, and then kept for the next run. With 1
        // held for a feature that is 0, redo stores 1 and holds 0; undo stores 0 and holds 1
        // again.
        const int current = record->getFeature(entry.first);
        record->setFeature(entry.first, entry.second);
        entry.second = current;
    }
}

MarkSuggestionAsDoneCommand::MarkSuggestionAsDoneCommand(const QUuid &suggestion, bool done, LumekAppEngine *engine)
    : LumekUndoCommand(tr("Mark Suggestion As Done"), engine), m_suggestion(suggestion), m_done(done)
{
}

bool MarkSuggestionAsDoneCommand::canExecute()
{
    const auto state = latestSetting<OnboardingState>(projectSettingsOnboardingArray, OnboardingState::OBJECT_ID);
    // The two values must differ, or the swap would change nothing and leave an empty undo step.
    return state && state->isSuggestionDone(m_suggestion) != m_done;
}

void MarkSuggestionAsDoneCommand::swap()
{
    const auto state = editSetting<OnboardingState>(projectSettingsOnboardingArray, OnboardingState::OBJECT_ID);
    if (!state)
        return;
    // Read before the write, as m_done takes it over. Marking an open suggestion as done leaves
    // m_done false, which is what the undo then writes.
    const bool current = state->isSuggestionDone(m_suggestion);
    state->setSuggestionDone(m_suggestion, m_done);
    m_done = current;
}

SetSuggestionIgnoredCommand::SetSuggestionIgnoredCommand(const QUuid &suggestion, bool ignored,
                                                         LumekAppEngine *engine)
    : LumekUndoCommand(tr("Set Suggestion Ignored"), engine), m_suggestion(suggestion), m_ignored(ignored)
{
}

bool SetSuggestionIgnoredCommand::canExecute()
{
    const auto state = latestSetting<OnboardingState>(projectSettingsOnboardingArray, OnboardingState::OBJECT_ID);
    return state && state->isSuggestionIgnored(m_suggestion) != m_ignored;
}

void SetSuggestionIgnoredCommand::swap()
{
    const auto state = editSetting<OnboardingState>(projectSettingsOnboardingArray, OnboardingState::OBJECT_ID);
    if (!state)
        return;
    // The same exchange as for the done state: afterwards m_ignored holds what the next run has to
    // write.
    const bool current = state->isSuggestionIgnored(m_suggestion);
    state->setSuggestionIgnored(m_suggestion, m_ignored);
    m_ignored = current;
}
