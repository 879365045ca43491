#include "lx_gui/presets/preset_library.h"

#include <algorithm>

namespace PresetTemplates {

Library::Library(QObject *parent) : QObject(parent) {}

Library::~Library() = default;

void Library::addTemplate(Entry entry)
{
    if (!entry.factory)
        return;
    const bool present = std::any_of(m_entries.begin(), m_entries.end(),
                                     [&](const Entry &e) { return e.uuid == entry.uuid; });
    if (present)
        return;
    const index_t position = index_t(m_entries.size());
    emit aboutToAddPresetTemplate(position);
    m_entries.push_back(std::move(entry));
    Entry &added = m_entries.back();
    if (std::unique_ptr<AbstractPresetTemplate> preset = added.factory->create(*this)) {
        ContentParameters content;
        preset->apply(content);
        added.icon = preset->preview(content, iconSize());
    }
    emit addedPresetTemplate(position);
}

void Library::removeTemplate(const QUuid &uuid)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.uuid == uuid; });
    if (it == m_entries.end())
        return;
    const index_t position = index_t(it - m_entries.begin());
    emit aboutToRemovePresetTemplate(position);
    m_entries.erase(it);
    emit removedPresetTemplate(position);
}

quint16 Library::indexOf(const QUuid &uuid) const
{
    for (const Entry &e : m_entries)
        if (e.uuid == uuid)
            return e.index;
    return 0xFFFF;
}

std::unique_ptr<AbstractPresetTemplate> Library::createTemplate(int index)
{
    const quint16 wanted = quint16(index & 0xFFFF);
    for (const Entry &e : m_entries)
        if (e.index == wanted)
            return e.factory->create(*this);
    return nullptr;
}

void Library::clearIndices()
{
    for (Entry &e : m_entries)
        e.index = 0xFFFF;
}

void Library::assignIndices(const QMap<QUuid, quint16> &indexes)
{
    for (Entry &e : m_entries) {
        auto it = indexes.constFind(e.uuid);
        if (it != indexes.constEnd())
            e.index = *it;
    }
}

QStringList Library::allTags() const
{
    QStringList tags;
    for (const Entry &e : m_entries)
        tags += e.factory->tags();
    tags.sort(Qt::CaseSensitive);
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    return tags;
}

} // namespace PresetTemplates
