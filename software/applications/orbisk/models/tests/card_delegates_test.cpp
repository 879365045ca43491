// Cards and the card delegates: geometry in numbers, a few colour probes of
// cards painted into images at two pixel ratios, the in-place editor over a
// real list view, and the check toggling of checkable rows.

#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/models/card_painting.h"
#include "orbisk/models/checked_item_delegate.h"

#include "lumek_style/lumek_style.h"

#include "lx_gui/tests/command_round_trip.h"

#include "tarnix_widgets/dpi_override.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Fixture for the painting tests: one style shared by the tests, a palette of telling colours, and
// helpers that paint a card into an image and read single pixels back.
class Cards : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OperationsTestSupport::widgetApplication();
        // The expected sizes in these tests are pixels at 96 dpi, so the density is pinned before
        // anything is measured.
        Tarnix::setDpiOverride(96);
        // Created on first use, after the application exists, and then kept for later tests; views
        // and cards only borrow the pointer.
        if (!style)
            style = new LumekStyle;
    }

    // Distinct colours per role, so a probe tells which one painted.
    static QPalette probePalette()
    {
        QPalette palette;
        // The three groups get the same colours, so a probe does not depend on whether a window
        // happens to be active.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, QColor(200, 0, 0));
            palette.setColor(group, QPalette::AlternateBase, QColor(0, 200, 0));
            palette.setColor(group, QPalette::Highlight, QColor(0, 0, 200));
            palette.setColor(group, QPalette::Button, QColor(200, 200, 0));
            palette.setColor(group, QPalette::Text, QColor(10, 10, 10));
            palette.setColor(group, QPalette::HighlightedText, QColor(250, 250, 250));
        }
        // Only the disabled group's base differs, which lets a probe tell a disabled fill from a
        // plain one.
        palette.setColor(QPalette::Disabled, QPalette::Base, QColor(90, 0, 0));
        return palette;
    }

    CardStyle card(QStyle::State state = QStyle::State_Enabled) const
    {
        CardStyle c;
        // At 300 by 70 the middle is (150, 35) and the frame, 4 pixels in, runs from 4 to 296
        // across and from 4 to 66 down. The probes below rely on these numbers.
        c.rect = QRectF(0, 0, 300, 70);
        c.style = style;
        c.palette = probePalette();
        c.state = state;
        c.title = QStringLiteral("Space 1");
        return c;
    }

    static QImage paint(const CardStyle &c, double ratio)
    {
        QImage image(int(c.rect.width() * ratio), int(c.rect.height() * ratio), QImage::Format_ARGB32_Premultiplied);
        // With the ratio set on the image, painting stays in logical coordinates while the pixels
        // grow: at ratio 2 the 300 by 70 card fills 600 by 140 pixels.
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintCard(&painter, c);
        return image;
    }

    // Takes logical coordinates and scales them to pixels, cutting off the fraction: y 4.2 reads
    // row 4 at ratio 1 and row 8 at ratio 2.
    static QColor probe(const QImage &image, double x, double y)
    {
        const double ratio = image.devicePixelRatio();
        return image.pixelColor(int(x * ratio), int(y * ratio));
    }

    // Writes a picture to look at; a failed save goes unnoticed and fails no test.
    static void save(const QImage &image, const char *name)
    {
        image.save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QString::fromLatin1(name)));
    }

    static inline LumekStyle *style = nullptr;
};

