/*
 * Checks the list model that shows recent files, and the handler that turns a received message
 * into a box. The model sits on a RecentFiles list owned by the fixture: adding to the list resets
 * the model, while removing rows through the model takes the files out of the list and reports row
 * removals instead. Signal counters tell the two ways apart.
 */
#include "app_test_support.h"

#include "tarnix_core/settings/recent_files.h"
#include "tarnix_core/tarnix_app/message_box_message_handler.h"
#include "tarnix_core/tarnix_app/recent_files_model.h"

#include <QIcon>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RecentFilesModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Icons and message boxes need a GUI application, so it is fetched before a test builds a
        // model.
        AppTestSupport::application();
        ASSERT_TRUE(folder.isValid());
    }
    // Adds files so that the list reads names[0], names[1], ... newest first.
    void fill(const QStringList &names)
    {
        // Goes backwards because the newest file moves to the front: for {"a", "b"} it adds b
        // first and a second, which leaves a at row 0.
        for (int i = names.size() - 1; i >= 0; --i) {
            const QString path = folder.path() + QLatin1Char('/') + names.at(i);
            TestSupport::writeFile(path, "x");
            list.add(path);
        }
    }
    QStringList fileNames() const
    {
        QStringList names;
        for (const QString &path : list.files())
            names << QFileInfo(path).fileName();
        return names;
    }

    QTemporaryDir folder;
    RecentFiles list{5};
};

TEST_F(RecentFilesModelTest, RolesOfFileRowsAndTheBrowseRow)
{
    RecentFilesModel model(&list);
    // The browse row stands in for an empty list. Once two files are added below, the count is 2
    // and not 3, although the row is switched on.
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex browse = model.index(0);
    EXPECT_EQ(model.data(browse).toString(), QStringLiteral("Browse for an existing file..."));
    EXPECT_EQ(model.data(browse, Qt::DecorationRole).userType(), qMetaTypeId<QIcon>());
    // On the browse row role 257 gives a valid but empty string, while role 258 gives no value at
    // all.
    EXPECT_EQ(model.data(browse, 257), QVariant(QString()));
    EXPECT_FALSE(model.data(browse, 258).isValid());
    EXPECT_FALSE(model.data(browse, Qt::ToolTipRole).isValid());
    model.setShowBrowseRow(false);
    EXPECT_EQ(model.rowCount(), 0);
    // With no rows, index(0) is an invalid index, and data() answers it with an invalid value.
    EXPECT_FALSE(model.data(model.index(0)).isValid());
    model.setShowBrowseRow(true);

    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    fill({"a.wrel", "b.wrel"});
    // One reset for each of the two files added.
    EXPECT_EQ(resets, 2);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1)).toString(), QStringLiteral("b.wrel"));
    EXPECT_EQ(model.data(model.index(1), 257).toString(), list.at(1));
    EXPECT_FALSE(model.data(model.index(1), Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.data(model.index(2)).isValid());

    // The marker belongs to row 0 only and is not shown while it is 0.
    EXPECT_FALSE(model.setData(model.index(1), 7u, 258));
    EXPECT_TRUE(model.setData(model.index(0), 7u, 258));
    EXPECT_EQ(model.data(model.index(0), 258), QVariant(7u));
    EXPECT_FALSE(model.data(model.index(1), 258).isValid());
    EXPECT_TRUE(model.setData(model.index(0), 0u, 258));
    EXPECT_FALSE(model.data(model.index(0), 258).isValid());
}

TEST_F(RecentFilesModelTest, RemoveRowsTakesTheirFilesAndClampsAtTheEnd)
{
    fill({"A.wrel", "B.wrel", "C.wrel", "D.wrel"});
    RecentFilesModel model(&list);
    QList<QPair<int, int>> removed;
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved,
                     [&](const QModelIndex &, int first, int last) { removed.append(qMakePair(first, last)); });
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });

    // Takes rows 1 and 2, which are B and C. The list changes too, but the view hears about it
    // through the row signals, so no reset may come on top.
    EXPECT_TRUE(model.removeRows(1, 2));
    EXPECT_EQ(fileNames(), (QStringList{"A.wrel", "D.wrel"}));
    EXPECT_EQ(resets, 0);

    // Two rows are left, so row 2 is past the end and is refused. A valid parent is refused too,
    // as the list is flat.
    EXPECT_FALSE(model.removeRows(2, 1));
    EXPECT_FALSE(model.removeRows(0, 1, model.index(0)));
    // Five rows from row 1 are cut to the one that exists: the last row becomes 1, and the signal
    // carries {1, 1}.
    EXPECT_TRUE(model.removeRows(1, 5));
    EXPECT_EQ(fileNames(), QStringList{"A.wrel"});
    EXPECT_EQ(removed, (QList<QPair<int, int>>{{1, 2}, {1, 1}}));
    EXPECT_EQ(model.rowCount(), 1);

    // The list's own signal works again afterwards.
    fill({"E.wrel"});
    EXPECT_EQ(resets, 1);
}

TEST(MessageBoxMessageHandlerTest, ShowsTitleTextAndReceivedDetail)
{
    AppTestSupport::application();
    AppTestSupport::ModalScript script;
    script.click("OK");
    MessageBoxMessageHandler handler("Save Project", "There was an error when saving the project.");
    MessageHandler &receiver = handler;
    // Called through the base interface, as a sender would. The number 3 does not appear in the
    // box; the received text alone becomes the detail.
    receiver.message(3, "Disk full");
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].title, QStringLiteral("Save Project"));
    EXPECT_EQ(script.seen[0].text, QStringLiteral("There was an error when saving the project."));
    EXPECT_EQ(script.seen[0].informative, QStringLiteral("Disk full"));
}

} // namespace
