/*
 * Declares the property pages for the two array shapes, a grid and a circle, over one abstract
 * base that holds what they share. The base keeps the bound array model, the space list and the
 * fixture angle box, while each page adds its own length, count and direction editors.
 * ArrayCreationWidget owns one page of each kind and calls refreshIcons() on both when the style
 * changes. The grid page has extra work to do: its position boxes show a corner derived from the
 * centre, so edits and model updates have to be converted between the two.
 */
#pragma once

#include "orbisk/commands/operations/fixture_array_tool.h"

#include "tarnix_widgets/property/abstract_property_widget.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QPointer>

#include <map>
#include <memory>

class ArrayCreationToolPropertyModel;
class QComboBox;
class QGridLayout;
class QLabel;
class QSpinBox;
namespace Tarnix {
class LengthSpinBox;
class LengthStrategy;
class RotationSpinBox;
class SegmentedControl;
} // namespace Tarnix

// What both array pages share: the bound array model and its batches, the
// space list, the segment icons and the angle rules.
class ArrayCreationPropertyWidget : public AbstractPropertyWidget
{
    Q_OBJECT
public:
    // Divides 360 evenly, so a full turn is four whole steps and the snapped angles are 0, 90, 180
    // and 270. For example, 350 is nearest to 360, which counts as 0.
    static constexpr int FixtureAngleStep = 90;

    explicit ArrayCreationPropertyWidget(QWidget *parent = nullptr);
    ~ArrayCreationPropertyWidget() override;

    // Into 0..359.
    static int normalisedAngle(int degrees);
    // Into 0..359, then to the nearest step; a full turn is 0.
    static int snappedFixtureAngle(int degrees);

public slots:
    void setArrayModel(ArrayCreationToolPropertyModel *model);
    void setSpaceModel(ArrayCreationToolPropertyModel *model);
    // The values arrive as one set, which matters for anything derived from several of them. A
    // corner worked out from a new centre and an old column count would be a position that neither
    // the old nor the new array has.
    void onMultipleValuesChanged(const FixtureArrayTool::Values &values);
    virtual void refreshIcons() = 0;
    // Pure virtual because the right way to apply a fixture size depends on the shape: the grid
    // page has a shown corner to hold still.
    virtual void setFixtureDimension(int propertyId, const QVariant &value) = 0;

protected:
    // Segments with the vocabulary's icons, left-aligned in their cell.
    Tarnix::SegmentedControl *segments(const std::vector<int> &values, bool directions);
    void setSegmentIcons(Tarnix::SegmentedControl *control, bool directions);
    void setSegmentToolTips(Tarnix::SegmentedControl *control, bool directions);
    void selectSpace(const QVariant &value);
    void writeArrayAngle(int value);
    void writeFixtureAngle(int value);
    static void showEditor(QWidget *editor, QLabel *label, AbstractPropertyModel::Flags flags);

    // A QPointer turns null when the model is destroyed, so test it before each use.
    QPointer<ArrayCreationToolPropertyModel> m_arrayModel;
    QComboBox *m_space = nullptr;
    // Both pages return this inherited box from fixtureAngleBox() and declare none of their own; a
    // second member of that name in a page would hide it.
    Tarnix::RotationSpinBox *m_fixtureAngle = nullptr;
};

