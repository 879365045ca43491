#include "orbisk/appengine/engine_stand_ins.h"
#include "orbisk/models/theme_library_model.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ThemeModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        for (const auto &[name, colour] : std::vector<std::pair<QString, QColor>>{
                 {"dark.png", Qt::black}, {"dark_0.png", Qt::red}, {"dark_1.png", Qt::green}, {"light_4.png", Qt::blue}}) {
            QImage image(8, 6, QImage::Format_RGB32);
            image.fill(colour);
            ASSERT_TRUE(image.save(folder.filePath(name)));
        }
        // The light theme's preview and its skin 7 picture are missing.
        library.themes = {
            {{dark, "Dark", {{0, "Night"}, {1, "Dusk"}}},
             {folder.path(), "dark.png", {{0, "dark_0.png"}, {1, "dark_1.png"}}}},
            {{light, "Light", {{4, "Day"}, {7, "Noon"}}},
             {folder.path(), "light.png", {{4, "light_4.png"}, {7, "light_7.png"}}}},
        };
    }
    const QUuid dark = QUuid::createUuid();
    const QUuid light = QUuid::createUuid();
    QTemporaryDir folder;
    ThemeLibrary library;
    ThemeLibraryModel model;
};

TEST_F(ThemeModel, ThemesWithTheirSkinsAndPictures)
{
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.populate(library);
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(model.rowCount(first), 2);
    EXPECT_EQ(first.data(257).toUuid(), dark);
    EXPECT_EQ(first.data(260).toString(), "Dark");
    EXPECT_FALSE(first.data(Qt::DisplayRole).isValid());
    EXPECT_EQ(first.data(259).value<QPixmap>().size(), QSize(8, 6));
    const QModelIndex dusk = model.indexForSkin(dark, 1);
    EXPECT_EQ(dusk.data(258).toInt(), 1);
    EXPECT_EQ(dusk.data(260).toString(), "Dusk");
    EXPECT_EQ(dusk.data(259).value<QPixmap>().toImage().pixelColor(0, 0), QColor(Qt::green));

    // Unreadable pictures give null pixmaps; the items are there.
    const QModelIndex second = model.indexForTheme(light);
    EXPECT_EQ(second.row(), 1);
    EXPECT_TRUE(second.data(259).value<QPixmap>().isNull());
    const QModelIndex noon = model.indexForSkin(light, 7);
    EXPECT_EQ(noon.row(), 1);
    EXPECT_EQ(noon.parent(), second);
    EXPECT_TRUE(noon.data(259).value<QPixmap>().isNull());

    EXPECT_FALSE(model.indexForTheme(QUuid::createUuid()).isValid());
    EXPECT_FALSE(model.indexForSkin(light, 1).isValid());
    EXPECT_FALSE(model.indexForSkin(QUuid::createUuid(), 0).isValid());

    model.clear();
    EXPECT_FALSE(model.indexForTheme(dark).isValid());
    EXPECT_FALSE(model.indexForSkin(dark, 0).isValid());
}

} // namespace