TEST_F(Cards, DefaultsAndTemplates)
{
    const CardStyle defaults;
    EXPECT_EQ(defaults.layout, CardStyle::Row);
    EXPECT_DOUBLE_EQ(defaults.titleFont.pointSizeF(), 11.25);
    EXPECT_DOUBLE_EQ(defaults.subtitleFont.pointSizeF(), 9);
    EXPECT_EQ(defaults.elideMode, Qt::ElideRight);
    EXPECT_EQ(defaults.subtitlePlacement, 2);
    EXPECT_EQ(defaults.flags, 0u);
    EXPECT_EQ(defaults.patternBrush.style(), Qt::NoBrush);
    // The six flags together fill exactly the low six bits, so a flag moved to another bit changes
    // the sum.
    EXPECT_EQ(int(CardStyle::ShowIcon | CardStyle::ShowSubtitle | CardStyle::ShowChevron | CardStyle::ShowAccent |
                  CardStyle::ShowPattern | CardStyle::ShowMarker),
              0x3f);

    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("Title"));
    item->setData(QStringLiteral("Sub"), Qt::UserRole + 5);
    item->setData(QPixmap(8, 8), Qt::DecorationRole);
    model.appendRow(item);
    QStyleOptionViewItem option;
    // The option has a rectangle, a state and an icon size but no widget, so whatever comes from a
    // widget has to fall back to a default.
    option.rect = QRect(5, 6, 200, 70);
    option.state = QStyle::State_Enabled | QStyle::State_Selected;
    option.decorationSize = QSize(16, 16);

    // Without a template the application font stays for both texts.
    const CardStyle bare = cardStyleForIndex(option, model.index(0, 0), nullptr, Qt::UserRole + 5);
    EXPECT_EQ(bare.titleFont, QFont());
    EXPECT_EQ(bare.subtitleFont, QFont());
    EXPECT_EQ(bare.title, QStringLiteral("Title"));
    // The item does have a subtitle and a picture; they are taken over only when the template's
    // flags ask for them.
    EXPECT_TRUE(bare.subtitle.isEmpty()) << "no subtitle flag";
    EXPECT_TRUE(bare.icon.isNull()) << "no icon flag";
    EXPECT_EQ(bare.rect, QRectF(5, 6, 200, 70));
    EXPECT_EQ(bare.style, nullptr) << "no widget";
    EXPECT_DOUBLE_EQ(bare.devicePixelRatio, 1.0);
    EXPECT_EQ(bare.iconSize, QSize(16, 16));

    // A fresh CardStyle as template brings its own fonts, so the title now has 11.25 points
    // instead of the application font's size.
    CardStyle tmpl;
    tmpl.flags = CardStyle::ShowIcon | CardStyle::ShowSubtitle;
    const CardStyle built = cardStyleForIndex(option, model.index(0, 0), &tmpl, Qt::UserRole + 5);
    EXPECT_DOUBLE_EQ(built.titleFont.pointSizeF(), 11.25);
    EXPECT_EQ(built.subtitle, QStringLiteral("Sub"));
    EXPECT_FALSE(built.icon.isNull()) << "a pixmap decoration becomes the icon";
    EXPECT_TRUE(built.state.testFlag(QStyle::State_Selected));
    // The same role for both texts repeats the title.
    EXPECT_EQ(cardStyleForIndex(option, model.index(0, 0), &tmpl, Qt::DisplayRole).subtitle, QStringLiteral("Title"));
    // A decoration that is no picture leaves the icon empty.
    item->setData(QStringLiteral("not an icon"), Qt::DecorationRole);
    EXPECT_TRUE(cardStyleForIndex(option, model.index(0, 0), &tmpl, Qt::DisplayRole).icon.isNull());
}

TEST_F(Cards, Geometry)
{
    // The frame is the card's rectangle less the inset of 4 on every side: 100 by 50 at (10, 20)
    // becomes 92 by 42 at (14, 24).
    EXPECT_EQ(cardFrameRect(QRectF(10, 20, 100, 50)), QRectF(14, 24, 92, 42));
    EXPECT_DOUBLE_EQ(cardCornerRadius(), 6);
    EXPECT_DOUBLE_EQ(cardInset(), 4);
    EXPECT_DOUBLE_EQ(cardPadding(), 20);

    struct Case
    {
        CardStyle::Layout layout;
        double height;
        int hintHeight;
        double offset;
    };
    // The hint's height depends on the layout, not on the rectangle. The offset is what a tall
    // card has above its bottom 70 pixels: 150 gives 80, 100 gives 30, and the row layouts give 0.
    for (const Case &c : {Case{CardStyle::CompactRow, 44, 44, 0}, Case{CardStyle::Row, 70, 70, 0},
                          Case{CardStyle::Tall, 150, 150, 80}, Case{CardStyle::Tall, 100, 150, 30}}) {
        CardStyle k = card();
        k.layout = c.layout;
        k.rect.setHeight(c.height);
        EXPECT_EQ(cardSizeHint(k).height(), c.hintHeight) << c.layout;
        EXPECT_DOUBLE_EQ(cardContentOffset(k), c.offset) << c.layout;
    }

    CardStyle k = card();
    // Without extras a side margin is inset plus padding, 4 + 20 = 24.
    EXPECT_DOUBLE_EQ(cardLeftMargin(k), 24);
    EXPECT_DOUBLE_EQ(cardRightMargin(k), 24);
    k.flags = CardStyle::ShowIcon | CardStyle::ShowChevron | CardStyle::ShowMarker;
    k.iconSize = QSize(32, 32);
    // An icon changes the left margin to 29 before it, its width of 32 and 4 after it, 65 in all.
    EXPECT_DOUBLE_EQ(cardLeftMargin(k), 29 + 32 + 4);
    // On the right the chevron adds 25 and the marker 12 to the plain 24, which makes 61.
    EXPECT_DOUBLE_EQ(cardRightMargin(k), 24 + 25 + 12);
    k.buttons = {CardStyle::Button{7, QIcon(), QStyle::State_Enabled}};
    const CardButtonMetrics metrics(k);
    // The row's width counts the spacing after a button too, even for the last one; the hit test
    // relies on this.
    EXPECT_EQ(metrics.rowWidth, metrics.buttonSize.width() + metrics.spacing);
    // Buttons take their row's width plus a gap of 9 that keeps the title away from them.
    EXPECT_DOUBLE_EQ(cardRightMargin(k), 24 + 25 + 12 + 9 + metrics.rowWidth);
    const QFontMetricsF titleMetrics(k.titleFont);
    // The hint is just wide enough for the whole title between the margins. The title's width is
    // cut to an integer before the sum, so the test does the same to avoid being off by one.
    EXPECT_EQ(cardSizeHint(k).width(),
              int(cardLeftMargin(k) + cardRightMargin(k) + int(titleMetrics.horizontalAdvance(k.title))));

    // A tile: picture plus two text lines and the margins.
    CardStyle tile = card();
    tile.layout = CardStyle::Tile;
    tile.iconSize = QSize(60, 40);
    // A title narrower than the picture, so that the picture decides the tile's width.
    tile.title = QStringLiteral("x");
    // A text line of a tile is as high as the title's font or two subtitle lines, whichever is
    // more.
    const double line =
        std::max(QFontMetricsF(tile.titleFont).height(), 2 * QFontMetricsF(tile.subtitleFont).height());
    // The width is the picture's 60 plus 24 on both sides. The height is the picture's 40, two
    // text lines, and 18 + 20 for gaps and margins.
    EXPECT_EQ(cardSizeHint(tile), QSize(60 + 48, int(40 + 2 * line + 18 + 20)));
}

