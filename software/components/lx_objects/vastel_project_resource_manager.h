#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/resource_manager.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// The project's resource table at run time. It lives in the transient
// usage_tracker array: nothing of it is streamed, it is rebuilt from the
// working folder each time a project opens.
class VastelProjectResourceManager : public Archive::ObjectBase, public ResourceManager
{
public:
    static constexpr quint32 ARRAY_ID = 37;
    static constexpr quint32 OBJECT_ID = 27;

    // Moves the stored paths along when the project's working folder changes.
    void setWorkingFolder(const QString &folder);
    const QString &workingFolder() const { return m_workingFolder; }

    QList<QPair<QString, QString>> pendingCopies;
    QMap<QString, QString> replacements;

    void read(InStream &) override {}
    void write(OutStream &) const override {}
    VastelProjectResourceManager *clone() const override { return cloneWithoutId(*this); }

private:
    QString m_workingFolder;
};

template <> struct Archive::ArrayOf<VastelProjectResourceManager>
{
    static constexpr ArrayId value = VastelProjectResourceManager::ARRAY_ID;
};
