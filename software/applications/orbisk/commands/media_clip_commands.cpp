#include "orbisk/commands/media_clip_commands.h"

#include "lx_gui/operations/media_clip_operations.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/build_queue.h"

#include "lx_objects/display_names.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/programming/programming_state.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/media/media_decoder.h"
#include "tarnix_core/util/warning_sink.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

namespace {

constexpr quint32 mediaCommandsClipCapacity = 256;
constexpr Archive::ArrayId mediaCommandsStateArray = 0;

bool isDecodable(const QString &path)
{
    MediaDecoder decoder;
    return decoder.open(path);
}

Archive::ObjectPtr<VastelProjectResourceManager> editMediaResources()
{
    return Archive::ObjectPtr<VastelProjectResourceManager>(
        Archive::editObject(VastelProjectResourceManager::ARRAY_ID, VastelProjectResourceManager::OBJECT_ID, 0));
}

Archive::ObjectPtr<PresetTemplateState> editTemplateState()
{
    return Archive::ObjectPtr<PresetTemplateState>(
        Archive::editObject(mediaCommandsStateArray, PresetTemplateState::OBJECT_ID, 0));
}

} // namespace

ImportMediaClipCommand::ImportMediaClipCommand(LumekAppEngine *engine, const QStringList &files)
    : LumekUndoCommand(tr("Import Media"), engine), m_files(files), m_clips(mediaCommandsClipCapacity)
{
}

bool ImportMediaClipCommand::canExecute()
{
    const auto resources = Archive::getObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, 0);
    QStringList kept, unreadable;
    for (const QString &file : m_files) {
        if (!QFile::exists(file) || !isDecodable(file)) {
            unreadable.append(QDir::toNativeSeparators(file));
            continue;
        }
        if (resources) {
            const QUuid known = resources->findByFile(file);
            const ResourceRecord *record = known.isNull() ? nullptr : resources->record(known);
            if (record && (record->kindMask & VastelOperations::MediaResourceUsage))
                continue;
        }
        kept.append(file);
    }
    m_files = kept;
    // Otherwise a chosen file that is no video or picture would simply not appear.
    if (!unreadable.isEmpty())
        showWarning({text(), tr("%n file(s) could not be opened as media.", nullptr, int(unreadable.size())),
                     unreadable.join(QLatin1Char('\n'))});
    return !m_files.isEmpty() && VastelOperations::confirmMediaCapacity(quint64(m_files.size()));
}

void ImportMediaClipCommand::doRedo()
{
    recordOrReplay(m_undo, [&] {
        const auto resources = editMediaResources();
        const auto state = editTemplateState();
        quint32 next = 0;
        if (state && !state->orderNumbers.empty()) {
            for (const auto &entry : state->orderNumbers)
                next = qMax<quint32>(next, quint32(entry.second) + 1);
        }
        for (const QString &file : m_files) {
            VastelOperations::MediaClipUndoData record;
            if (!resources || !VastelOperations::importMediaClip(file, QString(), *resources, record))
                continue;
            const auto clip = Archive::ObjectPtr<MediaClip>(
                Archive::getLatestObject(MediaClip::ARRAY_ID, record.clipId, 0));
            if (state && clip && !state->orderNumbers.count(clip->resourceId))
                state->orderNumbers[clip->resourceId] = quint16(next);
            ++next;
            if (record.clipId < m_clips.size())
                m_clips.setBit(record.clipId, false);
        }
    });
}

void ImportMediaClipCommand::beforeEdit()
{
    if (state() == Redone)
        select(MediaClip::ARRAY_ID, m_clips, 2);
}

void ImportMediaClipCommand::afterEdit()
{
    if (m_selected)
        return;
    m_selected = true;
    select(MediaClip::ARRAY_ID, m_clips, 5);
}

DeleteMediaClipsCommand::DeleteMediaClipsCommand(const bitvector &clips, LumekAppEngine *engine)
    : LumekUndoCommand(tr("Delete Media"), engine), m_clips(clips)
{
}

bool DeleteMediaClipsCommand::canExecute()
{
    if (m_clips.none())
        return false;
    bitvector inUse(m_clips.size());
    for (auto id = m_clips.find_first(); id != bitvector::npos; id = m_clips.find_next(id)) {
        const auto &users = UsageTracker::elementsByMediaClip(Archive::ObjectId(id));
        if (!users.empty())
            inUse.setBit(id, false);
    }
    if (inUse.none())
        return true;
    if (inUse == m_clips) {
        const QString text = m_clips.count() == 1
                                 ? tr("%1 is in use and cannot be deleted.")
                                       .arg(DisplayNames::mediaClipName(qint32(m_clips.find_first())))
                                 : tr("All of the selected media is in use and cannot be deleted.");
        showWarning({this->text(), text, QString()});
        return false;
    }
    QMessageBox box(QMessageBox::NoIcon, this->text(),
                    tr("Some of the selected media is in use and cannot be deleted.\n"
                       "Do you want to delete the unused media?"),
                    QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton *unused = box.addButton(tr("Delete unused media"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() != unused)
        return false;
    m_clips &= ~inUse;
    return true;
}

void DeleteMediaClipsCommand::doRedo()
{
    recordOrReplay(m_undo, [&] {
        const auto resources = editMediaResources();
        const auto state = editTemplateState();
        for (auto id = m_clips.find_first(); id != bitvector::npos; id = m_clips.find_next(id)) {
            VastelOperations::MediaClipUndoData record;
            record.clipId = Archive::ObjectId(id);
            record.folderId = UsageTracker::folderOfMediaClip(record.clipId);
            if (!resources)
                continue;
            record.removeClip(*resources);
            if (state && record.keptClip)
                state->orderNumbers.erase(record.keptClip->resourceId);
        }
    });
}

void DeleteMediaClipsCommand::beforeEdit()
{
    if (state() == Redone)
        return;
    select(MediaClip::ARRAY_ID, m_clips, 2);
    TimelineBuilder::waitUntilIdle(nullptr);
}
