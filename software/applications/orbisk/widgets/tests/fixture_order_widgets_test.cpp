// The fixture order tool bar, its topology popover in a real popover, and
// the order page over a model that reports what the test sets.

#include "orbisk/shell/tests/shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/fixture_order_widgets.h"
#include "orbisk/widgets/plan/fixture_order_editor.h"

#include "tarnix_widgets/input/segmented_control.h"
#include "tarnix_widgets/popover_widget.h"
#include "tarnix_widgets/popover_widget_action.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

namespace {

// Reports the values and flags the test gives it.
class ReportingModel : public AbstractPropertyModel
{
public:
    QVariant value(int32_t id) const override
    {
        const auto found = values.find(id);
        return found == values.end() ? QVariant() : found->second;
    }
    Flags flags(int32_t id) const override
    {
        const auto found = flagTable.find(id);
        return found == flagTable.end() ? Flags(Enabled | Visible) : found->second;
    }
    std::map<int, QVariant> values;
    std::map<int, Flags> flagTable;
};

FixtureOrderEditor *orderEditor() { return ShellTest::app().engine()->fixtureOrderEditor(); }

void save(QWidget &widget, const char *name)
{
    widget.show();
    QCoreApplication::processEvents();
    widget.grab().toImage().save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QLatin1String(name)));
}

std::vector<int> segmentData(const Tarnix::SegmentedControl *control)
{
    std::vector<int> data;
    for (int i = 0; i < control->count(); ++i)
        data.push_back(control->segmentData(i).toInt());
    return data;
}

} // namespace

TEST(FixtureOrderTools, TheToolBarHoldsTheTopologyPopoverAndTheEditorSteps)
{
    FixtureOrderEditorContextWidget context(orderEditor());
    PopoverWidgetAction *action = context.topologyAction();
    EXPECT_EQ(action->text(), "Topology tools...");
    EXPECT_EQ(action->popoverEdge(), Qt::TopEdge);
    EXPECT_EQ(action->widget(), context.shortcutWidget());
    auto *bar = context.findChild<QToolBar *>();
    ASSERT_NE(bar, nullptr);
    const QList<QAction *> actions = bar->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0], action);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2], orderEditor()->decrementAction());
    EXPECT_EQ(actions[3], orderEditor()->incrementAction());
}

