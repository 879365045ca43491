// The device tiles and tag-set cards: tile titles from the node key and its
// reachability, the device pictures and their reload, the accent and the
// under-mouse border; tag-set cards over a real project.

#include "orbisk/models/device_item_delegate.h"
#include "orbisk/models/tag_set_delegate.h"

#include "lumek_style/lumek_style.h"

#include "hardware/controller_network/node_info.h"
#include "lx_gui/tests/command_round_trip.h"
#include "lx_objects/device_model_tables.h"
#include "lx_objects/tag_set.h"

#include "tarnix_widgets/dpi_override.h"

#include <QDir>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Pictures are addressed as "tnrl:/images/...", so the prefix needs a search path before the
// delegate loads them. A path that is already set is kept; only an empty list is pointed at the
// resource root.
void ensureThemePaths()
{
    if (QDir::searchPaths(QStringLiteral("tnrl")).isEmpty())
        QDir::setSearchPaths(QStringLiteral("tnrl"), {QStringLiteral(":/")});
}

// The key and the accent come in as plain variants, not as NodeKey and QColor, so that a row can
// also carry a value of the wrong type. The item belongs to the caller until appendRow() hands it
// to a model.
QStandardItem *deviceRow(const QVariant &key, bool reachable, const QVariant &accent, bool underMouse)
{
    auto *item = new QStandardItem(QStringLiteral("Lobby"));
    item->setData(key, DeviceItemDelegate::NodeKeyRole);
    item->setData(reachable, DeviceItemDelegate::ReachableRole);
    item->setData(accent, DeviceItemDelegate::AccentRole);
    item->setData(underMouse, DeviceItemDelegate::UnderMouseRole);
    return item;
}

// An empty serial gives a key with a type but no number, which the tile titles show as
// "(Unassigned)".
QVariant keyOf(quint8 type, const char *serial)
{
    return QVariant::fromValue(NodeKey{type, QString::fromLatin1(serial)});
}

