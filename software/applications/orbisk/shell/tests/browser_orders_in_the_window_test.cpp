// The browser's media list and the properties pages' space boxes in the real
// main window, as a designer meets them: clips listed in natural order of
// their names whatever their case, kept in order and on the selected clip
// while clips are renamed in place, deleted, brought back by undo and after
// the project is saved and opened again; and the space box of a selected
// fixture or station when a space is drawn around it, and the fixture menu's
// list of spaces.

#include "menu_run.h"
#include "shown_window_fixture.h"

#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/commands/media_clip_commands.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/commands/station_commands.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/property_models/station_property_model.h"
#include "orbisk/shell/browser.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/tests/qt_test_print.h"
#include "orbisk/widgets/fixture_property_widget.h"
#include "orbisk/widgets/properties/station_property_widget.h"

#include "lx_objects/display_names.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/space.h"
#include "lx_objects/space_location.h"
#include "lx_objects/station.h"
#include "lx_objects/station_records.h"

#include "tarnix_core/archive/typed_access.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <functional>

namespace {

class BrowserOrders : public ShellTest::ShownWindowTest
{
protected:
    // Clips named so, made in one commit in this order.
    std::vector<Archive::ObjectId> addClips(const QStringList &names)
    {
        std::vector<Archive::ObjectId> ids;
        Archive::EditTransaction edit(db);
        for (const QString &name : names) {
            auto *clip = new MediaClip;
            clip->id = UserObjectId(quint32(ids.size() + 1), name);
            clip->filePath = QStringLiteral("/nowhere/clip%1.png").arg(ids.size());
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::ObjectPtr<Archive::ObjectBase> handle(clip, 0, 0);
            Archive::addObject(MediaClip::ARRAY_ID, id, handle, db);
            ids.push_back(id);
        }
        edit.commit();
        settle();
        return ids;
    }
    QStringList shown(Browser::List which) const
    {
        QStringList names;
        const QAbstractItemModel *rows = gui()->browser()->list(which)->model();
        for (int row = 0; row < rows->rowCount(); ++row)
            names << rows->index(row, 0).data().toString();
        return names;
    }
    std::vector<quint32> selectedIds(Browser::List which) const
    {
        std::vector<quint32> ids;
        for (const QModelIndex &index : gui()->browser()->list(which)->selectionModel()->selectedIndexes())
            ids.push_back(index.data(257).toUInt());
        return ids;
    }
    QModelIndex rowOf(Browser::List which, quint32 id) const
    {
        const QAbstractItemModel *rows = gui()->browser()->list(which)->model();
        for (int row = 0; row < rows->rowCount(); ++row)
            if (rows->index(row, 0).data(257).toUInt() == id)
                return rows->index(row, 0);
        return QModelIndex();
    }
};

} // namespace