TEST_F(Cards, ButtonHits)
{
    CardStyle k = card();
    k.flags = CardStyle::ShowChevron;
    k.buttons = {CardStyle::Button{11, QIcon(), QStyle::State_Enabled},
                 CardStyle::Button{12, QIcon(), QStyle::State_Enabled}};
    const CardButtonMetrics m(k);
    ASSERT_GT(m.buttonSize.width(), 0);
    const double step = m.buttonSize.width() + m.spacing;
    // Counted from the right edge: 24 margin, 25 chevron, then the whole button row. The gap of 9
    // lies left of this point and belongs to no button.
    const double start = k.rect.right() - 24 - 25 - m.rowWidth;
    // The buttons are centred in the height of the card.
    const double top = (k.rect.height() - m.buttonSize.height()) / 2;
    const double mid = top + m.buttonSize.height() / 2.0;

    struct Case
    {
        double x, y;
        qint32 id;
        // The left edge of the rectangle expected back; unused for a miss.
        double cellLeft;
    };
    // The cases sit on and just beside the edges. The left and top edges belong to a button, the
    // bottom edge no longer does, and half a pixel before the next cell still hits the first
    // button.
    const Case cases[] = {
        {start, mid, 11, start},
        {start + step - 0.5, mid, 11, start},
        {start + step, mid, 12, start + step},
        // The spacing right of the last button still belongs to it.
        {start + m.rowWidth - 0.5, mid, 12, start + step},
        // Right of the row, left of the chevron: nothing.
        {start + m.rowWidth + 1, mid, -1, 0},
        {start - 1, mid, -1, 0},
        {start + 1, top - 1, -1, 0},
        {start + 1, top + m.buttonSize.height(), -1, 0},
        {start + 1, top, 11, start},
    };
    for (const Case &c : cases) {
        const auto hit = cardButtonAt(k, QPointF(c.x, c.y));
        EXPECT_EQ(hit.first, c.id) << c.x << "," << c.y;
        // A miss is reported as id -1 together with a null rectangle, so callers can test either.
        if (c.id < 0) {
            EXPECT_TRUE(hit.second.isNull());
        } else {
            // The rectangle returned is the button alone, without the spacing that also counts as
            // a hit.
            EXPECT_EQ(hit.second, QRectF(c.cellLeft, top, m.buttonSize.width(), m.buttonSize.height()));
        }
    }
    k.buttons.clear();
    // Without buttons there is no row to hit, even at a point that was a button before.
    EXPECT_EQ(cardButtonAt(k, QPointF(start, mid)).first, -1);

    // A tall card's buttons sit in its bottom part, and are hit there.
    CardStyle tall = card();
    tall.layout = CardStyle::Tall;
    tall.rect.setHeight(150);
    tall.buttons = {CardStyle::Button{5, QIcon(), QStyle::State_Enabled}};
    const double tallStart = tall.rect.right() - 24 - CardButtonMetrics(tall).rowWidth;
    // The content starts at 80, so 80 + 35 is the middle of the bottom part and hits, while 75
    // lies above it and misses.
    EXPECT_EQ(cardButtonAt(tall, QPointF(tallStart + 1, 80 + 35)).first, 5);
    EXPECT_EQ(cardButtonAt(tall, QPointF(tallStart + 1, 75)).first, -1);
}

