#pragma once

#include "touch_engine/appengine/comms_interfaces.h"

#include <QAbstractListModel>
#include <QString>

#include <vector>

namespace Touch {

// The scenes a station offers, as the project hands them over.
class SceneObjectModel : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Entry
    {
        SceneId scene = 0;
        quint32 number = 0;
        QString name;
        SpaceId space = 0xFFFFFFFF;
    };
    enum Role { SceneIdRole = Qt::UserRole + 1, NumberRole, SpaceRole };

    using QAbstractListModel::QAbstractListModel;

    // Replaces the list in one reset.
    void setScenes(std::vector<Entry> scenes);
    const std::vector<Entry> &scenes() const { return m_scenes; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<Entry> m_scenes;
};

} // namespace Touch
