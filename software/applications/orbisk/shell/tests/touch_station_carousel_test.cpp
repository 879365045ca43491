/*
 * Drives one carousel widget through its next and previous actions and its setters, and checks the
 * current row, the caption, the picture and the number of index signals after each step. A small
 * tree model feeds it: the pictures sit one level down, so the test first shows the top level and
 * then moves the root to the parent row. The steps build on each other, since each expected row
 * and colour follows from the position the step before left. The last lines render the widget to a
 * picture file.
 */
#include "shell_test_support.h"

#include "orbisk/helpers/touch_station/preview_station_widget.h"
#include "orbisk/widgets/image_view.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace touch_station_carousel_test {

QPixmap swatch(const QColor &colour)
{
    QPixmap pixmap(64, 40);
    pixmap.fill(colour);
    return pixmap;
}

// Three pictured rows and one without a picture, under a parent row.
struct CarouselModel
{
    CarouselModel()
    {
        auto *parent = new QStandardItem(QStringLiteral("parent"));
        model.appendRow(parent);
        for (const auto &row : {std::make_pair("Red", QColor(Qt::red)), std::make_pair("Green", QColor(Qt::green)),
                                std::make_pair("Blue", QColor(Qt::blue))}) {
            auto *item = new QStandardItem(QString::fromLatin1(row.first));
            item->setData(swatch(row.second), 259);
            parent->appendRow(item);
        }
        auto *bare = new QStandardItem(QStringLiteral("Bare"));
        // The picture role holds a string here, so the widget meets a value that is present but is
        // no pixmap.
        bare->setData(QStringLiteral("no picture"), 259);
        parent->appendRow(bare);
    }
    QStandardItemModel model;
};

TEST(PreviewCarousel, WrapsBothWaysAndKeepsThePictureOfAnItemWithout)
{
    PreviewStationWidget carousel;
    QSignalSpy changed(&carousel, &PreviewStationWidget::indexChanged);
    QStandardItemModel empty;
    carousel.setModel(&empty);
    carousel.nextAction()->trigger();
    carousel.previousAction()->trigger();
    EXPECT_EQ(changed.size(), 0) << "an empty model shows nothing";
    EXPECT_FALSE(carousel.currentIndex().isValid());
    EXPECT_TRUE(carousel.imageView()->pixmap().isNull());

    CarouselModel rows;
    carousel.setModel(&rows.model);
    // Of the two models set so far, the one with a row brought the single signal.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(carousel.currentRow(), 0) << "the top level's one row";
    const QModelIndex parent = rows.model.index(0, 0);
    carousel.setRootIndex(parent);
    carousel.setImageRole(259);
    EXPECT_EQ(carousel.currentIndex(), rows.model.index(0, 0, parent));
    EXPECT_EQ(carousel.captionLabel()->text(), "Red");
    EXPECT_EQ(carousel.imageView()->pixmap().toImage().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(carousel.captionLabel()->font().pointSize(), 18);
    EXPECT_EQ(carousel.captionLabel()->font().weight(), int(QFont::Light));

    carousel.previousAction()->trigger();
    EXPECT_EQ(carousel.currentRow(), 3) << "from the first row to the last";
    EXPECT_EQ(carousel.captionLabel()->text(), "Bare");
    // Red belongs to row 0, left one step earlier; the caption moved on to the bare row while the
    // picture stayed.
    EXPECT_EQ(carousel.imageView()->pixmap().toImage().pixelColor(1, 1), QColor(Qt::red))
        << "an item without a picture keeps the previous one";
    carousel.nextAction()->trigger();
    EXPECT_EQ(carousel.currentRow(), 0) << "from the last row to the first";
    carousel.nextAction()->trigger();
    EXPECT_EQ(carousel.imageView()->pixmap().toImage().pixelColor(1, 1), QColor(Qt::green));

    // Rows out of range, of another parent or already current: nothing.
    changed.clear();
    // Four rows make 0 to 3 valid, so 9 is out of range, and row 1 is the current one after two
    // steps forward from row 3.
    carousel.setCurrentRow(9);
    carousel.setCurrentRow(1);
    // This is the parent row itself, which lies outside the root the carousel shows.
    carousel.setCurrentIndex(rows.model.index(0, 0));
    carousel.setCurrentIndex(QModelIndex());
    EXPECT_EQ(changed.size(), 0);
    carousel.setCurrentIndex(rows.model.index(2, 0, parent));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), rows.model.index(2, 0, parent));
    carousel.setCaptionVisible(false);
    EXPECT_TRUE(carousel.captionLabel()->isHidden());

    carousel.resize(500, 300);
    carousel.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(carousel.grab().save(ShellTest::shotPath("touch_station_carousel.png")));
}

} // namespace touch_station_carousel_test
