#pragma once

// The parameters of the fixture array being laid out on the plan, the
// positions of its fixtures and whether it can be committed. Changes become
// steps of the array tool's own history once its first drawing ended.

#include "orbisk/commands/operations/fixture_array_tool.h"

#include "lx_objects/fixture_model_key.h"
#include "lx_objects/fixture_model.h"

#include <QPointF>
#include <QSize>
#include <QSizeF>

#include <functional>
#include <memory>
#include <vector>

class QAbstractItemModel;
class QAbstractState;
class SpaceFilterModel;
class QStateMachine;
class SpaceTransformCache;

class ArrayCreationToolPropertyModel : public ArrayCreationToolProperties
{
    Q_OBJECT
public:
    struct Hooks
    {
        // Plan <-> space coordinates; identity when unset.
        SpaceTransformCache *transforms = nullptr;
        // Mode events for the shape go here.
        QStateMachine *stateMachine = nullptr;
        // The tool's history: whether it is the active stack, and the push of
        // one change (the command then writes the values through setValues).
        std::function<bool()> undoActive;
        std::function<bool(const FixtureArrayTool::Values &change)> pushChange;
        // The default footprint and element count of a model; an empty size
        // when the model is unknown.
        std::function<QSize(FixtureModelKey key)> defaultSize;
        std::function<int(FixtureModelKey key)> defaultShape;
        // Columns and rows of elements in one fixture of the model.
        std::function<QSize(FixtureModelKey key)> elementGrid;
        // The spaces the array may go to; the model narrows them to those
        // that hold the array.
        QAbstractItemModel *spaceList = nullptr;
        FixtureArray::ErrorStatus::Hooks errorHooks;
    };

    ArrayCreationToolPropertyModel();
    explicit ArrayCreationToolPropertyModel(Hooks hooks);
    ~ArrayCreationToolPropertyModel() override;

    void setHooks(Hooks hooks);
    // Follows the array painter's states: entering sets the initialising
    // flag and the shape, leaving resets the array.
    void attachStates(QAbstractState *arrayPainter, QAbstractState *rectangular, QAbstractState *circular);

    QString text() const override;
    QVariant value(int32_t propertyId) const override;
    bool setValue(int32_t propertyId, const QVariant &value) override;
    bool offsetValue(int32_t propertyId, const QVariant &offset) override;
    Flags flags(int32_t propertyId) const override;
    std::vector<int32_t> properties() const override;
    void retranslateActions() override {}

    // Several values as one change (one undo step once initialised).
    bool setValues(const FixtureArrayTool::Values &values, bool asOneStep);
    // Written by the commands: applied at once, one multipleValuesChanged.
    void setValues(const FixtureArrayTool::Values &values) override;
    // Stored without check and without history: the tool's own moves and
    // its commands' replays.
    bool applyValue(int propertyId, const QVariant &value);
    bool applyValues(const FixtureArrayTool::Values &values);
    void setBypassUndo(bool bypass) override { m_initialising = bypass; }
    bool isInitialising() const { return m_initialising; }

    // The painted model, as the fixture painter reports it.
    void setFixtureType(FixtureModelKey key);
    // The project changed (its layout or its capacity).
    void refresh();
    // The canvas size of layout 0.
    void refreshCanvasSize();
    // Leaving the painter: position, size, radius and space start again.
    void reset();
    // A project closed: every parameter back to its default.
    void resetToDefaults();
    // The painter entered the shape's own state.
    void enterShape(int shape);

    static QString propertyName(int propertyId);

    const std::vector<FixtureArrayTool::Position> &positions() const { return m_positions; }
    FixtureArray::ErrorStatus *errorStatus() const { return m_errorStatus.get(); }
    // Null until the hooks name the space list.
    SpaceFilterModel *spaceFilterModel() const { return m_spaceFilter.get(); }
    // What the project command needs to make the array.
    FixtureArrayTool::Settings arrayParameters() const;

    bool updatePoint(QPointF &held, const QPointF &value, int propertyId);
    bool updateSize(QSize &held, const QSize &value, int propertyId);

private:
    bool undoRoute() const;
    // Direct until the tool's first drawing, then a step of its history.
    bool route(int propertyId, const QVariant &value);
    // Stores one value; signalled gets the ids to announce, in order.
    bool applyOne(int propertyId, const QVariant &value, std::vector<int> &signalled);
    void afterChange(int propertyId);
    void emitSignals(const std::vector<int> &ids);
    void recompute();
    // One fixture's extent: element size times its element grid.
    QSize footprint() const;
    void updateSpaceCandidates();
    QPointF toPlan(const QPointF &local) const;
    QPointF toSpace(const QPointF &global) const;

    Hooks m_hooks;
    std::unique_ptr<FixtureArray::ErrorStatus> m_errorStatus;
    std::unique_ptr<SpaceFilterModel> m_spaceFilter;
    std::vector<FixtureArrayTool::Position> m_positions;
    bool m_initialising = true;

    qint32 m_space = -1;
    QSize m_planSize;
    int m_shape = FixtureArray::RectangleShape;
    FixtureModelKey m_fixtureType;
    QSize m_fixtureSize{20, 20};
    QSize m_elementGrid{1, 1};
    int m_fixtureShape = 0;
    QPointF m_localPosition;
    QSize m_size{1, 1};
    QSizeF m_spacing{0, 0};
    double m_radius = 0;
    quint16 m_angle = 0;
    quint16 m_fixtureAngle = 0;
    int m_startCorner = 3;
    int m_direction = 0;
};

// Columns and rows of a model's elements (their 16.16 coordinates rounded).
QSize fixtureElementGrid(const FixtureModelSpec &spec);

// The cells of an array in numbering order, relative to its centre.
std::vector<FixtureArrayTool::Position> arrayPositions(int shape, const QSize &size, const QSizeF &pitch,
                                                       double radius, double angle, double fixtureAngle,
                                                       int startCorner, int direction);

// A batch of array edits made as one: the first value given for an id wins,
// and the batch is committed as one change when it ends.
class ArrayPropertyChangeSet
{
public:
    explicit ArrayPropertyChangeSet(ArrayCreationToolPropertyModel *model) : m_model(model) {}
    ~ArrayPropertyChangeSet() { commit(); }
    ArrayPropertyChangeSet(const ArrayPropertyChangeSet &) = delete;
    ArrayPropertyChangeSet &operator=(const ArrayPropertyChangeSet &) = delete;

    void set(int propertyId, const QVariant &value);
    const FixtureArrayTool::Values &values() const { return m_values; }
    // Once; the destructor does it otherwise.
    bool commit();

private:
    ArrayCreationToolPropertyModel *m_model;
    FixtureArrayTool::Values m_values;
    bool m_committed = false;
};
