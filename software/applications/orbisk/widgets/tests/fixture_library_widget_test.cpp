// The fixture library list over a model of its own rows and the engine's
// real fixture painter.

#include "orbisk/shell/tests/shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/fixture_library_widget.h"
#include "orbisk/widgets/plan/fixture_painter.h"

#include "tarnix_core/io/archive_project.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

class FixtureLibraryList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        painter = app.engine()->fixturePainter();
        painter->cancel();
    }
    void TearDown() override
    {
        painter->cancel();
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
    }
    QStandardItem *row(const QString &name, const FixtureModelKey &key)
    {
        auto *item = new QStandardItem(name);
        item->setData(QVariant::fromValue(key), FixtureModelModel::KeyRole);
        return item;
    }
    QStringList shownNames(const FixtureLibraryWidget &widget) const
    {
        QStringList names;
        for (int r = 0; r < widget.proxy()->rowCount(); ++r)
            names << widget.proxy()->index(r, 0).data().toString();
        return names;
    }
    QStyleOptionViewItem option(const FixtureLibraryWidget &widget, int r) const
    {
        QStyleOptionViewItem o;
        o.state = QStyle::State_HasFocus | QStyle::State_Enabled;
        auto *delegate = static_cast<FixtureLibraryDelegate *>(widget.view()->itemDelegate());
        delegate->initStyleOption(&o, widget.proxy()->index(r, 0));
        return o;
    }
    void save(QWidget &widget, const char *name)
    {
        widget.resize(240, 200);
        widget.show();
        QCoreApplication::processEvents();
        const QImage image = widget.grab().toImage();
        image.save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QLatin1String(name)));
    }

    LumekApp &app = ShellTest::app();
    FixturePainter *painter = nullptr;
    QStandardItemModel source;
};

} // namespace

TEST_F(FixtureLibraryList, EmptyTextUntilTheFirstModelAndNaturalCaseSensitiveOrder)
{
    FixtureLibraryWidget widget(&source, painter);
    EXPECT_EQ(widget.currentPage(), FixtureLibraryWidget::EmptyPage);
    EXPECT_EQ(widget.emptyLabel()->text(), "The fixture library is empty.");
    EXPECT_FALSE(widget.emptyLabel()->isEnabled());
    EXPECT_TRUE(widget.emptyLabel()->wordWrap());
    EXPECT_EQ(widget.view()->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(widget.view()->selectionMode(), QAbstractItemView::NoSelection);
    save(widget, "fixture_library_empty.png");

    for (const char *name : {"Wash 10", "wash 3", "Wash 2", "Beam", "Wash 2a"})
        source.appendRow(row(QString::fromLatin1(name), FixtureModelKey(1, quint16(source.rowCount() + 1), 0)));
    EXPECT_EQ(widget.currentPage(), FixtureLibraryWidget::ListPage);
    EXPECT_EQ(shownNames(widget), (QStringList{"Beam", "Wash 2", "Wash 2a", "Wash 10", "wash 3"}));
    EXPECT_TRUE(widget.proxy()->index(0, 0).flags() & Qt::ItemIsDragEnabled);

    source.removeRows(0, source.rowCount());
    EXPECT_EQ(widget.currentPage(), FixtureLibraryWidget::EmptyPage);
}

TEST_F(FixtureLibraryList, AClickArmsTheModelAndASecondClickDisarmsIt)
{
    FixtureLibraryWidget widget(&source, painter);
    source.appendRow(row(QStringLiteral("Beam"), FixtureModelKey(1, 3, 0)));
    source.appendRow(row(QStringLiteral("Wash"), FixtureModelKey(1, 4, 0)));
    FixtureLibraryView *view = widget.view();
    const QModelIndex beam = widget.proxy()->index(0, 0), wash = widget.proxy()->index(1, 0);

    view->activateIndex(QModelIndex());
    EXPECT_EQ(painter->paintedModelKey(), nullptr);
    view->activateIndex(beam);
    ASSERT_NE(painter->paintedModelKey(), nullptr);
    EXPECT_EQ(*painter->paintedModelKey(), FixtureModelKey(1, 3, 0));
    // Only the armed model draws selected; no row shows a focus frame.
    EXPECT_TRUE(option(widget, 0).state & QStyle::State_Selected);
    EXPECT_FALSE(option(widget, 1).state & QStyle::State_Selected);
    EXPECT_FALSE(option(widget, 0).state & QStyle::State_HasFocus);
    EXPECT_FALSE(option(widget, 1).state & QStyle::State_HasFocus);
    save(widget, "fixture_library_armed.png");

    view->activateIndex(wash);
    ASSERT_NE(painter->paintedModelKey(), nullptr);
    EXPECT_EQ(*painter->paintedModelKey(), FixtureModelKey(1, 4, 0));
    view->activateIndex(wash);
    EXPECT_EQ(painter->paintedModelKey(), nullptr);
    EXPECT_FALSE(option(widget, 1).state & QStyle::State_Selected);
}
