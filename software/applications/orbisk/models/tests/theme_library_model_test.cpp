/*
 * Writes two small themes with pictures into a temporary folder, loads them through ThemeLibrary
 * and checks the tree that ThemeLibraryModel builds from it. The fixture prepares pictures and
 * metadata before loading, since the library reads them from disk. The test then fills the model,
 * finds items by theme and skin, and clears it again. Two pictures named in the light theme's
 * metadata are never written, which covers files that can't be read.
 */
#include "orbisk/models/theme_library_model.h"

#include "touch_engine/appengine/theme_library.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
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
        // One search folder each, so that dark is listed first.
        const QString darkFolder = folder.filePath("first/dark");
        const QString lightFolder = folder.filePath("second/light");
        QDir().mkpath(darkFolder);
        QDir().mkpath(lightFolder);
        for (const auto &[name, colour] : std::vector<std::pair<QString, QColor>>{
                 {"dark/dark.png", Qt::black}, {"dark/dark_0.png", Qt::red}, {"dark/dark_1.png", Qt::green},
                 {"light/light_4.png", Qt::blue}}) {
            QImage image(8, 6, QImage::Format_RGB32);
            image.fill(colour);
            // The part from the slash on is added to the theme's folder, so "dark/dark_0.png" is
            // saved as "/dark_0.png" below first/dark.
            ASSERT_TRUE(image.save((name.startsWith("dark") ? darkFolder : lightFolder) + name.mid(name.indexOf('/'))));
        }
        // The light theme's preview and its skin 7 picture are missing.
        write(darkFolder, QStringLiteral(R"({"uuid": "%1", "name": "Dark", "preview": "dark.png", "skins": [
            {"name": "Night", "id": 0, "preview": "dark_0.png"}, {"name": "Dusk", "id": 1, "preview": "dark_1.png"}]})")
                              .arg(dark.toString()));
        write(lightFolder, QStringLiteral(R"({"uuid": "%1", "name": "Light", "preview": "light.png", "skins": [
            {"name": "Day", "id": 4, "preview": "light_4.png"}, {"name": "Noon", "id": 7, "preview": "light_7.png"}]})")
                               .arg(light.toString()));
        library.loadThemes({folder.filePath("first"), folder.filePath("second")});
        ASSERT_EQ(library.count(), 2);
    }
    static void write(const QString &themeFolder, const QString &json)
    {
        QFile metadata(themeFolder + "/theme.json");
        // A failed ASSERT_TRUE leaves only this helper, so SetUp() runs on to its own check of the
        // theme count.
        ASSERT_TRUE(metadata.open(QIODevice::WriteOnly));
        metadata.write(json.toUtf8());
        QFile resources(themeFolder + "/theme.rcc");
        ASSERT_TRUE(resources.open(QIODevice::WriteOnly));
    }
    // New for each test, so the metadata is filled in from these members and lookups compare
    // against them.
    const QUuid dark = QUuid::createUuid();
    const QUuid light = QUuid::createUuid();
    QTemporaryDir folder;
    Touch::ThemeLibrary library;
    ThemeLibraryModel model;
};

TEST_F(ThemeModel, ThemesWithTheirSkinsAndPictures)
{
    // Attached before the fill, so it also watches the rows being inserted. In Warning mode it
    // logs problems and does not fail the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.populate(library);
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(model.rowCount(first), 2);
    EXPECT_EQ(first.data(257).toUuid(), dark);
    EXPECT_EQ(first.data(260).toString(), "Dark");
    // The name is kept under role 260 only, so a plain view would show no text.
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
    // Skin 7 sits in row 1: the lookup goes by the skin's id and not by its position.
    const QModelIndex noon = model.indexForSkin(light, 7);
    EXPECT_EQ(noon.row(), 1);
    EXPECT_EQ(noon.parent(), second);
    EXPECT_TRUE(noon.data(259).value<QPixmap>().isNull());

    EXPECT_FALSE(model.indexForTheme(QUuid::createUuid()).isValid());
    // Skin 1 exists, but in the dark theme, so the search must stay within the given theme.
    EXPECT_FALSE(model.indexForSkin(light, 1).isValid());
    EXPECT_FALSE(model.indexForSkin(QUuid::createUuid(), 0).isValid());

    // clear() resets the model, and the lookups have to forget their items along with it.
    model.clear();
    EXPECT_FALSE(model.indexForTheme(dark).isValid());
    EXPECT_FALSE(model.indexForSkin(dark, 0).isValid());
}

} // namespace
