/*
 * Paints elided text into a white image and judges the result by where dark pixels lie. The canvas
 * holds the image, the font and its line spacing; each paint call wipes the image first, and the
 * scanning methods then read what was drawn. Expected positions are multiples of the line spacing,
 * so the tests do not depend on exact glyph shapes.
 */
#include "tarnix_widgets/elided_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct ElidedCanvas
{
    QImage image{300, 200, QImage::Format_ARGB32};
    QFont font{QStringLiteral("DejaVu Sans"), 10};
    // Initialised from font, so it has to stay declared after it.
    qreal spacing = QFontMetricsF(font).lineSpacing();

    void paint(const QRectF &rect, const QString &text, int flags, unsigned maxLines)
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        drawElidedText(painter, rect, text, flags, maxLines);
    }

    // Bands of rows holding ink, as (first row, last row).
    std::vector<std::pair<int, int>> inkBands() const
    {
        std::vector<std::pair<int, int>> bands;
        int start = -1;
        // Runs one row past the image. That extra row counts as empty, which closes a band that
        // reaches the last row.
        for (int y = 0; y <= image.height(); ++y) {
            bool ink = false;
            for (int x = 0; y < image.height() && x < image.width() && !ink; ++x)
                ink = qGray(image.pixel(x, y)) < 128;
            if (ink && start < 0)
                start = y;
            if (!ink && start >= 0) {
                bands.emplace_back(start, y - 1);
                start = -1;
            }
        }
        return bands;
    }

    // Lines drawn, counted by the line slots that hold ink.
    int linesFrom(qreal top) const
    {
        // Slot n covers the rows from top + n * spacing up to the next slot. With a spacing of 15
        // and top 0, slot 1 is rows 15 to 29. Rows outside the image are skipped, and at most 12
        // slots are looked at.
        int lines = 0;
        for (int slot = 0; slot < 12; ++slot) {
            const int y0 = int(std::floor(top + slot * spacing));
            const int y1 = int(std::floor(top + (slot + 1) * spacing)) - 1;
            bool ink = false;
            for (int y = std::max(0, y0); y <= std::min(y1, image.height() - 1) && !ink; ++y)
                for (int x = 0; x < image.width() && !ink; ++x)
                    ink = qGray(image.pixel(x, y)) < 128;
            if (ink)
                ++lines;
        }
        return lines;
    }

    bool inkRightOf(int x) const
    {
        for (int y = 0; y < image.height(); ++y)
            for (int xx = x; xx < image.width(); ++xx)
                if (qGray(image.pixel(xx, y)) < 128)
                    return true;
        return false;
    }
};

const QString elidedLongText = QStringLiteral(
    "The quick brown fox jumps over the lazy dog while the lamps fade slowly from amber to a deep evening blue");

TEST(DrawElidedText, FillsTheLinesThatFitAndElidesTheLast)
{
    ElidedCanvas canvas;
    // In turn: the height allows two lines, the line limit cuts the same height to one, half a
    // line of height still gets one line, and a limit of three wins over room for five.
    const struct
    {
        qreal height;
        unsigned maxLines;
        int lines;
    } cases[] = {
        {canvas.spacing * 2 + 1, 10, 2},
        {canvas.spacing * 2 + 1, 1, 1},
        {canvas.spacing * 0.5, 10, 1},
        {canvas.spacing * 5, 3, 3},
    };
    for (const auto &c : cases) {
        canvas.paint(QRectF(0, 0, 120, c.height), elidedLongText, Qt::AlignLeft, c.maxLines);
        EXPECT_EQ(canvas.linesFrom(0), c.lines) << c.height << " " << c.maxLines;
        // The rectangle ends at x 120, and one column is left as tolerance for glyph edges.
        EXPECT_FALSE(canvas.inkRightOf(121));
    }
}

TEST(DrawElidedText, ShortTextTakesOneLine)
{
    ElidedCanvas canvas;
    canvas.paint(QRectF(0, 0, 280, canvas.spacing * 4), QStringLiteral("Short"), Qt::AlignLeft, 4);
    EXPECT_EQ(canvas.linesFrom(0), 1);
}

TEST(DrawElidedText, VerticalAlignmentPlacesTheBlock)
{
    ElidedCanvas canvas;
    const qreal height = canvas.spacing * 5;
    canvas.paint(QRectF(0, 0, 120, height), elidedLongText, Qt::AlignLeft | Qt::AlignBottom, 2);
    const auto bottomBands = canvas.inkBands();
    ASSERT_FALSE(bottomBands.empty());
    // Two lines at the bottom of five start at three line spacings, so no ink may lie above that.
    EXPECT_GE(bottomBands.front().first, int(std::floor(height - 2 * canvas.spacing)));
    EXPECT_EQ(canvas.linesFrom(height - 2 * canvas.spacing), 2);

    canvas.paint(QRectF(0, 0, 120, height), elidedLongText, Qt::AlignLeft | Qt::AlignVCenter, 1);
    const auto centred = canvas.inkBands();
    ASSERT_FALSE(centred.empty());
    // One line centred in five has (5 - 1) / 2 = 2 spacings above it, so its ink lies between
    // spacings 2 and 3.
    EXPECT_GE(centred.front().first, int(std::floor(2 * canvas.spacing)));
    EXPECT_LE(centred.back().second, int(std::ceil(3 * canvas.spacing)));

    // Lower than one line: the alignment is ignored and the line starts at the top.
    canvas.paint(QRectF(0, 0, 120, canvas.spacing * 0.6), elidedLongText, Qt::AlignLeft | Qt::AlignBottom, 3);
    const auto low = canvas.inkBands();
    ASSERT_FALSE(low.empty());
    EXPECT_LT(low.front().first, int(canvas.spacing));
}

} // namespace
