#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/resource_manager.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUuid>

// The project's resource table at run time. It lives in the transient
// usage_tracker array: nothing of it is streamed, it is rebuilt from the
// working folder each time a project opens.
class VastelProjectResourceManager : public Archive::ObjectBase, public ResourceManager
{
public:
    static constexpr quint32 ARRAY_ID = 37;
    static constexpr quint32 OBJECT_ID = 27;

    enum Kind : quint8
    {
        BackgroundImage = 2,
        MediaClipFile = 4,
        InterfaceFontFile = 8,
        ContentImage = 16,
        StationImage = 32,
    };

    // A reference whose source file no longer holds the stored content.
    struct ChangedResource
    {
        QString displayName;
        QUuid uuid;
        QString file;
        quint8 kind = 0;
    };

    // On open, inside the opening edit: the resources folder, the changed
    // sources and the usage counts.
    void refresh(const QString &workingFolder, uint32_t dbId = 0);
    void collectChangedResources(uint32_t dbId = 0);
    void countUsage(uint32_t dbId = 0);
    // Moves the stored paths along when the project's working folder changes.
    void setProjectPath(const QString &path);
    const QString &workingFolder() const { return m_workingFolder; }
    const QList<ChangedResource> &changedResources() const { return m_changed; }
    const QSet<QUuid> &changedUuids() const { return m_changedUuids; }

    QList<QPair<QString, QString>> pendingCopies;
    QMap<QString, QString> replacements;

    void read(InStream &) override {}
    void write(OutStream &) const override {}
    VastelProjectResourceManager *clone() const override { return cloneWithoutId(*this); }

private:
    QString m_workingFolder;
    QList<ChangedResource> m_changed;
    QSet<QUuid> m_changedUuids;
};

template <> struct Archive::ArrayOf<VastelProjectResourceManager>
{
    static constexpr ArrayId value = VastelProjectResourceManager::ARRAY_ID;
};