TEST(FixtureOrderTools, ThePopoverPicksCornerDirectionAndFirstNumberAndCloses)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *context = new FixtureOrderEditorContextWidget(orderEditor(), &window);
    layout->addWidget(context);
    layout->addStretch(1);
    window.resize(360, 420);
    window.show();
    QCoreApplication::processEvents();
    FixtureOrderShortcutWidget *shortcut = context->shortcutWidget();
    EXPECT_EQ(segmentData(shortcut->cornerControl()), (std::vector<int>{3, 9, 6, 12}));
    EXPECT_EQ(segmentData(shortcut->directionControl()), (std::vector<int>{2, 3, 0, 1}));
    EXPECT_EQ(shortcut->cornerControl()->currentIndex(), 0);
    EXPECT_EQ(shortcut->directionControl()->currentIndex(), 0);
    EXPECT_EQ(shortcut->commitButton()->text(), "Commit");
    EXPECT_EQ(shortcut->commitButton()->toolTip(), "Commit the fixture order");

    struct Case
    {
        int corner;
        const char *raster, *columns, *snake, *snakeColumns;
    };
    const Case cases[] = {
        {0, "scan_order_right", "scan_order_down", "scan_order_right_left", "scan_order_down_up"},
        {1, "scan_order_left", "scan_order_down", "scan_order_left_right", "scan_order_up_down"},
        {2, "scan_order_right", "scan_order_up", "scan_order_left_right", "scan_order_up_down"},
        {3, "scan_order_left", "scan_order_up", "scan_order_right_left", "scan_order_down_up"},
    };
    for (const Case &c : cases) {
        shortcut->cornerControl()->setCurrentIndex(c.corner);
        const auto &names = shortcut->directionIconNames();
        EXPECT_EQ(names.at(2), c.raster) << c.corner;
        EXPECT_EQ(names.at(3), c.columns) << c.corner;
        EXPECT_EQ(names.at(0), c.snake) << c.corner;
        EXPECT_EQ(names.at(1), c.snakeColumns) << c.corner;
    }

    // Every segment, the commit button and the tool bar's action show the
    // theme's pictures, tinted for the palette, in both themes.
    const QStringList before = QDir::searchPaths(QStringLiteral("tnrl"));
    for (const char *theme : {":/dark", ":/light"}) {
        QDir::setSearchPaths(QStringLiteral("tnrl"), {QString::fromLatin1(theme), QStringLiteral(":/")});
        QEvent styleChange(QEvent::StyleChange);
        QCoreApplication::sendEvent(shortcut, &styleChange);
        for (int corner = 0; corner < 4; ++corner) {
            shortcut->cornerControl()->setCurrentIndex(corner);
            for (const Tarnix::SegmentedControl *control : {shortcut->cornerControl(), shortcut->directionControl()})
                for (const auto &segment : control->segments())
                    EXPECT_FALSE(segment.icon.pixmap(QSize(24, 24)).isNull()) << theme << " corner " << corner;
        }
        EXPECT_FALSE(shortcut->commitButton()->icon().isNull()) << theme;
        EXPECT_FALSE(context->topologyAction()->icon().isNull()) << theme;
    }
    QDir::setSearchPaths(QStringLiteral("tnrl"), before);
    shortcut->cornerControl()->setCurrentIndex(3);

    // Opened at the bottom right corner: the first number starts at 1 again.
    shortcut->firstNumberBox()->setValue(40);
    QToolButton *anchor = context->findChild<QToolBar *>()->findChild<QToolButton *>();
    ASSERT_NE(anchor, nullptr);
    QPointer<PopoverWidget> popover =
        PopoverWidget::showPopover(shortcut, anchor->parentWidget(), anchor->geometry(), Qt::TopEdge, true);
    QCoreApplication::processEvents();
    ASSERT_FALSE(popover.isNull());
    EXPECT_TRUE(shortcut->isVisible());
    EXPECT_EQ(shortcut->firstNumberBox()->value(), 1);
    EXPECT_EQ(shortcut->cornerControl()->currentIndex(), 3);
    save(window, "fixture_order_popover.png");
    shortcut->commitButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(popover.isNull() || !popover->isVisible());
    EXPECT_FALSE(shortcut->isVisible());
}

TEST(FixtureOrderTools, TheOrderPageShowsTheModelAndSendsToTheEditor)
{
    ReportingModel model;
    model.values[FixturePropertyModel::Name] = QStringLiteral("Wash 4");
    model.values[FixturePropertyModel::Number] = 12;
    model.flagTable[FixturePropertyModel::OrderNumber] = AbstractPropertyModel::Flags(AbstractPropertyModel::Visible);
    FixtureOrderWidget page(orderEditor(), &model);
    EXPECT_EQ(page.nameLabel()->text(), "Wash 4");
    EXPECT_EQ(page.numberLabel()->text(), "12");
    // No single order: an empty, disabled but shown box.
    EXPECT_EQ(page.orderBox()->findChild<QLineEdit *>()->text(), "");
    EXPECT_FALSE(page.orderBox()->isEnabled());
    EXPECT_EQ(page.leadingActions, (QList<QAction *>{orderEditor()->commitAction(), orderEditor()->cancelAction()}));
    page.resize(260, 140);
    save(page, "fixture_order_page.png");
    EXPECT_TRUE(page.orderBox()->isVisible());

    emit model.valueChanged(FixturePropertyModel::OrderNumber, 7);
    emit model.flagsChanged(FixturePropertyModel::OrderNumber,
                            AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible));
    EXPECT_EQ(page.orderBox()->value(), 7);
    EXPECT_TRUE(page.orderBox()->isEnabled());
    emit model.valueChanged(FixturePropertyModel::Number, QVariant());
    EXPECT_EQ(page.numberLabel()->text(), "");
    emit model.flagsChanged(FixturePropertyModel::Name, AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled));
    EXPECT_FALSE(page.nameLabel()->isVisible());
}
