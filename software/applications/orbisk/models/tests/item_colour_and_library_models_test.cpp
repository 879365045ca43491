/*
 * Reads the colour list row by row before and after its icons are drawn, then checks which fixture
 * classes a library proxy lets through for three values of one feature. The first test depends on
 * its order: icons must still be null when the colours are read, and row 9 is spoiled before the
 * single refreshIcons() pass that has to cope with it.
 */
#include "orbisk/models/lumek_fixture_library_proxy_model.h"
#include "orbisk/models/lumek_item_colour_model.h"

#include "lx_objects/gui_features.h"

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QStyle>
#include <QStandardItemModel>

#include <gtest/gtest.h>

TEST(ItemColourModel, TenOpaqueColoursAndSwatchesAtTheSmallIconSize)
{
    LumekItemColourModel model;
    const char *const expected[] = {"#ee1c25", "#f58225", "#fef102", "#70be44", "#03a45e",
                                    "#00acac", "#0465b2", "#21409a", "#592f93", "#a3218e"};
    ASSERT_EQ(model.rowCount(), 10);
    ASSERT_EQ(model.columnCount(), 1);
    for (int row = 0; row < 10; ++row) {
        const QColor colour = model.index(row, 0).data(257).value<QColor>();
        EXPECT_EQ(colour.name(), expected[row]) << row;
        EXPECT_EQ(colour.alpha(), 255) << row;
        EXPECT_TRUE(model.item(row)->icon().isNull()) << row;
    }
    // A row that does not hold a colour gets the invalid colour's swatch
    // rather than stopping the pass.
    model.item(9)->setData(QStringLiteral("not a colour"), 257);

    const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    model.refreshIcons();
    for (int row = 0; row < 10; ++row) {
        const QIcon icon = model.item(row)->icon();
        ASSERT_FALSE(icon.isNull()) << row;
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << row;
    }
    // The swatch is sampled at its centre, so whatever is drawn along its edge cannot affect the
    // comparison.
    EXPECT_EQ(model.item(0)->icon().pixmap(size).toImage().pixelColor(size / 2, size / 2).name(), "#ee1c25");
}

TEST(FixtureTypeLibrary, OffersPlainCellAndMultiCellClassesAndDaliWhileShown)
{
    QStandardItemModel source;
    struct Case
    {
        int dali;
        QList<int> classes;
    };
    // Values 1 and 2 both add class 9, and only 0 leaves it out. QList compares in order, so 1, 4,
    // 3 is checked as a sequence, not as a set.
    for (const Case &c : {Case{0, {1, 4, 3}}, Case{1, {1, 4, 3, 9}}, Case{2, {1, 4, 3, 9}}}) {
        GuiFeatures features;
        features.setFeature(LumekFixtureLibraryProxyModel::DaliFeature, c.dali);
        LumekFixtureLibraryProxyModel proxy(&source, features);
        EXPECT_EQ(proxy.allowedClasses(), c.classes) << c.dali;
        // The mask has one bit per class number: 1, 4 and 3 give 2 + 16 + 8 = 26, and class 9 adds
        // 512 to make 538.
        quint32 bits = 0;
        for (int n : c.classes)
            bits |= 1u << n;
        EXPECT_EQ(proxy.includedClasses(), bits) << c.dali;
        EXPECT_TRUE(proxy.filterFlags() & 8) << c.dali;
    }
    LumekFixtureLibraryProxyModel daliOnly(&source, QList<int>{9});
    EXPECT_EQ(daliOnly.includedClasses(), 1u << 9);
}