TEST_F(Cards, FillsFramesAndStrips)
{
    const QColor base(200, 0, 0), alternate(0, 200, 0), highlight(0, 0, 200);
    struct Case
    {
        const char *name;
        QStyle::State state;
        // Hovering a button puts the mouse over the card as well, so the button's own state has to
        // tell the two apart.
        bool buttonUnderMouse;
        QColor fill;
    };
    // The order of precedence: editing beats selection and hover, a hovered button takes the hover
    // fill off the card, and a disabled card ignores the mouse and takes the base of the disabled
    // group.
    const Case cases[] = {
        {"plain", QStyle::State_Enabled, false, base},
        {"hovered", QStyle::State_Enabled | QStyle::State_MouseOver, false, alternate},
        {"hovered over a button", QStyle::State_Enabled | QStyle::State_MouseOver, true, base},
        {"selected", QStyle::State_Enabled | QStyle::State_Selected, false, highlight},
        {"editing", QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_Editing | QStyle::State_MouseOver,
         false, base},
        {"disabled", QStyle::State_MouseOver, false, QColor(90, 0, 0)},
    };
    for (double ratio : {1.0, 2.0}) {
        for (const Case &c : cases) {
            CardStyle k = card(c.state);
            // The card has a button in each case, so only the button's hover state differs, not
            // the layout.
            k.buttons = {CardStyle::Button{1, QIcon(),
                                           QStyle::State_Enabled |
                                               (c.buttonUnderMouse ? QStyle::State_MouseOver : QStyle::State_None)}};
            const QImage image = paint(k, ratio);
            // Inside the frame, clear of text and buttons.
            EXPECT_EQ(probe(image, 150, 8), c.fill) << c.name << " at " << ratio;
            // x 2 lies outside the frame, which starts at 4, so the image's white must show
            // through.
            EXPECT_EQ(probe(image, 2, 35), QColor(Qt::white)) << "inset margin stays clear: " << c.name;
        }
    }

    CardStyle k = card();
    k.flags = CardStyle::ShowAccent | CardStyle::ShowPattern;
    k.accentColour = QColor(255, 128, 0);
    k.patternBrush = QBrush(QColor(128, 0, 255));
    k.frameColour = QColor(0, 255, 255);
    for (double ratio : {1.0, 2.0}) {
        const QImage image = paint(k, ratio);
        // The accent strip runs inside the frame's left edge and the pattern strip inside its
        // right edge, so x 8 and x 292 fall into them.
        EXPECT_EQ(probe(image, 8, 35), k.accentColour) << ratio;
        EXPECT_EQ(probe(image, 292, 35), QColor(128, 0, 255)) << ratio;
        EXPECT_EQ(probe(image, 150, 4.2), k.frameColour) << "the frame's top edge at " << ratio;
        // Away from both strips and the title the normal fill must remain, so neither strip may
        // spread over the card.
        EXPECT_EQ(probe(image, 150, 35 + 20), QColor(200, 0, 0)) << ratio;
        if (ratio == 2.0)
            save(image, "card_accent_pattern.png");
    }
    // Without its flag the accent colour shows nothing.
    k.flags = 0;
    EXPECT_EQ(probe(paint(k, 1), 8, 35), QColor(200, 0, 0));

    // The focus ring in the palette's button colour on the full rectangle.
    CardStyle focused = card(QStyle::State_Enabled | QStyle::State_HasFocus);
    // Row 0 lies above the frame, so only a ring drawn around the full rectangle can colour it;
    // the same pixel of an unfocused card stays white.
    EXPECT_EQ(probe(paint(focused, 1), 150, 0), QColor(200, 200, 0));
    EXPECT_EQ(probe(paint(card(), 1), 150, 0), QColor(Qt::white));
}

// Repaints come from rasters kept between paints; off the GUI thread every
// shape and text is drawn directly. Both must give the same pixels and the
// same title bounds, whatever changes between two cards of one size.
TEST_F(Cards, RepaintsMatchDirectPainting)
{
    // Paints a card and one more title at a given offset and hands out the title's bounds. The
    // image is 2 larger than the card so that a shifted card still fits.
    auto render = [](const CardStyle &c, double ratio, QPointF offset, QRectF *bounds) {
        QImage image(int((c.rect.width() + 2) * ratio), int((c.rect.height() + 2) * ratio),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(offset);
        paintCard(&painter, c);
        drawElidedText(&painter, c.title, QRectF(40, 10, 120, 30), c.titleFont, Qt::black,
                       Qt::AlignLeft | Qt::AlignVCenter, Qt::ElideRight, bounds);
        return image;
    };
    // The largest difference of a colour channel over the pixels of both images, which must be of
    // one size.
    auto largestDifference = [](const QImage &a, const QImage &b) {
        int largest = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            }
        return largest;
    };
    // Five cards of equal size, most differing from the one before in little: only the title is
    // new in the renamed one, only colours in the recoloured one. A kept raster matched on too
    // little would show the earlier card.
    const CardStyle plain = card();
    CardStyle selected = card(QStyle::State_Enabled | QStyle::State_Selected);
    CardStyle decorated = card();
    decorated.flags = CardStyle::ShowAccent | CardStyle::ShowMarker | CardStyle::ShowSubtitle;
    decorated.accentColour = QColor(255, 128, 0);
    decorated.subtitle = QStringLiteral("Lobby");
    CardStyle renamed = decorated;
    renamed.title = QStringLiteral("A much longer title that the card has to elide at its end");
    CardStyle recoloured = renamed;
    recoloured.accentColour = QColor(0, 160, 255);
    recoloured.fillColour = QColor(40, 40, 40);
    const struct
    {
        const char *what;
        CardStyle card;
    } rows[] = {{"plain", plain}, {"selected", selected}, {"decorated", decorated},
                {"renamed", renamed}, {"recoloured", recoloured}};
    for (const double ratio : {1.0, 2.0}) {
        // With an offset of half and quarter pixels a kept raster no longer lines up with the
        // pixel grid, which is where it could differ from direct drawing.
        for (const QPointF offset : {QPointF(0, 0), QPointF(0.5, 0.25)}) {
            for (const auto &row : rows) {
                SCOPED_TRACE(testing::Message() << row.what << " at ratio " << ratio << ", offset " << offset.x());
                QImage direct;
                QRectF directBounds;
                // Runs the same drawing on another thread to get the direct result. The lambda
                // writes to the locals by reference, so they may be read only after wait() has
                // returned.
                std::unique_ptr<QThread> worker(
                    QThread::create([&] { direct = render(row.card, ratio, offset, &directBounds); }));
                worker->start();
                ASSERT_TRUE(worker->wait(20000));
                // The first pass may still have to build the rasters; the second finds them there,
                // and both must match.
                for (int pass = 0; pass < 2; ++pass) {
                    QRectF bounds;
                    const QImage kept = render(row.card, ratio, offset, &bounds);
                    ASSERT_EQ(kept.size(), direct.size());
                    // Up to 3 levels per channel are allowed between the two ways of painting, but
                    // the title's bounds must be equal exactly.
                    EXPECT_LE(largestDifference(kept, direct), 3) << "pass " << pass;
                    EXPECT_EQ(bounds, directBounds) << "pass " << pass;
                }
            }
        }
    }
}