// The grid page: it shows the grid's first corner where the model keeps the
// centre, so a count, spacing or size edit grows the grid from that corner.
class RectangularArrayCreationPropertyWidget
    : public Tarnix::TranslatableWidget<ArrayCreationPropertyWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    // ArrayCreationWidget passes its model on without testing it, and Parts leaves it null by
    // default, so a null model can arrive here. Both pages are given the same length strategy and
    // share its ownership.
    RectangularArrayCreationPropertyWidget(ArrayCreationToolPropertyModel *model,
                                           std::shared_ptr<Tarnix::LengthStrategy> lengths, QWidget *parent = nullptr);
    ~RectangularArrayCreationPropertyWidget() override;

    void retranslateUi() override;
    void refreshIcons() override;
    void setFixtureDimension(int propertyId, const QVariant &value) override;
    // The model keeps the centre, so a change of extent alone would move the corner. If an
    // unrotated grid becomes 200 wider, its centre has to move by 100 along that axis for the
    // corner to stay where it was.
    void setKeepingCorner(int propertyId, const QVariant &value);
    // The shown corner depends on the layout as well as the centre, so it can go stale even when
    // the centre has not changed.
    void refreshCorner();

    Tarnix::LengthSpinBox *xBox() const { return m_x; }
    Tarnix::LengthSpinBox *yBox() const { return m_y; }
    QSpinBox *columnsBox() const { return m_columns; }
    QSpinBox *rowsBox() const { return m_rows; }
    Tarnix::RotationSpinBox *angleBox() const { return m_angle; }
    Tarnix::LengthSpinBox *xSpacingBox() const { return m_xSpacing; }
    Tarnix::LengthSpinBox *ySpacingBox() const { return m_ySpacing; }
    Tarnix::LengthSpinBox *fixtureWidthBox() const { return m_fixtureWidth; }
    Tarnix::LengthSpinBox *fixtureHeightBox() const { return m_fixtureHeight; }
    Tarnix::RotationSpinBox *fixtureAngleBox() const { return m_fixtureAngle; }
    Tarnix::SegmentedControl *startCornerSegments() const { return m_startCorner; }
    Tarnix::SegmentedControl *directionSegments() const { return m_direction; }
    QLabel *label(int row) const;

protected:
    void onValueChanged(int32_t propertyId, const QVariant &value) override;
    void onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags) override;

private:
    // The centre is passed in, so a corner can be worked out for a centre that is not yet in the
    // model.
    QPointF corner(const QPointF &centre) const;

    // A plain pointer, unlike the base's QPointer: it is not cleared when the model goes away.
    // None of the pointers in this section has a default value, so the constructor must set each
    // one before anything reads it.
    ArrayCreationToolPropertyModel *m_model;
    QGridLayout *m_grid;
    // label() is const, so it can look entries up but cannot insert one the way operator[] would.
    std::map<int, QLabel *> m_labels;
    Tarnix::LengthSpinBox *m_x, *m_y;
    QSpinBox *m_columns, *m_rows;
    Tarnix::RotationSpinBox *m_angle;
    Tarnix::LengthSpinBox *m_xSpacing, *m_ySpacing, *m_fixtureWidth, *m_fixtureHeight;
    Tarnix::SegmentedControl *m_startCorner, *m_direction;
};

// The circle page.
class CircularArrayCreationPropertyWidget
    : public Tarnix::TranslatableWidget<ArrayCreationPropertyWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    CircularArrayCreationPropertyWidget(ArrayCreationToolPropertyModel *model,
                                        std::shared_ptr<Tarnix::LengthStrategy> lengths, QWidget *parent = nullptr);
    ~CircularArrayCreationPropertyWidget() override;

    void retranslateUi() override;
    void refreshIcons() override;
    // There is no counterpart to setKeepingCorner() in this class, so a size edit here is not tied
    // to a shown corner.
    void setFixtureDimension(int propertyId, const QVariant &value) override;

    Tarnix::LengthSpinBox *xBox() const { return m_x; }
    Tarnix::LengthSpinBox *yBox() const { return m_y; }
    QSpinBox *countBox() const { return m_count; }
    Tarnix::LengthSpinBox *radiusBox() const { return m_radius; }
    Tarnix::RotationSpinBox *angleBox() const { return m_angle; }
    Tarnix::RotationSpinBox *fixtureAngleBox() const { return m_fixtureAngle; }
    Tarnix::SegmentedControl *directionSegments() const { return m_direction; }
    QLabel *label(int row) const;

protected:
    void onValueChanged(int32_t propertyId, const QVariant &value) override;
    void onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags) override;

private:
    // Takes no argument, so it has to fetch the centre itself.
    void showCentre();

    QGridLayout *m_grid;
    std::map<int, QLabel *> m_labels;
    Tarnix::LengthSpinBox *m_x, *m_y;
    QSpinBox *m_count;
    Tarnix::LengthSpinBox *m_radius;
    Tarnix::RotationSpinBox *m_angle;
    Tarnix::LengthSpinBox *m_fixtureWidth, *m_fixtureHeight;
    Tarnix::SegmentedControl *m_direction;
};