// Natural order of the names, case aside: the digits of a name count as a
// number, runs that start with a zero compare digit by digit, a clip without
// a name shows its file's name; a name with a regular expression's syntax is
// text like any other.
TEST_F(BrowserOrders, MediaClipsListInNaturalOrderOfTheirNames)
{
    if (!gui()->browser()->isVisible())
        engine()->preferences()->action(LumekPreferences::BrowserVisible)->trigger();
    const auto clips = addClips({QStringLiteral("Clip 10"), QStringLiteral("clip 2"), QStringLiteral("Zebra"),
                                 QString(), QStringLiteral(u"\u00C9dith"), QStringLiteral("x07"),
                                 QStringLiteral("x007"), QStringLiteral("x7"), QStringLiteral("CLIP 2"),
                                 QStringLiteral("a.*[b")});
    Browser *browser = gui()->browser();
    browser->showPage(Browser::MediaPage);
    settle();
    BrowserItemView *list = browser->list(Browser::MediaClipList);
    ASSERT_TRUE(list->isVisible());
    // Equal names but for case keep the order they came in; letters beyond
    // ASCII come after it, by code unit.
    const QStringList ordered{QStringLiteral("a.*[b"), QStringLiteral("clip 2"), QStringLiteral("CLIP 2"),
                              QStringLiteral("Clip 10"), QStringLiteral("clip3.png"), QStringLiteral("x007"),
                              QStringLiteral("x07"), QStringLiteral("x7"), QStringLiteral("Zebra"),
                              QStringLiteral(u"\u00C9dith")};
    EXPECT_EQ(shown(Browser::MediaClipList), ordered);
    EXPECT_TRUE(gui()->grab().save(ShellTest::shotPath("orbisk_media_list_natural_order.png")));

    const auto editor = [&]() -> QLineEdit * {
        for (QLineEdit *edit : list->viewport()->findChildren<QLineEdit *>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    };
    const auto click = [&](Archive::ObjectId clip) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(rowOf(Browser::MediaClipList, clip)).center());
        // Past the double-click time: a second press is a click of its own.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        settle();
    };
    const Archive::ObjectId zebra = clips[2];
    const std::vector<quint32> onZebra{zebra};
    click(zebra);
    ASSERT_EQ(selectedIds(Browser::MediaClipList), onZebra);
    click(zebra);
    QLineEdit *open = editor();
    ASSERT_NE(open, nullptr) << "a click on the selected card opens its editor";
    open->selectAll();
    open->insert(QStringLiteral("Aardvark"));
    QTest::keyClick(open, Qt::Key_Return);
    settle();
    QStringList renamed = ordered;
    renamed.removeAll(QStringLiteral("Zebra"));
    renamed.insert(1, QStringLiteral("Aardvark"));
    EXPECT_EQ(shown(Browser::MediaClipList), renamed);
    EXPECT_EQ(selectedIds(Browser::MediaClipList), onZebra) << "the selection moves with its card";
    EXPECT_EQ(list->currentIndex().data(257).toUInt(), zebra);

    // A clip that comes in while the editor is open leaves it on its card.
    const Archive::ObjectId tenth = clips[0];
    click(tenth);
    click(tenth);
    open = editor();
    ASSERT_NE(open, nullptr);
    addClips({QStringLiteral("AAA")});
    ASSERT_EQ(editor(), open);
    EXPECT_TRUE(list->visualRect(rowOf(Browser::MediaClipList, tenth)).contains(open->geometry()));
    open->selectAll();
    open->insert(QStringLiteral("Clip 3"));
    QTest::keyClick(open, Qt::Key_Return);
    settle();
    EXPECT_EQ(shown(Browser::MediaClipList).mid(0, 6),
              (QStringList{QStringLiteral("a.*[b"), QStringLiteral("AAA"), QStringLiteral("Aardvark"),
                           QStringLiteral("clip 2"), QStringLiteral("CLIP 2"), QStringLiteral("Clip 3")}));

    projectStack()->undo();
    projectStack()->undo();
    settle();
    QStringList back = ordered;
    back.insert(1, QStringLiteral("AAA"));
    EXPECT_EQ(shown(Browser::MediaClipList), back) << "undo gives both names back, each in its place";

    bitvector gone(256);
    gone.setBit(clips[0], false);
    gone.setBit(zebra, false);
    ASSERT_TRUE(engine()->undoManager()->push(std::make_unique<DeleteMediaClipsCommand>(gone, engine())));
    settle();
    QStringList left = back;
    left.removeAll(QStringLiteral("Clip 10"));
    left.removeAll(QStringLiteral("Zebra"));
    EXPECT_EQ(shown(Browser::MediaClipList), left);
    projectStack()->undo();
    settle();
    EXPECT_EQ(shown(Browser::MediaClipList), back) << "clips brought back go to their places, not to the end";

    QTemporaryDir dir;
    ASSERT_TRUE(ShellTest::saveAsAndReopen(dir.filePath(QStringLiteral("media order.kmproj"))));
    db = uint32_t(app.project()->dbId());
    settle();
    browser->showPage(Browser::MediaPage);
    settle();
    EXPECT_EQ(shown(Browser::MediaClipList), back);
}

