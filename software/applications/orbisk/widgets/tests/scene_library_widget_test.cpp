// The painter panel's scene kinds over the engine's real scene painter and
// GUI feature switches of a real project.

#include "orbisk/shell/tests/shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/scene_painter.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/scene/scene_library_widget.h"

#include "lx_engine/appengine/gui_features_manager.h"
#include "lx_objects/gui_features.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// Fixture for the two widget tests: it opens a fresh project, keeps the engine's painter and a
// private copy of the feature record, and undoes both the armed kind and the project afterwards.
// Tests change the record through setFeature, or arm the painter, and then read back what the
// widget lists or draws.
class SceneLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        QCoreApplication::processEvents();
        painter = app.engine()->scenePainter();
        // The painter belongs to the engine rather than to the fixture, so a kind left armed would
        // carry over; the tests count on starting with none.
        painter->setSceneType(ScenePainter::NoType);
        const Archive::ObjectPtr<GuiFeatures> stored(
            Archive::getObject(0, GuiFeatures::OBJECT_ID, Archive::currentDatabaseId()));
        // With no stored record the default-built one stays in use. Otherwise its contents are
        // copied, so setFeature changes the fixture's copy.
        if (stored)
            record = *stored;
    }
    void TearDown() override
    {
        painter->setSceneType(ScenePainter::NoType);
        // The modified mark is cleared before closing, so the project does not go into
        // closeProject with unsaved changes.
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
    }
    QStringList shown(const SceneLibraryWidget &widget) const
    {
        // Reads the proxy, not the source model, so entries that are filtered out do not appear
        // and the order is the one on screen.
        QStringList texts;
        for (int r = 0; r < widget.proxy()->rowCount(); ++r)
            texts << widget.proxy()->index(r, 0).data().toString();
        return texts;
    }
    bool drawnSelected(const SceneLibraryWidget &widget, int row) const
    {
        QStyleOptionViewItem option;
        // The option starts with focus and without State_Selected: a selected bit afterwards was
        // set by the delegate, and a focus bit still there means the delegate failed to strip it.
        option.state = QStyle::State_HasFocus | QStyle::State_Enabled;
        static_cast<SceneLibraryDelegate *>(widget.view()->itemDelegate())
            ->initStyleOption(&option, widget.proxy()->index(row, 0));
        EXPECT_FALSE(option.state & QStyle::State_HasFocus);
        return option.state & QStyle::State_Selected;
    }
    // As a committed feature record would.
    void setFeature(int feature, int state)
    {
        // Changes add up in the record over a test: after feature 45 is set to 0, a later call for
        // feature 44 still passes 45 as 0. Nothing is written to the archive; the manager
        // recomputes straight from this record.
        record.setFeature(feature, state);
        app.engine()->guiFeaturesManager()->recompute(record);
    }
    void save(QWidget &widget, const char *name)
    {
        widget.resize(240, 160);
        widget.show();
        QCoreApplication::processEvents();
        widget.grab().save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QLatin1String(name)));
    }

    LumekApp &app = ShellTest::app();
    ScenePainter *painter = nullptr;
    GuiFeatures record;
};

} // namespace

TEST_F(SceneLibrary, EntriesFollowTheDynamicAndTimelineFeaturesWithoutARebuild)
{
    SceneLibraryWidget widget(app.engine());
    EXPECT_EQ(shown(widget), (QStringList{"Static Scene", "Dynamic Scene", "Timeline"}));
    // Source rows 0, 1 and 2 carry the scene type of the same number under Qt::UserRole + 1, which
    // is where sceneTypeOf looks.
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = widget.source()->index(row, 0);
        EXPECT_EQ(index.data(Qt::UserRole + 1).userType(), QMetaType::type("Scene::Type"));
        EXPECT_EQ(sceneTypeOf(index), row);
    }
    // Kept to compare at the end: the entries must come and go by filtering while the source model
    // stays the same object.
    QStandardItemModel *source = widget.source();

    setFeature(45, 0);
    EXPECT_EQ(shown(widget), (QStringList{"Static Scene", "Dynamic Scene"}));
    // Feature 45 is still 0 here, so both switchable entries are gone and the static one, which
    // neither switch touches, remains.
    setFeature(44, 0);
    EXPECT_EQ(shown(widget), (QStringList{"Static Scene"}));
    setFeature(45, 1);
    EXPECT_EQ(shown(widget), (QStringList{"Static Scene", "Timeline"}));
    // State 2 shows the entry just as state 1 does; of the states tried here, 0 is the one that
    // hides.
    setFeature(44, 2);
    EXPECT_EQ(shown(widget), (QStringList{"Static Scene", "Dynamic Scene", "Timeline"}));
    EXPECT_EQ(widget.source(), source);

    // A value that is no kind reads as the static kind.
    QStandardItemModel odd;
    for (const QVariant &value : {QVariant(QStringLiteral("timeline")), QVariant(), QVariant(QSize(2, 2))}) {
        auto *item = new QStandardItem;
        item->setData(value, Qt::UserRole + 1);
        odd.appendRow(item);
    }
    for (int row = 0; row < odd.rowCount(); ++row)
        EXPECT_EQ(sceneTypeOf(odd.index(row, 0)), 0) << row;
    // An invalid index has no data to read and gets the same fallback, so callers need no check of
    // their own.
    EXPECT_EQ(sceneTypeOf(QModelIndex()), 0);
}

TEST_F(SceneLibrary, AClickArmsTheKindASecondDisarmsAndTheArmedKindDrawsSelected)
{
    SceneLibraryWidget widget(app.engine());
    SceneLibraryView *view = widget.view();
    // Activating no entry must leave the painter as it was, with nothing armed.
    view->activateIndex(QModelIndex());
    EXPECT_EQ(painter->sceneType(), ScenePainter::NoType);

    view->activateIndex(widget.proxy()->index(0, 0));
    EXPECT_EQ(painter->sceneType(), Scene::Static);
    EXPECT_TRUE(drawnSelected(widget, 0));
    EXPECT_FALSE(drawnSelected(widget, 1));
    save(widget, "scene_library_armed.png");
    // Activating the entry that is already armed switches back to NoType, so the same call both
    // arms and disarms.
    view->activateIndex(widget.proxy()->index(0, 0));
    EXPECT_EQ(painter->sceneType(), ScenePainter::NoType);
    EXPECT_FALSE(drawnSelected(widget, 0));

    // No disarming call comes between these two: the toggle applies to the armed entry alone, and
    // a different one replaces it directly.
    view->activateIndex(widget.proxy()->index(1, 0));
    view->activateIndex(widget.proxy()->index(2, 0));
    EXPECT_EQ(painter->sceneType(), Scene::TimelineScene) << "another entry re-arms";

    // Armed from elsewhere, the list follows.
    painter->setSceneType(Scene::Dynamic);
    EXPECT_TRUE(drawnSelected(widget, 1));
    EXPECT_FALSE(drawnSelected(widget, 2));
    // Disarms while the widget still exists; the reset in TearDown runs after this local widget is
    // destroyed.
    painter->setSceneType(ScenePainter::NoType);
}
