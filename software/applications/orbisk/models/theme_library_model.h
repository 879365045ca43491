#pragma once

#include <QStandardItemModel>
#include <QUuid>

#include <map>

namespace Touch {
class ThemeLibrary;
}

// The touch-panel themes with their skins: a top-level item per theme and a
// child item per skin, each with its name, identity and picture.
class ThemeLibraryModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum Roles
    {
        UuidRole = 257,
        SkinIndexRole = 258,
        PictureRole = 259,
        NameRole = 260,
    };

    explicit ThemeLibraryModel(QObject *parent = nullptr);

    void populate(const Touch::ThemeLibrary &library);
    QModelIndex indexForTheme(const QUuid &theme) const;
    QModelIndex indexForSkin(const QUuid &theme, quint8 skin) const;

private:
    std::map<QUuid, QStandardItem *> m_themeItems;
    std::map<QUuid, std::map<quint8, QStandardItem *>> m_skinItems;
};
