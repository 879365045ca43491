#pragma once

#include "orbisk/commands/operations/fixture_array_tool.h"
#include "orbisk/models/object_filter_models.h"

#include "lx_objects/fixture_instance.h"

#include "tarnix_core/util/bitvector.h"
#include "tarnix_widgets/property/abstract_property_model.h"

#include <QRectF>
#include <QSize>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class ArchiveCommand;
class IdChangeSet;
class LumekAppEngine;
class LumekSelectionManager;
class LumekUndoManager;
class QAbstractState;
class QAction;
class SpaceTransformCache;

// A fixture's dimmer curve as it travels in a QVariant.
enum DimmerCurveId : quint16
{
};
using ElementShape = FixtureInstance::ElementShape;
Q_DECLARE_METATYPE(DimmerCurveId)

// A property read across the shown objects: no value yet, one common value,
// or several.
template <class T> class PropertyCell
{
public:
    enum State { None, One, Several };
    void add(const T &value)
    {
        if (m_state == None) {
            m_state = One;
            m_value = value;
        } else if (m_state == One && !(m_value == value)) {
            m_state = Several;
        }
    }
    State state() const { return m_state; }
    const T &value() const { return m_value; }
    bool holds(const T &value) const { return m_state == One && m_value == value; }
    bool operator==(const PropertyCell &o) const
    {
        return m_state == o.m_state && (m_state != One || m_value == o.m_value);
    }
    bool operator!=(const PropertyCell &o) const { return !(*this == o); }

private:
    State m_state = None;
    T m_value{};
};

// What a property row shows: the value all the objects share, else nothing.
template <class T> QVariant cellValue(const PropertyCell<T> &cell)
{
    return cell.state() == PropertyCell<T>::One ? QVariant::fromValue(cell.value()) : QVariant();
}

// The set bits of a selection as object ids, ascending.
std::vector<Archive::ObjectId> objectIdsOf(const bitvector &bits);

// What the fixture model needs of the engine; tests give it the pieces.
struct FixturePropertyServices
{
    LumekAppEngine *engine = nullptr;
    // Asked on use: the engine makes them after its property models.
    std::function<LumekSelectionManager *()> selection;
    std::function<LumekUndoManager *()> undo;
    SpaceTransformCache *transforms = nullptr;
    QAbstractItemModel *spaceList = nullptr;
    QAbstractState *selectState = nullptr;
    QAbstractState *editFixtureOrderState = nullptr;
    // The mode events that enter and leave the fixture-order editor.
    int orderEditorOnEvent = 0;
    int orderEditorOffEvent = 0;
    // The order the fixture-order editor holds for a fixture while it runs.
    std::function<qint32(Archive::ObjectId fixture)> editedOrder;
    // Starts the fixture painter's clone mode for one instance.
    std::function<void(Archive::ObjectId instance)> startClone;
};

// The fixture page's model: the selected fixtures and their plan instances,
// every edit one undoable command, and the fixture commands' actions.
class FixturePropertyModel : public AbstractPropertyModel
{
    Q_OBJECT
public:
    enum Property {
        Placement = 1, Appearance = 2, Type = 4, Name = 5, Number = 6, Space = 7, MaximumIntensity = 8,
        DimmerCurve = 9, Shape = 10, X = 11, Y = 12, Width = 13, Height = 14, Angle = 15, OrderNumber = 16,
        LayoutSize = 17
    };
    enum Action {
        DeleteAction = 0, CloneAction, CombineAction, AlignLeftAction, AlignHorizontalCentreAction,
        AlignRightAction, AlignTopAction, AlignVerticalCentreAction, AlignBottomAction, AlignWithThisXAction,
        AlignWithThisYAction, DistributeHorizontallyAction, DistributeVerticallyAction, ReflectHorizontallyAction,
        ReflectVerticallyAction, RemoveFromCanvasAction, EditFixtureOrderAction, UnpatchAction, ActionCount
    };

    explicit FixturePropertyModel(const FixturePropertyServices &services, QObject *parent = nullptr);
    ~FixturePropertyModel() override;

    QVariant value(int32_t id) const override;
    bool setValue(int32_t id, const QVariant &value) override;
    bool offsetValue(int32_t id, const QVariant &value) override;
    Flags flags(int32_t id) const override;
    QAction *action(int32_t id) const override;
    std::vector<int32_t> properties() const override;
    void retranslateActions() override;

    SpaceFilterModel *spaceFilterModel() const { return m_spaceFilter.get(); }
    void reloadIcons();
    void refresh();
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    // The change handlers of fixtures and instances.
    void onObjectsChanged();
    void onLayoutChanged();

    // The conversions of the page's values.
    static quint32 percentOfLevel(quint32 level);
    static quint32 levelOfPercent(quint32 percent);
    static quint16 wrappedAngle(qint64 degrees);
    static quint32 clampedOrder(quint32 order);

private:
    struct InstanceCells
    {
        PropertyCell<quint8> shape;
        PropertyCell<double> x, y;
        PropertyCell<quint16> width, height, angle;
        QRectF bounds;
    };
    InstanceCells readInstances(std::vector<QPointF> &planPositions) const;
    void refreshFixtures();
    void applyInstances(const InstanceCells &cells);
    void updateActions();
    void trigger(int id);
    bool push(std::unique_ptr<ArchiveCommand> command);
    bool stateActive(QAbstractState *state) const;
    LumekSelectionManager *selection() const;
    bool projectOpen() const;
    const bitvector &fixtures() const;
    const bitvector &instances() const;
    bool aligned() const;

    FixturePropertyServices m_services;
    std::unique_ptr<SpaceFilterModel> m_spaceFilter;
    std::array<QAction *, ActionCount> m_actions{};

    PropertyCell<QString> m_type, m_name;
    PropertyCell<quint32> m_number, m_space, m_percent, m_order;
    PropertyCell<quint16> m_dimmerCurve;
    PropertyCell<bool> m_placed;
    bool m_spaceEditable = true;
    bool m_orderEditable = true;
    PropertyCell<quint8> m_shape;
    PropertyCell<double> m_x, m_y;
    PropertyCell<quint16> m_width, m_height, m_angle;
    QRectF m_bounds;
    QSize m_layoutSize;
    QList<QMetaObject::Connection> m_orderConnections;
};