// A space drawn around a selected fixture or station takes it in; the
// page's space box, still shown, names that space at once, and the former
// space after undo.
TEST_F(BrowserOrders, TheSpaceBoxNamesTheSpaceDrawnAroundTheSelectedObject)
{
    const std::vector<Archive::ObjectId> fixtures = addFixtures();
    auto station = std::make_unique<CreateStationCommand>(builtInStationModels().front().modelId,
                                                          SpaceLocation{0, QPointF(900, 900)}, engine());
    CreateStationCommand *madeStation = station.get();
    ASSERT_TRUE(engine()->undoManager()->push(std::move(station)));
    const Archive::ObjectId stationId = madeStation->stationId();
    settle();

    struct Case
    {
        const char *what;
        std::function<void()> select;
        std::function<QComboBox *()> box;
        std::function<QVariant()> value;
        QPointF at;
    };
    const Case cases[] = {
        {"fixture",
         [&] {
             bitvector ids(2000);
             ids.setBit(fixtures[0], false);
             engine()->selectionManager()->selectFixtures(ids, 5);
         },
         [&]() -> QComboBox * {
             auto *page = qobject_cast<FixturePropertyWidget *>(
                 gui()->propertiesWidget()->editor(PropertiesWidget::FixtureProperties));
             return page ? page->spaceCombo() : nullptr;
         },
         [&] { return engine()->fixturePropertyModel()->value(FixturePropertyModel::Space); }, QPointF(50, 50)},
        {"station",
         [&] {
             bitvector ids(100);
             ids.setBit(stationId, false);
             engine()->selectionManager()->selectStations(ids, 5);
         },
         [&]() -> QComboBox * {
             auto *page = qobject_cast<StationPropertyWidget *>(
                 gui()->propertiesWidget()->editor(PropertiesWidget::StationProperties));
             return page ? page->spaceCombo() : nullptr;
         },
         [&] { return engine()->stationPropertyModel()->value(StationPropertyModel::Space); }, QPointF(900, 900)},
    };
    for (const Case &c : cases) {
        c.select();
        settle();
        QComboBox *box = c.box();
        ASSERT_NE(box, nullptr) << c.what;
        ASSERT_EQ(box->currentText(), DisplayNames::spaceName(0)) << c.what;
        const QPointF corner = c.at - QPointF(40, 40);
        auto command = std::make_unique<CreateSpaceCommand>(
            0, corner, QPolygonF({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}), engine());
        CreateSpaceCommand *made = command.get();
        ASSERT_TRUE(engine()->undoManager()->push(std::move(command))) << c.what;
        settle();
        const Archive::ObjectId drawn = made->spaceId();
        // The object stays selected and its page shown.
        ASSERT_EQ(c.box(), box) << c.what;
        ASSERT_TRUE(box->isVisible()) << c.what;
        ASSERT_EQ(c.value().toUInt(), drawn) << c.what << ": the new space holds it";
        EXPECT_EQ(box->currentText(), DisplayNames::spaceName(qint32(drawn))) << c.what;
        EXPECT_EQ(box->currentData(257).toUInt(), drawn) << c.what;
        EXPECT_TRUE(box->grab().save(ShellTest::shotPath("orbisk_space_box_drawn_space.png")));
        projectStack()->undo();
        settle();
        c.select();
        settle();
        EXPECT_EQ(box->currentText(), DisplayNames::spaceName(0)) << c.what << ": undo";
        projectStack()->redo();
        settle();
        c.select();
        settle();
        EXPECT_EQ(box->currentText(), DisplayNames::spaceName(qint32(drawn))) << c.what << ": redo";
        projectStack()->undo();
        settle();
    }
}




// A space's name reaches the fixture menu's list of spaces as typed: an
// ampersand in it is text, not the mark of a shortcut letter; the entry still
// moves the fixture there.
TEST_F(BrowserOrders, TheFixtureMenuListsSpacesByTheirNamesAsTyped)
{
    const std::vector<Archive::ObjectId> fixtures = addFixtures();
    const Archive::ObjectId hall = Archive::getObject<Space>(1, db) ? 1 : Archive::INVALID_OBJECT;
    ASSERT_EQ(DisplayNames::spaceName(qint32(hall)), QStringLiteral("Hall"));
    QAbstractItemModel *spaces = gui()->browser()->list(Browser::SpaceList)->model();
    const QString typed = QStringLiteral("Bar & Grill && Co");
    ASSERT_TRUE(spaces->setData(rowOf(Browser::SpaceList, hall), typed, Qt::EditRole));
    settle();
    // Wash left stands inside the outline of the hall, in the project space.
    const Archive::ObjectId washLeft = fixtures[0];
    bitvector ids(2000);
    ids.setBit(washLeft, false);
    engine()->selectionManager()->selectFixtures(ids, 5);
    settle();

    ShellTest::MenuRun menu;
    QStringList shownEntries;
    menu.during = [&](QMenu *open) {
        QMenu *list = nullptr;
        for (QAction *action : open->actions())
            if (action->menu() && action->text() == QStringLiteral("Change space"))
                list = action->menu();
        if (!list)
            return;
        QAction *toHall = nullptr;
        for (QAction *entry : list->actions()) {
            // What the menu shows: the text with its shortcut marks taken out.
            QString seen = entry->text();
            seen.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
            shownEntries << seen;
            if (seen == typed)
                toHall = entry;
        }
        EXPECT_TRUE(list->grab().save(ShellTest::shotPath("orbisk_fixture_menu_space_names.png")));
        if (toHall)
            toHall->trigger();
    };
    menu.run([&] { engine()->execFixtureContextMenu(QPoint(200, 200), false, washLeft, 0xFFFFFFFF); });
    EXPECT_EQ(shownEntries, (QStringList{DisplayNames::spaceName(0), typed}));
    settle();
    EXPECT_EQ(engine()->fixturePropertyModel()->value(FixturePropertyModel::Space).toUInt(), hall)
        << "the entry moves the fixture into that space";
}
