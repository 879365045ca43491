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
        QIcon icon;
        QUuid uuid;
        std::unique_ptr<FactoryInterface> factory;
    };

    explicit Library(QObject *parent = nullptr);
    ~Library() override;

    virtual QUuid defaultTemplateUuid() const = 0;

    void add(Entry entry);
    void remove(const QUuid &uuid);
    quint16 indexOf(const QUuid &uuid) const;
    std::unique_ptr<AbstractPresetTemplate> createTemplate(quint16 index);
    void resetIndexes();
    void assignIndexes(const QMap<QUuid, quint16> &indexes);

    const std::vector<Entry> &entries() const { return m_entries; }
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