// A title of several lines is elided line by line: lines that fit are drawn
// whole, as drawText draws them, and only a line too wide loses its end.
TEST_F(Cards, TitlesOfSeveralLinesAreElidedLineByLine)
{
    const QString sep(QChar::LineSeparator);
    // 152 pixels at a 14 pixel font are meant to hold the short texts and not the long ones; a
    // pixel size keeps that independent of the screen's density.
    const QRectF rect(0, 0, 152, 60);
    QFont font = card().titleFont;
    font.setPixelSize(14);
    const double lineHeight = QFontMetricsF(font).height();
    // Draws one text either through drawElidedText or through plain drawText, with the same font,
    // pen, rectangle and alignment, so the images differ only if the eliding changed something.
    auto draw = [&](const QString &text, bool elide, QRectF *bounds) {
        QImage image(int(rect.width()), int(rect.height()), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        if (elide) {
            drawElidedText(&painter, text, rect, font, Qt::black, Qt::AlignCenter, Qt::ElideRight, bounds);
        } else {
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(rect, Qt::AlignCenter, text, bounds);
        }
        return image;
    };
    // drawnWhole says whether the result must equal drawText's; lines is the number of lines the
    // bounds must cover. Both the line separator and a newline break a line.
    const struct
    {
        const char *what;
        QString text;
        bool drawnWhole;
        int lines;
    } cases[] = {
        {"two short lines", QStringLiteral("Orbisk Control") + sep + QStringLiteral("(Unassigned)"), true, 2},
        {"a newline", QStringLiteral("Touch 5") + QLatin1Char('\n') + QStringLiteral("(123, Offline)"), true, 2},
        {"one line that fits", QStringLiteral("Space 1"), true, 1},
        {"a long second line", QStringLiteral("Touch 5") + sep + QStringLiteral("(a serial number far too long)"),
         false, 2},
        {"a long single line", QStringLiteral("A much longer title that the card has to elide"), false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QRectF elidedBounds, wholeBounds;
        const QImage elided = draw(c.text, true, &elidedBounds);
        const QImage whole = draw(c.text, false, &wholeBounds);
        // Checks both ways: a text that fits must come out pixel for pixel the same, and one too
        // wide must come out different.
        EXPECT_EQ(elided == whole, c.drawnWhole);
        EXPECT_LE(elidedBounds.width(), rect.width() + 1);
        // Half a line of tolerance still tells one line from two, so a long second line may
        // neither vanish nor merge into the first.
        EXPECT_NEAR(elidedBounds.height(), c.lines * lineHeight, lineHeight / 2);
    }
}

// A tile's title of two lines is taller than its line: the second line is
// drawn whole, descenders included, under the first.
TEST_F(Cards, TileTitlesOfTwoLinesAreNotClipped)
{
    CardStyle tile = card();
    tile.rect = QRectF(0, 0, 200, 150);
    tile.layout = CardStyle::Tile;
    // On a white base the dark text is the only ink to be counted inside the frame.
    tile.palette.setColor(QPalette::Base, Qt::white);
    tile.titleFont.setPixelSize(16);
    tile.subtitleFont.setPixelSize(10);
    // The same rule as in the tile's size hint: the larger of one title line and two subtitle
    // lines.
    const double lineHeight = std::max(QFontMetricsF(tile.titleFont).height(), 2 * QFontMetricsF(tile.subtitleFont).height());
    // The test proves something only if two title lines need more room than the one line; with
    // other font sizes they could fit.
    ASSERT_LT(lineHeight, 2 * QFontMetricsF(tile.titleFont).height()) << "the title is taller than its line";
    // The title's line starts at y 10, so this is the first whole pixel row at or below its end.
    const int lineBottom = int(std::ceil(10 + lineHeight));
    auto inkBelowTheLine = [&](const QString &title) {
        tile.title = title;
        const QImage image = paint(tile, 1);
        int ink = 0;
        // Looks at eleven rows just under the line, and from x 30 to 169 only, so the frame at the
        // sides is not counted as text.
        for (int y = lineBottom + 1; y < lineBottom + 12; ++y)
            for (int x = 30; x < 170; ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        return ink;
    };
    // The second line is full of letters with descenders, so a clip at the line's bottom would cut
    // off visible ink.
    EXPECT_GT(inkBelowTheLine(QStringLiteral("Orbisk Control") + QChar(QChar::LineSeparator) + QStringLiteral("(jpgqy)")), 0);
    EXPECT_EQ(inkBelowTheLine(QStringLiteral("Orbisk Control")), 0) << "one line stays within its line";
}

TEST_F(Cards, PainterStateKept)
{
    QImage image(300, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Not the default, so a paintCard that reset the opacity to 1 instead of putting the old value
    // back would be noticed.
    painter.setOpacity(0.5);
    for (CardStyle::Layout layout : {CardStyle::CompactRow, CardStyle::Row, CardStyle::Tall, CardStyle::Tile}) {
        CardStyle k = card();
        k.layout = layout;
        // The card's own opacity has to be undone as well: the painter must be back at 0.5, not at
        // the product 0.4.
        k.opacity = 0.8;
        k.flags = CardStyle::ShowAccent | CardStyle::ShowMarker | CardStyle::ShowChevron | CardStyle::ShowSubtitle;
        k.accentColour = Qt::red;
        paintCard(&painter, k);
        EXPECT_DOUBLE_EQ(painter.opacity(), 0.5) << layout;
        EXPECT_FALSE(painter.hasClipping()) << layout;
    }

    // A 2-pixel outline lies fully inside the rectangle; the painter's pen,
    // brush and antialiasing come back.
    image.fill(Qt::white);
    painter.setOpacity(1);
    // Pen, brush and hint are set to values the call below does not use, so anything it leaves
    // behind shows up in the comparisons.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPen pen(Qt::darkGray, 3);
    painter.setPen(pen);
    painter.setBrush(Qt::Dense3Pattern);
    drawRoundedRect(&painter, QRectF(10, 10, 100, 50), QPen(Qt::black, 2), QBrush(Qt::red), 6);
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(painter.brush().style(), Qt::Dense3Pattern);
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
    // The painter is ended before the image is read, so the drawing is complete.
    painter.end();
    // The rectangle covers columns 10 to 109 and rows 10 to 59. A 2-pixel pen centred on its edge
    // would spill one pixel into row 9 or 60 and column 9 or 110, so these must stay white.
    for (int x = 0; x < 130; ++x) {
        EXPECT_EQ(image.pixelColor(x, 9), QColor(Qt::white)) << x;
        EXPECT_EQ(image.pixelColor(x, 60), QColor(Qt::white)) << x;
    }
    for (int y = 0; y < 70; ++y) {
        EXPECT_EQ(image.pixelColor(9, y), QColor(Qt::white)) << y;
        EXPECT_EQ(image.pixelColor(110, y), QColor(Qt::white)) << y;
    }
    // The top row is outline and the middle is fill, so the outline was drawn and not just moved
    // away.
    EXPECT_EQ(image.pixelColor(60, 10), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(60, 35), QColor(Qt::red));
}

// A list view of plain cards with one delegate.
class CardDelegates : public Cards
{
protected:
    void SetUp() override
    {
        // The application and the style have to exist before the list view is made.
        Cards::SetUp();
        for (const char *name : {"Space 1", "Space 2", "Space 3"}) {
            auto *item = new QStandardItem(QString::fromLatin1(name));
            model.appendRow(item);
        }
        view = std::make_unique<QListView>();
        view->setStyle(style);
        view->setModel(&model);
        // The view is the delegate's parent and deletes it; setItemDelegate itself takes no
        // ownership.
        delegate = new LumekItemDelegate(view.get());
        view->setItemDelegate(delegate);
        view->resize(320, 300);
        view->show();
        // The editor test needs keyboard focus, which a widget gets only in the active window. The
        // events processed next also bring the layout up to date.
        QApplication::setActiveWindow(view.get());
        QApplication::processEvents();
    }
    // Ends the view, and the delegate with it, while the model it shows is still alive.
    void TearDown() override { view.reset(); }

    // Builds the option much as the view would when painting a row. The widget matters: through it
    // the delegate reaches the view's style.
    QStyleOptionViewItem optionFor(const QModelIndex &index) const
    {
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.widget = view.get();
        option.rect = view->visualRect(index);
        option.state |= QStyle::State_Enabled;
        return option;
    }

    QStandardItemModel model;
    std::unique_ptr<QListView> view;
    LumekItemDelegate *delegate = nullptr;
};

TEST_F(CardDelegates, SizesAndEditorOverTitle)
{
    const QModelIndex index = model.index(1, 0);
    EXPECT_EQ(delegate->sizeHint(optionFor(index), index), QSize(100, 70));
    EXPECT_EQ(delegate->cardLayout(optionFor(index), index).style, style);

    // Opens the in-place editor, which indexWidget then finds as the row's widget.
    view->edit(index);
    QApplication::processEvents();
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->hasFrame());
    const CardStyle card = delegate->cardLayout(optionFor(index), index);
    EXPECT_TRUE(card.state.testFlag(QStyle::State_Editing)) << "the open editor hides the painted title";
    EXPECT_EQ(editor->font(), card.titleFont);
    // The editing state belongs to the row with the editor alone; other rows go on painting their
    // titles.
    EXPECT_FALSE(delegate->cardLayout(optionFor(model.index(0, 0)), model.index(0, 0))
                     .state.testFlag(QStyle::State_Editing));

    // The editor's text starts and ends where the painted title does.
    QStyleOptionFrame frame;
    // Asks the style where a line edit puts its text inside the card's rectangle, to learn the
    // inset the editor adds on its own.
    frame.initFrom(editor);
    frame.rect = card.rect.toRect();
    const QRect contents = editor->style()->subElementRect(QStyle::SE_LineEditContents, &frame, editor);
    const QRect row = view->visualRect(index);
    const QRect geometry = editor->geometry();
    // The editor's left edge plus its own text inset must meet the card's left margin, so the
    // title does not jump when editing starts. One pixel is allowed for rounding.
    EXPECT_NEAR(geometry.left() + contents.left(), row.left() + cardLeftMargin(card), 1);
    // The same on the right: the distance from the frame's right edge to the contents is taken off
    // the editor's right edge.
    EXPECT_NEAR(geometry.right() - (card.rect.toRect().right() - contents.right()), row.right() - cardRightMargin(card),
                1);
    EXPECT_EQ(geometry.top(), row.top());
    EXPECT_EQ(geometry.bottom(), row.bottom());

    // A look at the list: a selected row, the row being renamed.
    view->selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
    QApplication::processEvents();
    save(view->grab().toImage(), "card_list_editing.png");

    // Typed text stays while the model changes under the focused editor.
    editor->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(editor->hasFocus());
    editor->setText(QStringLiteral("Lobby"));
    // Changing the item makes the view refresh its open editor through the delegate, which must
    // leave a focused editor's text alone.
    model.item(1)->setText(QStringLiteral("Renamed elsewhere"));
    QApplication::processEvents();
    EXPECT_EQ(editor->text(), QStringLiteral("Lobby"));
    // Without focus the model's text comes in, selected as it was.
    editor->clearFocus();
    // Moves the focus to the view so the editor no longer counts as being typed in.
    view->setFocus();
    // Setting a line edit's text drops its selection, so selecting first shows that the delegate
    // selects the new text again.
    editor->selectAll();
    model.item(1)->setText(QStringLiteral("From the model"));
    delegate->setEditorData(editor, index);
    EXPECT_EQ(editor->text(), QStringLiteral("From the model"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("From the model"));
}

TEST_F(CardDelegates, TallEditorBelowOffset)
{
    delegate->cardTemplate().layout = CardStyle::Tall;
    // The view is not told about a changed template, so the layout is forced to fetch the new size
    // hints.
    view->doItemsLayout();
    QApplication::processEvents();
    const QModelIndex index = model.index(0, 0);
    // The offset expected below follows from a row of 150, so this height is checked first.
    ASSERT_EQ(view->visualRect(index).height(), 150);
    view->edit(index);
    QApplication::processEvents();
    QWidget *editor = view->indexWidget(index);
    ASSERT_NE(editor, nullptr);
    // The editor covers only the bottom 70 of the 150 pixels, where a tall card has its title, and
    // so starts 80 below the row's top.
    EXPECT_EQ(editor->geometry().top(), view->visualRect(index).top() + 80);
}

TEST_F(CardDelegates, CheckToggling)
{
    CheckedItemDelegate checked;
    QStandardItemModel rows;
    // Three rows: one that can be checked, one without a check box, and one with a check box that
    // is disabled.
    auto *checkable = new QStandardItem(QStringLiteral("Checkable"));
    checkable->setCheckable(true);
    auto *plain = new QStandardItem(QStringLiteral("Plain"));
    auto *disabled = new QStandardItem(QStringLiteral("Disabled"));
    disabled->setCheckable(true);
    disabled->setEnabled(false);
    rows.appendRow(checkable);
    rows.appendRow(plain);
    rows.appendRow(disabled);

    QStyleOptionViewItem option;
    option.state = QStyle::State_Enabled;
    option.rect = QRect(0, 0, 300, 70);
    // A point near the card's lower right corner, far from the check mark: the whole card takes
    // the click.
    const QPointF anywhere(280, 60);
    auto mouse = [&](QEvent::Type type, Qt::MouseButton button) {
        return std::make_unique<QMouseEvent>(type, anywhere, button, button, Qt::NoModifier);
    };
    auto key = [](int k) { return std::make_unique<QKeyEvent>(QEvent::KeyPress, k, Qt::NoModifier); };
    struct Case
    {
        const char *name;
        // The events are owned by unique pointers, which cannot be copied out of an initializer
        // list; hence the push_back calls with temporaries.
        std::unique_ptr<QEvent> event;
        int row;
        bool toggles;
    };
    std::vector<Case> cases;
    cases.push_back({"left press", mouse(QEvent::MouseButtonPress, Qt::LeftButton), 0, true});
    // Qt sends a double click in place of the second press, so it has to toggle too, or the second
    // of two fast clicks would be lost.
    cases.push_back({"left double click", mouse(QEvent::MouseButtonDblClick, Qt::LeftButton), 0, true});
    cases.push_back({"right press", mouse(QEvent::MouseButtonPress, Qt::RightButton), 0, false});
    // The press has already toggled; a release that did so as well would undo it.
    cases.push_back({"left release", mouse(QEvent::MouseButtonRelease, Qt::LeftButton), 0, false});
    cases.push_back({"space", key(Qt::Key_Space), 0, true});
    cases.push_back({"select", key(Qt::Key_Select), 0, true});
    cases.push_back({"return", key(Qt::Key_Return), 0, false});
    cases.push_back({"not checkable", mouse(QEvent::MouseButtonPress, Qt::LeftButton), 1, false});
    cases.push_back({"disabled item", mouse(QEvent::MouseButtonPress, Qt::LeftButton), 2, false});
    for (Case &c : cases) {
        const QModelIndex index = rows.index(c.row, 0);
        const QVariant before = index.data(Qt::CheckStateRole);
        // The delegate returns false even when it toggles, so the view goes on to handle the
        // event, for instance to select the row.
        EXPECT_FALSE(checked.editorEvent(c.event.get(), &rows, option, index)) << c.name;
        const bool changed = index.data(Qt::CheckStateRole) != before;
        EXPECT_EQ(changed, c.toggles) << c.name;
        // Puts the old state back so that the next case starts from the same one.
        rows.setData(index, before, Qt::CheckStateRole);
    }
    // An empty check state counts as unchecked.
    rows.itemFromIndex(rows.index(0, 0))->setData(QVariant(), Qt::CheckStateRole);
    // The next press starts from no state at all and must end in checked.
    auto press = mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    checked.editorEvent(press.get(), &rows, option, rows.index(0, 0));
    EXPECT_EQ(rows.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // A disabled view refuses too.
    QStyleOptionViewItem off = option;
    // The item is checked and enabled here; only the option's missing enabled state may stop the
    // toggle, so the mark stays.
    off.state = QStyle::State_None;
    checked.editorEvent(press.get(), &rows, off, rows.index(0, 0));
    EXPECT_EQ(rows.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // A look at a checkable list drawn by the delegate.
    {
        auto *on = new QStandardItem(QStringLiteral("Controller 1"));
        on->setCheckable(true);
        on->setCheckState(Qt::Checked);
        auto *off = new QStandardItem(QStringLiteral("Controller 2"));
        off->setCheckable(true);
        QStandardItemModel list;
        list.appendRow(on);
        list.appendRow(off);
        QListView listView;
        listView.setStyle(style);
        listView.setModel(&list);
        listView.setItemDelegate(&checked);
        listView.resize(300, 160);
        listView.show();
        QApplication::processEvents();
        save(listView.grab().toImage(), "checkable_device_list.png");
        // The delegate is a local of the test and not owned by the view, so it is taken off again
        // before the view ends.
        listView.setItemDelegate(nullptr);
    }

    // The card shows the mark on, for a checked checkable row only.
    CardStyle card;
    // The check state is an input here: initCardStyle turns it into the card's On state, but only
    // where the index is checkable.
    card.checkState = Qt::Checked;
    checked.initCardStyle(card, rows.index(0, 0));
    EXPECT_TRUE(card.flags & CardStyle::ShowIcon);
    EXPECT_TRUE(card.state.testFlag(QStyle::State_On));
    CardStyle unchecked;
    checked.initCardStyle(unchecked, rows.index(0, 0));
    // Same row, but the card's check state is left at its default, so the mark stays off.
    EXPECT_FALSE(unchecked.state.testFlag(QStyle::State_On));
    CardStyle other;
    other.checkState = Qt::Checked;
    checked.initCardStyle(other, rows.index(1, 0));
    EXPECT_FALSE(other.state.testFlag(QStyle::State_On)) << "not checkable";
}

} // namespace
