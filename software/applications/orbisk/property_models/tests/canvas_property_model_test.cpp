/*
 * Checks the canvas properties in two settings: a model that keeps its values itself, and the
 * project's model, which writes to the stored layout. In the first, setValue changes the value and
 * sends the signals directly. In the second, an edit becomes an undo command, the command changes
 * the layout or the project properties, and the model takes its new value from there. Undo
 * therefore reaches the model and its menu action by the same path. A model that holds no layout
 * refuses edits but can keep its last values.
 */
#include "shell_project_fixture.h"

#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/shell/lumek_length_strategy.h"

#include "lx_objects/layout.h"
#include "lx_objects/project_properties.h"

#include <QAction>
#include <QSignalSpy>

namespace {

// The base as the new-project wizard uses it: values kept in the model.
class HeldCanvas : public CanvasPropertyModel
{
public:
    std::shared_ptr<Tarnix::LengthStrategy> lengthStrategy() const override { return strategy; }
    bool fitToBackground() override { return false; }
    std::shared_ptr<LumekLengthStrategy> strategy = std::make_shared<LumekLengthStrategy>();
};

// Reads the first argument of each recorded signal, which is the property id for both valueChanged
// and flagsChanged.
std::vector<int> ids(const QSignalSpy &spy)
{
    std::vector<int> out;
    for (const QList<QVariant> &call : spy)
        out.push_back(call.at(0).toInt());
    return out;
}

using Flags = AbstractPropertyModel::Flags;

} // namespace

TEST(CanvasModel, HeldValuesSignalsAndGridFlags)
{
    HeldCanvas model;
    // Listed in id order, so the index is the id: units, width, height, size, background colour,
    // grid visibility and the three grid values.
    const QVariant defaults[] = {QVariant::fromValue(Tarnix::UnitNone), 8000, 6000, QSize(8000, 6000), 0u, false, 0u,
                                 100u, 0u};
    for (int id = 0; id < 9; ++id)
        EXPECT_EQ(model.value(id), defaults[id]) << id;
    EXPECT_FALSE(model.value(9).isValid());
    EXPECT_FALSE(model.setValue(9, 1));
    EXPECT_EQ(model.action(1), nullptr);
    ASSERT_NE(model.action(CanvasPropertyModel::FitToBackgroundAction), nullptr);
    EXPECT_FALSE(model.action(0)->isVisible());
    EXPECT_EQ(model.action(0)->text(), "Fit to background");

    // The spies start after the defaults were read, so they hold only what the edits below cause.
    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    QSignalSpy flags(&model, &AbstractPropertyModel::flagsChanged);
    EXPECT_FALSE(model.setValue(CanvasPropertyModel::Width, 8000));
    EXPECT_EQ(values.count(), 0);

    // A unit change redraws every length in the new unit.
    EXPECT_TRUE(model.setValue(CanvasPropertyModel::Units, 3));
    // The unit, width, height and grid spacing are announced although only the unit changed,
    // because the lengths now read differently. The whole size, id 3, is not among them.
    EXPECT_EQ(ids(values), (std::vector<int>{0, 1, 2, 7}));
    EXPECT_EQ(model.strategy->unit(), 3);
    values.clear();
    EXPECT_TRUE(model.setValue(CanvasPropertyModel::Width, QVariant(QStringLiteral("9000"))));
    EXPECT_TRUE(model.setValue(CanvasPropertyModel::Size, QSize(9000, 7000)));
    // The text "9000" is converted and announces 1 and 3. Setting the whole size then sends 1, 2
    // and 3, including the width, which was already 9000.
    EXPECT_EQ(ids(values), (std::vector<int>{1, 3, 1, 2, 3}));
    EXPECT_EQ(model.value(CanvasPropertyModel::Height), 7000);

    // While the grid is off, its three settings stay enabled but are not visible. Turning it on
    // changes their flags, so flagsChanged must name each of them or a view would keep them
    // hidden.
    for (int id : {6, 7, 8})
        EXPECT_EQ(model.flags(id), Flags(AbstractPropertyModel::Enabled)) << id;
    EXPECT_TRUE(model.setValue(CanvasPropertyModel::ShowGrid, true));
    EXPECT_EQ(ids(flags), (std::vector<int>{6, 7, 8}));
    for (int id : {0, 5, 6, 7, 8})
        EXPECT_EQ(model.flags(id), Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible)) << id;
}

class ProjectCanvas : public ShellProject
{
protected:
    ProjectCanvasPropertyModel *model() const { return engine()->projectCanvasPropertyModel(); }
    // Fetched again from the database on each call, so the checks see the layout as it is after
    // the latest command or undo.
    Archive::ObjectPtr<Layout> layout() const { return Archive::getObject<Layout>(0, db); }
};

