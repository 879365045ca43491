#pragma once

#include "lx_gui/presets/preset_template.h"

#include <QIcon>
#include <QMap>
#include <QObject>
#include <QUuid>

#include <memory>
#include <vector>

namespace PresetTemplates {

using index_t = int;

class Library : public QObject
{
    Q_OBJECT
public:
    static constexpr int IconSize = 64;

    struct Entry
    {
        quint16 index = 0xFFFF;
        // The preview, given by icon(). A square one (iconSize()) is made
        // when it is first drawn: laying a list out asks only its size, and
        // a start draws none of them. Any other (a clip's thumbnail) is made
        // when first asked.
        QIcon icon;
        bool iconMade = false;
        bool squarePreview = true;
        QUuid uuid;
        std::unique_ptr<FactoryInterface> factory;
    };

    explicit Library(QObject *parent = nullptr);
    ~Library() override;

    virtual QUuid defaultTemplateUuid() const = 0;

    // An entry whose uuid is registered already is dropped without a signal.
    void addTemplate(Entry entry);
    void removeTemplate(const QUuid &uuid);
    // 0xFFFF for an unknown uuid and for an entry without an index.
    quint16 indexOf(const QUuid &uuid) const;
    // Only the low 16 bits of the index count: -1 finds an entry without one.
    std::unique_ptr<AbstractPresetTemplate> createTemplate(int index);
    void clearIndices();
    void assignIndices(const QMap<QUuid, quint16> &indexes);
    // Sorted case-sensitively, each tag once.
    QStringList allTags() const;

    // The names the registry had before; kept for older callers.
    void add(Entry entry) { addTemplate(std::move(entry)); }
    void remove(const QUuid &uuid) { removeTemplate(uuid); }
    void resetIndexes() { clearIndices(); }
    void assignIndexes(const QMap<QUuid, quint16> &indexes) { assignIndices(indexes); }

    const std::vector<Entry> &entries() const { return m_entries; }
    // The entry's preview; a null icon past the end.
    const QIcon &icon(size_t row);
    // The preview of the entry of that uuid as made now; null when it is gone.
    QIcon makePreview(const QUuid &uuid);
    QSize iconSize() const { return QSize(IconSize, IconSize); }

signals:
    void aboutToAddPresetTemplate(index_t position);
    void addedPresetTemplate(index_t position);
    void aboutToRemovePresetTemplate(index_t position);
    void removedPresetTemplate(index_t position);
    void presetNameChanged();

private:
    std::vector<Entry> m_entries;
};

} // namespace PresetTemplates
