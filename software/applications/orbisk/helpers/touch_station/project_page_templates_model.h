#pragma once

// The project pages of a touch station as checkable rows with their custom
// names, and a proxy that hides chosen page kinds.

#include "orbisk/helpers/touch_station/touch_page_types.h"

#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <array>
#include <map>

class TouchStation;

class ProjectPageTemplatesModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum Roles
    {
        TypeRole = 257,
        DescriptionRole = 258,
    };

    explicit ProjectPageTemplatesModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    QString customName(Touch::PageTemplateType type) const;
    QString displayName(Touch::PageTemplateType type) const;
    // Every project type with its custom name, empty names included.
    std::map<Touch::PageTemplateType, QString> pageNames() const;
    QModelIndex indexOfType(Touch::PageTemplateType type) const;
    bool isPageChecked(Touch::PageTemplateType type) const;
    void loadFromStation(const TouchStation &station);

    static bool isProjectType(int type) { return type >= Touch::Tags && type < Touch::ProjectTemplatesEnd; }

private:
    std::array<QString, 4> m_customNames;
};

class PageTypeFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    PageTypeFilterModel(std::set<Touch::PageTemplateType> excluded, QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    std::set<Touch::PageTemplateType> m_excluded;
};