TEST(DeviceItemDelegate, TileTitlesPicturesAndAccent)
{
    // The application object has to exist before the style, the pictures and the view are created.
    // The DPI is pinned to 96 because the sizes below, such as the 200 wide card and the 96 by 64
    // picture, are pixel counts for that scale.
    OperationsTestSupport::widgetApplication();
    Tarnix::setDpiOverride(96);
    ensureThemePaths();
    // QWidget::setStyle() does not take ownership, so the style is deleted by hand once its
    // palette has been read for the last time.
    auto *style = new LumekStyle;
    DeviceItemDelegate delegate;
    EXPECT_EQ(delegate.cardWidth(), 200);
    EXPECT_EQ(delegate.cardTemplate().layout, CardStyle::Tile);
    EXPECT_EQ(delegate.cardTemplate().flags, quint32(CardStyle::ShowIcon | CardStyle::ShowSubtitle));
    // The cast in the message prints the type as a number; a quint8 would be streamed as a
    // character.
    for (quint8 type : {quint8(7), quint8(111), quint8(113)})
        EXPECT_TRUE(delegate.deviceImageSize(type).isValid()) << int(type);
    EXPECT_FALSE(delegate.deviceImageSize(112).isValid());

    // U+2028 is the Unicode line separator: the title is one string that breaks into two lines,
    // the model name and the bracket below it.
    const QString sep(QChar(0x2028));
    struct Case
    {
        const char *name;
        QVariant key;
        bool reachable;
        QString title;
        bool picture;
    };
    // Serial "123" reads "(123, Offline)" when unreachable and "(123)" when reachable. Without a
    // serial the bracket is "(Unassigned)" and reachability is not consulted. The string "7:123"
    // is not parsed into a key, so the title falls back to type 0 without a serial.
    const Case cases[] = {
        {"offline controller", keyOf(7, "123"), false, deviceModelName(7, 0, false) + sep + "(123, Offline)", true},
        {"online controller", keyOf(7, "123"), true, deviceModelName(7, 0, false) + sep + "(123)", true},
        {"unassigned, whatever reachable says", keyOf(111, ""), true,
         deviceModelName(111, 0, false) + sep + "(Unassigned)", true},
        {"a station without a picture", keyOf(112, "9"), true, deviceModelName(112, 0, false) + sep + "(9)", false},
        {"a key that is no key", QVariant(QStringLiteral("7:123")), true,
         deviceModelName(0, 0, false) + sep + "(Unassigned)", false},
    };
    QStandardItemModel model;
    for (const Case &c : cases)
        model.appendRow(deviceRow(c.key, c.reachable, QVariant(), false));

    QListView view;
    view.setStyle(style);
    view.setModel(&model);
    // initFrom() copies the view's palette, state and rectangle. The view is never shown or sized
    // here, so the rectangle is replaced afterwards by that of a single tile.
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.state |= QStyle::State_Enabled;
    option.rect = QRect(0, 0, 200, 180);
    // Rows were appended in the order of the table, so the row number is also the index of its
    // case.
    for (int row = 0; row < model.rowCount(); ++row) {
        const Case &c = cases[row];
        const CardStyle card = delegate.cardLayout(option, model.index(row, 0));
        EXPECT_EQ(card.title, c.title) << c.name;
        EXPECT_EQ(card.subtitle, QStringLiteral("Lobby")) << c.name;
        EXPECT_EQ(!card.icon.isNull(), c.picture) << c.name;
        EXPECT_FALSE(card.flags & CardStyle::ShowAccent) << c.name;
        EXPECT_FALSE(card.frameColour.isValid()) << c.name;
    }

    // The space colour as accent, a colour that is none ignored, and the
    // highlighted border under the mouse.
    model.clear();
    // The three rows differ in how the accent can be present or missing: a real colour, a string
    // that names none, and a QColor that is itself invalid. The last shows that a variant of the
    // right type is not enough. Only the second row is under the mouse.
    model.appendRow(deviceRow(keyOf(7, "1"), true, QColor(255, 0, 128), false));
    model.appendRow(deviceRow(keyOf(7, "1"), true, QStringLiteral("not a colour at all"), true));
    model.appendRow(deviceRow(keyOf(7, "1"), true, QColor(), false));
    const CardStyle accented = delegate.cardLayout(option, model.index(0, 0));
    EXPECT_TRUE(accented.flags & CardStyle::ShowAccent);
    EXPECT_EQ(accented.accentColour, QColor(255, 0, 128));
    const CardStyle hovered = delegate.cardLayout(option, model.index(1, 0));
    EXPECT_FALSE(hovered.flags & CardStyle::ShowAccent);
    EXPECT_EQ(hovered.frameColour, style->palette().colour(LumekStyle::Positive));
    EXPECT_FALSE(delegate.cardLayout(option, model.index(2, 0)).flags & CardStyle::ShowAccent);

    // Painted: accent at the left, the positive border, the picture centred.
    QImage image(600, 180, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved and its pixels are read.
        QPainter painter(&image);
        for (int row = 0; row < 3; ++row) {
            QStyleOptionViewItem o = option;
            o.rect = QRect(row * 200, 0, 200, 180);
            delegate.paint(&painter, o, model.index(row, 0));
        }
    }
    image.save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QStringLiteral("device_tiles.png")));
    // The point (8, 90) lies at the left edge of the first tile at half height, where the accent
    // runs. The next one, (300, 4), is the middle of the top edge of the second tile, the one
    // under the mouse.
    EXPECT_EQ(image.pixelColor(8, 90), QColor(255, 0, 128));
    EXPECT_EQ(image.pixelColor(300, 4), style->palette().colour(LumekStyle::Positive));
    const QSize picture = delegate.deviceImageSize(7);
    // The centre of the first tile is compared with the top edge of the third, which has neither
    // accent nor highlighted border.
    EXPECT_NE(image.pixelColor(100, 90), image.pixelColor(500, 4)) << "a picture in the middle of the tile";
    EXPECT_EQ(picture, QSize(96, 64));

    // A missing picture gives an empty icon; the theme's reload puts the
    // table's pictures back.
    delegate.addDeviceImage(7, QStringLiteral("tnrl:/images/no_such_picture.png"));
    // Adding a picture for a type that has one replaces the entry, even when the new file cannot
    // be loaded: the old size is gone too. The icon is then checked through its available sizes,
    // which stay empty when no pixmap is behind it.
    EXPECT_FALSE(delegate.deviceImageSize(7).isValid());
    EXPECT_TRUE(delegate.cardLayout(option, model.index(0, 0)).icon.availableSizes().isEmpty());
    delegate.reloadDeviceImages();
    EXPECT_EQ(delegate.deviceImageSize(7), QSize(96, 64));
    delete style;
}