TEST_F(ProjectCanvas, EveryEditIsOneCommandAndComesBackThroughTheLayout)
{
    ProjectCanvasPropertyModel *canvas = model();
    ASSERT_TRUE(layout());
    EXPECT_EQ(canvas->value(CanvasPropertyModel::Size), layout()->canvas.size);
    EXPECT_EQ(canvas->value(CanvasPropertyModel::ShowGrid), layout()->canvas.showGrid);
    ASSERT_NE(canvas->action(ProjectCanvasPropertyModel::ShowGridAction), nullptr);
    EXPECT_EQ(canvas->action(1)->isChecked(), layout()->canvas.showGrid);
    EXPECT_EQ(canvas->action(1)->text(), "Show grid");
    // No background image: nothing to fit to.
    EXPECT_FALSE(canvas->action(0)->isVisible());

    struct Case
    {
        int id;
        QVariant value;
        const char *undoText;
    };
    // Each value differs from the one in the project, since an unchanged value pushes no command.
    // The undo text shows which command was made.
    const Case cases[] = {
        {CanvasPropertyModel::Width, 9000, "Set Layout Width"},
        {CanvasPropertyModel::Height, 7000, "Set Layout Height"},
        {CanvasPropertyModel::BackgroundColour, 0xFF102030u, "Set Layout Background Colour"},
        {CanvasPropertyModel::GridColour, 0xFF405060u, "Set Layout Grid Colour"},
        {CanvasPropertyModel::GridSpacing, 500u, "Set Layout Grid Spacing"},
        {CanvasPropertyModel::GridSubdivisions, 2u, "Set Layout Grid Subdivisions"},
        {CanvasPropertyModel::Units, 3, "Set Units"},
    };
    for (const Case &c : cases) {
        const int before = stack()->count();
        EXPECT_TRUE(canvas->setValue(c.id, c.value)) << c.undoText;
        EXPECT_EQ(stack()->count(), before + 1) << c.undoText;
        EXPECT_EQ(stack()->undoText(), c.undoText);
        // The rows mix signed and unsigned numbers, so both sides are brought to the same type
        // before they are compared.
        EXPECT_EQ(canvas->value(c.id).toUInt(), c.value.toUInt()) << c.undoText;
        // The same value again changes nothing and pushes nothing.
        EXPECT_FALSE(canvas->setValue(c.id, c.value)) << c.undoText;
        EXPECT_EQ(stack()->count(), before + 1) << c.undoText;
    }
    // The unit lives in the project properties and not in the layout. The length strategy shared
    // across the engine has to follow it as well, or lengths elsewhere would keep the old unit.
    const Archive::ObjectPtr<ProjectProperties> properties(Archive::getObject(0, ProjectProperties::OBJECT_ID, db));
    EXPECT_EQ(properties->lengthUnit, 3);
    EXPECT_EQ(engine()->sharedLengthStrategy()->unit(), 3);

    // The menu's toggle pushes the visibility; the layout's value comes back
    // to the action with its signals blocked.
    const bool shown = layout()->canvas.showGrid;
    // Triggering flips the checked state, which pushes one command. When the stored value comes
    // back, the action must not signal again, or it would push a second one.
    canvas->action(1)->trigger();
    EXPECT_EQ(stack()->undoText(), "Set Layout Grid Visibility");
    EXPECT_EQ(layout()->canvas.showGrid, !shown);
    EXPECT_EQ(canvas->action(1)->isChecked(), !shown);
    EXPECT_EQ(canvas->flags(6), shown ? Flags(AbstractPropertyModel::Enabled)
                                      : Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible));
    // Undo changes only the layout; the check mark and the model's value have to follow from that.
    stack()->undo();
    EXPECT_EQ(canvas->action(1)->isChecked(), shown);
    EXPECT_EQ(canvas->value(CanvasPropertyModel::ShowGrid), shown);
}

TEST_F(ProjectCanvas, TheWholeSizeIsOneStepAndTooLargeIsRefused)
{
    ProjectCanvasPropertyModel *canvas = model();
    const int before = stack()->count();
    // Width and height change in one command, so a single undo brings both back to 8000 x 6000.
    EXPECT_TRUE(canvas->setValue(CanvasPropertyModel::Size, QSize(9100, 7100)));
    EXPECT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(layout()->canvas.size, QSize(9100, 7100));
    EXPECT_EQ(canvas->value(CanvasPropertyModel::Size), QSize(9100, 7100));
    stack()->undo();
    EXPECT_EQ(canvas->value(CanvasPropertyModel::Size), QSize(8000, 6000));

    EXPECT_TRUE(warnings.empty());
    EXPECT_FALSE(canvas->setValue(CanvasPropertyModel::Width, 100000));
    // The undone command is still counted on the stack, hence one more than at the start.
    EXPECT_EQ(stack()->count(), before + 1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, "The new layout dimensions are too large.");
    EXPECT_EQ(warnings[0].informativeText, "The maximum layout dimensions are 8192 x 8192");
    EXPECT_EQ(canvas->value(CanvasPropertyModel::Width), 8000);
}

// A second model on the same engine is never given a layout. It must refuse each edit, the fit and
// the menu toggle without touching the undo stack or sending a value signal.
TEST_F(ProjectCanvas, WithoutAHeldLayoutEverySetterAnswersFalse)
{
    ProjectCanvasPropertyModel loose(engine());
    QSignalSpy values(&loose, &AbstractPropertyModel::valueChanged);
    const int before = stack()->count();
    for (int id = 0; id < 9; ++id)
        EXPECT_FALSE(loose.setValue(id, id == 3 ? QVariant(QSize(1, 1)) : QVariant(1))) << id;
    EXPECT_FALSE(loose.fitToBackground());
    loose.action(1)->trigger();
    EXPECT_EQ(stack()->count(), before);
    EXPECT_EQ(values.count(), 0);

    // Closing keeps the values and drops the layout.
    model()->releaseLayout();
    EXPECT_FALSE(model()->holdsLayout());
    EXPECT_FALSE(model()->setValue(CanvasPropertyModel::Width, 9000));
    EXPECT_EQ(model()->value(CanvasPropertyModel::Width), 8000);
    model()->refresh();
    EXPECT_TRUE(model()->holdsLayout());
}
