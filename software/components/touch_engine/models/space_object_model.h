#pragma once

#include "touch_engine/appengine/property_lookups.h"
#include "touch_engine/models/space.h"

#include <QAbstractListModel>

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/ranked_index.hpp>
#include <boost/multi_index_container.hpp>

#include <memory>
#include <set>
#include <vector>

Q_DECLARE_METATYPE(std::vector<int>)

namespace Touch {

// The spaces of the station's tree, listed by user number; routes the
// controller's reports to each space's live values.
class SpaceObjectModel : public QAbstractListModel, public SpacePropertyLookup
{
    Q_OBJECT
    Q_INTERFACES(Touch::SpacePropertyLookup)
public:
    enum Role
    {
        SpaceIdRole = 257,
        UserNumberRole,
        NameRole,
        ChildSpacesRole,
        DescendantSpacesRole,
        SceneIdsRole,
        ColourRole,
        SceneRecallAvailableRole,
        IntensityMasterAvailableRole,
        IntensityOverrideAvailableRole,
        ColourTemperatureOverrideAvailableRole,
        ColourOverrideAvailableRole,
    };

    explicit SpaceObjectModel(QObject *parent = nullptr);
    ~SpaceObjectModel() override;

    // Children first: they must be rows already to become this space's.
    // False, with nothing changed, for an id or user number already listed.
    bool addSpace(SpaceId id, const SpaceData &data, const std::vector<PageTemplateEntry> &pages,
                  const std::set<SpaceId> &childIds);
    void clear();
    // For the spaces added from now on.
    void setCommsInterface(std::shared_ptr<AbstractCommsInterface> comms);

    Space *space(SpaceId id) const;
    Space *spaceAt(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    QString name(SpaceId space) const override;
    QColor colour(SpaceId space) const override;
    int highestId() const override;

    // "std::vector<int>", readable by QML as an array.
    static void registerTypes();

public slots:
    void spaceIntensityMasterChanged(Touch::SpaceId spaceId, double value);
    void spaceIntensityOverrideChanged(Touch::SpaceId spaceId, double value);
    void spaceColourOverrideChanged(Touch::SpaceId spaceId, const QColor &colour);
    void spaceColourTemperatureOverrideChanged(Touch::SpaceId spaceId, double value);

private:
    struct ById {};
    struct ByNumber {};
    using Container = boost::multi_index_container<
        Space *,
        boost::multi_index::indexed_by<
            boost::multi_index::hashed_unique<boost::multi_index::tag<ById>,
                                              boost::multi_index::const_mem_fun<Space, SpaceId, &Space::id>>,
            boost::multi_index::ranked_unique<boost::multi_index::tag<ByNumber>,
                                              boost::multi_index::const_mem_fun<Space, quint32, &Space::userNumber>>>>;

    Container m_spaces;
    std::shared_ptr<AbstractCommsInterface> m_comms;
};

} // namespace Touch
