/*
 * Declares the proxy that pickers put over the library tree to search, restrict and sort it.
 * Flags, class masks, channel count and mode are independent criteria, and a model must satisfy
 * all those that are active. Zero in a mask or in the channel count means that the criterion is
 * off.
 */
#pragma once

#include "lx_objects/fixture_model_key.h"

#include <QSortFilterProxyModel>

#include <functional>

class FixtureLibrarySortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    enum Mode : qint32
    {
        AllModels = 0,
        ProjectModels = 1,
        FavouriteModels = 2
    };
    enum FilterFlag : qint32
    {
        // The flags are separate bits and may be combined. Most of them narrow the result, but
        // ShowLegacy widens it: without that bit, legacy models are hidden.
        NeedsFilterText = 0x01,
        PlainLedOnly = 0x02,
        SingleGroupOnly = 0x04,
        OneChannelGroupOnly = 0x08,
        ShowLegacy = 0x10
    };
    // Whether the open project holds a fixture-model object for the key; the
    // application engine connects the usage tracker here.
    using ProjectUsage = std::function<bool(const FixtureModelKey &)>;

    explicit FixtureLibrarySortFilterModel(QAbstractItemModel *source, QObject *parent = nullptr);

    void setFilterFlags(qint32 bits, bool on);
    qint32 filterFlags() const { return m_flags; }
    void setClasses(const QList<int> &classes);
    quint32 includedClasses() const { return m_included; }
    void setChannelCount(quint32 count);
    void setMode(qint32 mode);
    qint32 mode() const { return m_mode; }
    void setExcludedClasses(quint32 classes);
    // Storing the callback does not filter again, so set it before switching to ProjectModels.
    void setProjectUsage(ProjectUsage usage) { m_projectUsage = std::move(usage); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    // matchedAbove carries a text match found on an ancestor down to the rows beneath it.
    bool acceptsRecursively(int row, const QModelIndex &parent, bool matchedAbove) const;
    bool rowTest(int row, const QModelIndex &parent) const;

    qint32 m_mode = AllModels;
    qint32 m_flags = 0;
    // Bit n stands for class n; a class set in both masks is rejected.
    quint32 m_included = 0;
    quint32 m_excluded = 0;
    quint32 m_channelCount = 0;
    ProjectUsage m_projectUsage;
};