class TagSetCards : public OperationsTestSupport::CommandDatabase
{
protected:
    // The id is assigned inside the committed change and returned after it, so the tag set is
    // already in the database when a delegate looks it up.
    Archive::ObjectId addTagSet(bool enabled, quint32 colour)
    {
        auto *set = new OccupancyTagSet;
        set->enabled = enabled;
        set->colour = colour;
        Archive::ObjectId id = 0;
        committed([&] { id = addObject(TagSet::ARRAY_ID, set); });
        return id;
    }
};

TEST_F(TagSetCards, AccentAndEnabledFromTheTagSet)
{
    OperationsTestSupport::widgetApplication();
    // Colours are stored as ARGB words. 0xFF336699 is opaque, while 0x00FFFFFF has alpha 0 and so
    // counts as no colour, although its other bytes say white.
    const Archive::ObjectId enabled = addTagSet(true, 0xFF336699u);
    const Archive::ObjectId disabled = addTagSet(false, 0x00FFFFFFu);
    QStandardItemModel model;
    // 777 is an id for which no tag set was added. Role 256 is Qt::UserRole, the number given to
    // setTagSetRole() further down; both have to agree or no card finds its tag set.
    for (quint32 id : {quint32(enabled), quint32(disabled), 777u}) {
        auto *item = new QStandardItem(QStringLiteral("Set"));
        item->setData(id, 256);
        model.appendRow(item);
    }
    auto *text = new QStandardItem(QStringLiteral("No id"));
    text->setData(QStringLiteral("abc"), 256);
    model.appendRow(text);

    TagSetDelegate delegate;
    QStyleOptionViewItem option;
    // The editing state is set on purpose: the delegate clears it on cards whose tag set it finds
    // and leaves it on the others, which tells the two paths apart.
    option.state = QStyle::State_Enabled | QStyle::State_Editing;
    option.rect = QRect(0, 0, 300, 70);
    // Without a role the cards stay as the base built them.
    EXPECT_FALSE(delegate.cardLayout(option, model.index(0, 0)).flags & CardStyle::ShowAccent);

    delegate.setTagSetRole(256);
    const CardStyle on = delegate.cardLayout(option, model.index(0, 0));
    EXPECT_TRUE(on.flags & CardStyle::ShowAccent);
    // fromRgba() keeps the alpha byte; the QColor constructor taking the same word would ignore
    // it.
    EXPECT_EQ(on.accentColour, QColor::fromRgba(0xFF336699u));
    EXPECT_TRUE(on.state.testFlag(QStyle::State_Enabled));
    EXPECT_FALSE(on.state.testFlag(QStyle::State_Editing));

    const CardStyle off = delegate.cardLayout(option, model.index(1, 0));
    EXPECT_FALSE(off.state.testFlag(QStyle::State_Enabled)) << "drawn disabled though the row is enabled";
    // With alpha 0 the accent falls back to the palette's AlternateBase.
    EXPECT_EQ(off.accentColour, QPalette().color(QPalette::AlternateBase)) << "a transparent colour";

    // Row 2 holds an id without a tag set and row 3 a text that is no number. Both keep the card
    // of the base delegate, with no accent and the editing state untouched.
    for (int row : {2, 3}) {
        const CardStyle gone = delegate.cardLayout(option, model.index(row, 0));
        EXPECT_FALSE(gone.flags & CardStyle::ShowAccent) << row;
        EXPECT_TRUE(gone.state.testFlag(QStyle::State_Editing)) << row;
    }
}

} // namespace
