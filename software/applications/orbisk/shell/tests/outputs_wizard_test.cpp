// The outputs wizard over a real project in the main window, as the person
// setting up a building's outputs goes through it: the protocol page and its
// counts, Art-Net and sACN universes typed as ranges, KiNET supplies from the
// library and from the network, the output settings with their own undo
// scope, and Finish as one undo step or Cancel as if nothing had happened.
// Each page is kept as a picture for a look.

#include "engine_edit_steps.h"
#include "fake_supplies.h"
#include "network_test_support.h"
#include "overlay_answer.h"
#include "project_image.h"
#include "shell_test_support.h"
#include "wizard_test_steps.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/universe_commands.h"
#include "orbisk/helpers/configure_outputs/configure_output_properties_helper_page.h"
#include "orbisk/helpers/configure_outputs/configure_outputs_helper.h"
#include "orbisk/helpers/configure_outputs/create_universe_helper_pages.h"
#include "orbisk/helpers/configure_outputs/kinet_discovery_pages.h"
#include "orbisk/helpers/configure_outputs/kinet_outputs_pages.h"
#include "orbisk/helpers/configure_outputs/universe_helper_pages.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/models/simulation_proxy_models.h"
#include "orbisk/property_models/configure_outputs_property_model.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_segmented_control.h"
#include "orbisk/widgets/object_view_widget.h"
#include "orbisk/widgets/switch_control.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_gui/kinet/kinet_power_supply_library.h"
#include "lx_gui/models/discovered_kinet_power_supplies.h"
#include "lx_gui/models/kinet_power_supply_model.h"
#include "lx_gui/widgets/universe_range_edit.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/display_names.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/models/archive_object_model.h"
#include "tarnix_core/util/warning_sink.h"

#include "os/network_interfaces.h"

#include "tarnix_core/util/progress_handler.h"

#include "tarnix_widgets/input/ip_address_edit.h"
#include "tarnix_widgets/input/ip_configuration_widget.h"

#include "orbisk/widgets/lumek_progress_overlay_widget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace outputs_wizard {

using Helper = ConfigureOutputsHelper;
using ShellTest::OverlayAnswer;

// Each test starts from a new project in a shown main window, with no wizard yet, so a test can
// first prepare the project. What is added before open() lies outside the wizard's own undo scope
// and survives its Cancel; what the pages do afterwards is kept or dropped as a whole. The helpers
// go through cards, actions and key events, so checks on the project also cover the page that
// caused the change.
class OutputsWizard : public ::testing::Test, protected ShellTest::WizardSteps<ConfigureOutputsHelper>
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // missing project. The database id is read after the project is made, since it names the
        // current one.
        ASSERT_TRUE(app.newProject());
        db = Archive::currentDatabaseId();
        showWindow();
    }
    void TearDown() override { closeWindow(); }

    // The wizard as its launcher builds it, its scope opened and started as
    // exec would, shown without the modal loop so the test drives it.
    void open()
    {
        // The undo scope is opened before start(), so an edit made from the first page on falls
        // inside it and can be ended by Finish or Cancel as one thing.
        wizard = new Helper(engine());
        wizard->undoManager()->open();
        // A failing ASSERT leaves just this helper, not the test that called it: the failure is
        // recorded and the caller runs on. The same holds for the other helpers that assert.
        ASSERT_TRUE(wizard->start());
        wizard->show();
        QCoreApplication::processEvents();
        // The settings test reads QApplication::focusWidget(), which is null while no window of
        // the application has the focus.
        ShellTest::activate(engine()->gui());
        ASSERT_EQ(wizard->currentPageId(), Helper::SelectProtocol);
    }
    // Finds the card by the value it stands for, not by its text or position, then clicks it and
    // runs the pending events, so a caller can check the current page on the next line. The value
    // must be wrapped as the type the page gave its cards.
    void choose(Helper::Page page, const QVariant &data)
    {
        auto *menu = qobject_cast<HelperMenuPage *>(wizard->page(page));
        ASSERT_NE(menu, nullptr);
        CardButton *card = menu->findItem(data);
        ASSERT_NE(card, nullptr);
        card->click();
        QCoreApplication::processEvents();
    }
    // QVariant::fromValue takes its type from its argument. The parameter turns whatever constant
    // a test passes into an OutputDriverType before it is wrapped.
    void chooseProtocol(OutputDriverType protocol)
    {
        choose(Helper::SelectProtocol, QVariant::fromValue(protocol));
    }
    // An unchecked cast, valid for the DMX, Art-Net and sACN lists. The KiNET list is a
    // KinetOutputsPage, a different class, and tests cast to it themselves.
    UniverseHelperPage *listPage(Helper::Page page) const
    {
        return static_cast<UniverseHelperPage *>(wizard->page(page));
    }
    // QAction::trigger() does nothing on a disabled action, so the state is asserted first;
    // otherwise the test would fail later, far from the cause. When the action asks a question,
    // its OverlayAnswer must be armed before this call, because the question is answered while the
    // call runs.
    void trigger(QAction *action)
    {
        ASSERT_TRUE(action->isVisible() && action->isEnabled()) << action->text().toStdString();
        action->trigger();
        QCoreApplication::processEvents();
    }
    // Sends real key events, because a validator judges typed characters while
    // QLineEdit::setText() would pass it by. The old text is selected and deleted first; on an
    // empty field the Backspace has no effect.
    void typeRange(CreateUniverseHelperPageBase *page, const QString &text)
    {
        page->rangeEdit()->selectAll();
        QTest::keyClick(page->rangeEdit(), Qt::Key_Backspace);
        QTest::keyClicks(page->rangeEdit(), text);
        QCoreApplication::processEvents();
    }
    // The card texts in the order of the page's filter model, so comparing the list also checks
    // the sorting. They can differ from the stored numbers: sACN universe 0 has the card "1".
    QStringList cards(UniverseHelperPage *page) const
    {
        QStringList texts;
        for (int row = 0; row < page->filterModel()->rowCount(); ++row)
            texts << UniverseItemDelegate::universeText(page->filterModel()->index(row, 0));
        return texts;
    }
    // The project's universes of one kind: their stored numbers.
    std::multiset<quint32> numbers(quint16 kind) const
    {
        // A multiset, so a universe made twice shows up as a repeated number instead of vanishing
        // into a set.
        std::multiset<quint32> out;
        // next() moves onto the first object before current() is read, which is why the loop has
        // no step of its own.
        for (auto it = Archive::objects<Universe>(db); it.next();)
            if (it.current()->key().kind == kind)
                out.insert(it.current()->key().number);
        return out;
    }
    // For KiNET this counts ports, not supplies: three supplies with four ports give 12 here and 3
    // from supplies().
    int count(quint16 kind) const { return int(numbers(kind).size()); }
    int supplies() const
    {
        int n = 0;
        for (auto it = Archive::objects<KinetPowerSupply>(db); it.next();)
            ++n;
        return n;
    }
    // Counts the project's stack, not the wizard's own, which tests read through
    // wizard->undoManager()->stack(). QUndoStack::count() includes steps that were undone, so the
    // number must be compared before undo() is called, and a macro counts as one.
    int steps() const { return engine()->undoManager()->projectStack()->count(); }
    // Makes n consecutive universes with one command: addArtNet(100, 3) gives 100, 101 and 102. It
    // goes to the engine directly, not through a page, so it serves both to prepare a project and
    // to change it behind an open wizard.
    void addArtNet(quint32 first, quint32 n)
    {
        QList<UniverseKey> keys;
        for (quint32 i = 0; i < n; ++i) {
            UniverseKey key;
            key.kind = UniverseKey::ArtNet;
            key.number = first + i;
            keys << key;
        }
        ASSERT_TRUE(push(std::make_unique<AddUniverseCommand>(engine(), keys)));
    }
    // The library row of a type with that many ports, in the page's sorted list.
    int libraryRowWithPorts(QComboBox *combo, uint ports) const
    {
        // The first match wins when several types have that many ports. Without a match the result
        // is -1, which callers must rule out, since setCurrentIndex(-1) would leave the combo box
        // with no type chosen.
        for (int row = 0; row < combo->count(); ++row)
            if (combo->model()->index(row, 0).data(KinetPowerSupplyLibrary::PortCountRole).toUInt() == ports)
                return row;
        return -1;
    }

    // Set by SetUp() from the new project; the object queries and the project images of the tests
    // read from this database.
    uint32_t db = 0;
};

} // namespace outputs_wizard

using namespace outputs_wizard;

TEST_F(OutputsWizard, ThePatchPanelsButtonOpensItOnTheProtocolPage)
{
    QAction *configure = engine()->helperLaunchActions()->action(HelperLaunchActions::ConfigureOutputs);
    ASSERT_NE(configure, nullptr);
    QToolButton *onToolBar = nullptr;
    // The button is recognised by its default action, so the search does not depend on its text,
    // its icon or the tool bar it sits in.
    for (QToolButton *b : engine()->gui()->findChildren<QToolButton *>())
        if (b->defaultAction() == configure)
            onToolBar = b;
    ASSERT_NE(onToolBar, nullptr) << "the patch panel's tool bar holds the action";

    // The wizard runs its own loop: a poll inside it reads and closes it.
    bool seen = false;
    // The timer has to run before the click, because the click may not return until the wizard has
    // closed. Its ticks are delivered by the wizard's own event loop.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *opened = engine()->gui()->findChild<Helper *>();
        // The wizard can exist as a child of the window before it is shown, so a tick that comes
        // too early just waits for the next one.
        if (!opened || !opened->isVisible() || seen)
            return;
        // Marked as seen, and the timer stopped, before anything else, so that no later tick
        // enters this part again while the checks or the closing click run events.
        seen = true;
        poll.stop();
        EXPECT_EQ(opened->currentPageId(), Helper::SelectProtocol);
        EXPECT_EQ(opened->headerLabel()->text(), QStringLiteral("Configure Outputs"));
        EXPECT_EQ(opened->undoManager()->undoText, QStringLiteral("Configure outputs"));
        // The buttons each page shows.
        const int masks[] = {12, 13, 13, 12, 13, 12, 13, 8, 13, 1, 13, 12};
        // The table is indexed by page id, with twelve entries for ids 0 to 11, and each mask is
        // compared exactly: a button too many fails like one too few. A page inserted into the
        // enum shifts the entries after it.
        for (int id = 0; id < 12; ++id)
            EXPECT_EQ(opened->page(id)->buttonMask(), masks[id]) << "page " << id;
        EXPECT_EQ(opened->page(Helper::CreateArtNet)->finishText(), QStringLiteral("Add"));
        EXPECT_EQ(opened->page(Helper::CreateSacn)->finishText(), QStringLiteral("Add"));
        EXPECT_EQ(opened->page(Helper::OutputProperties)->finishText(), QStringLiteral("Commit"));
        EXPECT_TRUE(opened->page(Helper::SelectProtocol)->finishText().isEmpty());
        // Closes the wizard from inside its loop, which lets the click below return. No answer is
        // armed, since nothing was changed and Cancel has nothing to ask about.
        opened->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    });
    poll.start();
    QTest::mouseClick(onToolBar, Qt::LeftButton);
    // Covers the case where the click returns before the wizard is up. After 30 seconds the loop
    // gives up, and the check on seen reports it instead of the test hanging.
    for (QDeadlineTimer until(30000); !seen && !until.hasExpired();)
        QTest::qWait(10);
    EXPECT_TRUE(seen);
    // One more turn of the event loop, so a deletion that was only posted is carried out before
    // the wizard is looked for again.
    QTest::qWait(0);
    EXPECT_EQ(engine()->gui()->findChild<Helper *>(), nullptr) << "destroyed after its loop";
}

TEST_F(OutputsWizard, TheProtocolPageCountsUniversesAndEachListIsTitledByItsProtocol)
{
    // Makes Art-Net the one network protocol with universes, so the loop meets filled and empty
    // lists in the same run.
    addArtNet(100, 3);
    open();
    auto *protocols = static_cast<SelectProtocolHelperPage *>(wizard->page(Helper::SelectProtocol));
    const struct
    {
        OutputDriverType protocol;
        Helper::Page page;
        const char *label;
    } rows[] = {{UniverseKey::Dmx, Helper::DmxUniverses, "DMX"},
                {UniverseKey::ArtNet, Helper::ArtNetUniverses, "Art-Net"},
                {UniverseKey::Sacn, Helper::SacnUniverses, "sACN"},
                {UniverseKey::Kinet, Helper::KinetOutputs, "KiNET"}};
    shoot("outputs_wizard_protocols.png");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        CardButton *card = protocols->findItem(QVariant::fromValue(row.protocol));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->text(), QLatin1String(row.label));
        // Read from the project, not written as a number, so the universes a new project brings
        // along need not be known here.
        const int n = count(row.protocol);
        // Only one takes the singular: 3 gives "3 universes", and an empty protocol gives "0
        // universes".
        EXPECT_EQ(card->cardStyle.subtitle,
                  n == 1 ? QStringLiteral("1 universe") : QStringLiteral("%1 universes").arg(n));

        chooseProtocol(row.protocol);
        ASSERT_EQ(wizard->currentPageId(), row.page);
        if (row.page == Helper::KinetOutputs) {
            auto *kinet = static_cast<KinetOutputsPage *>(wizard->currentPage());
            EXPECT_EQ(kinet->titleLabel()->text(), QStringLiteral("There are no KiNET outputs"));
            // With nothing listed there is nothing to delete, so the action is hidden, not just
            // disabled, while Add stays.
            EXPECT_FALSE(kinet->objectView()->action(ObjectViewWidget::DeleteAction)->isVisible());
            EXPECT_TRUE(kinet->objectView()->action(ObjectViewWidget::AddAction)->isVisible());
        } else {
            UniverseHelperPage *list = listPage(row.page);
            const QString name = QLatin1String(row.label);
            EXPECT_EQ(list->titleLabel()->text(), n > 0
                                                      ? name + QStringLiteral(" Outputs")
                                                      : QStringLiteral("There are no %1 outputs").arg(name));
            EXPECT_EQ(list->objectView()->action(ObjectViewWidget::DeleteAction)->isVisible(), n > 0);
            // DMX outputs cannot be added here, whatever the list holds, so Add depends on the
            // protocol and Delete's visibility on the count.
            EXPECT_EQ(list->objectView()->action(ObjectViewWidget::AddAction)->isVisible(),
                      row.protocol != UniverseKey::Dmx);
            EXPECT_EQ(list->filterModel()->rowCount(), n);
            // Whatever is selected, DMX universes are never deleted here.
            list->objectView()->view()->selectAll();
            QCoreApplication::processEvents();
            // Select-all on an empty list selects nothing, so two conditions are needed: with
            // three Art-Net cards Delete is enabled, while on the DMX list it stays disabled even
            // with cards selected.
            EXPECT_EQ(list->objectView()->action(ObjectViewWidget::DeleteAction)->isEnabled(),
                      n > 0 && row.protocol != UniverseKey::Dmx);
        }
        // The next round chooses a card on the protocol page, so each round has to end there.
        press("backButton");
        ASSERT_EQ(wizard->currentPageId(), Helper::SelectProtocol);
    }
    // The counts follow the project while the page is up.
    addArtNet(200, 1);
    // Three universes from the start and one added now make 4. The wizard was not told of the
    // change; the card has to pick it up from the project.
    EXPECT_EQ(
        protocols->findItem(QVariant::fromValue(OutputDriverType(UniverseKey::ArtNet)))->cardStyle.subtitle,
        QStringLiteral("4 universes"));
}

TEST_F(OutputsWizard, TypedRangesBecomeKeysAndTextTheValidatorRefusesCannotBeTyped)
{
    open();
    // Both create pages are taken straight from the wizard, which stays on the protocol page, so
    // the ranges are tested without adding anything to the project.
    CreateArtNetUniverseHelperPage *artNet = wizard->createArtNetPage();
    CreateSacnUniverseHelperPage *sacn = wizard->createSacnPage();
    // Keys are refused one at a time, so a number that is too large loses its last digit, not the
    // whole text. For Art-Net "32768" the 8 would pass 32767 and is dropped, leaving 3276. For
    // sACN "64000" the last 0 is dropped, leaving 6400, which is stored as 6399.
    const struct
    {
        const char *text;
        bool artNet;
        // The stored numbers, ascending and without repeats. Art-Net stores what is typed; sACN
        // stores one less, so "1" becomes 0 and "63999" becomes 63998. An empty list means the
        // page must not be complete.
        std::vector<quint32> numbers;
        // What the field holds after typing. It keeps the user's own form: "5-3" stays "5-3"
        // although its keys come out as 3, 4, 5.
        const char *shown;
    } cases[] = {
        {"1-4, 16", true, {1, 2, 3, 4, 16}, "1-4, 16"},
        {"0", true, {0}, "0"},
        {"32767", true, {32767}, "32767"},
        {"32768",
         true,
         {
             3276,
         },
         "3276"},
        {"5-3", true, {3, 4, 5}, "5-3"},
        {"1-4, 2", true, {1, 2, 3, 4}, "1-4, 2"},
        {"1-4", false, {0, 1, 2, 3}, "1-4"},
        {"1", false, {0}, "1"},
        {"63999", false, {63998}, "63999"},
        {"0", false, {}, ""},
        {"64000", false, {6399}, "6400"},
        {"1-4, 2", false, {0, 1, 2, 3}, "1-4, 2"},
        {"a", false, {}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.artNet ? "Art-Net " : "sACN ") + c.text);
        // The two page classes are unrelated as pointer types, so one branch is cast to the base
        // to give the conditional a common type.
        CreateUniverseHelperPageBase *page =
            c.artNet ? static_cast<CreateUniverseHelperPageBase *>(artNet) : sacn;
        typeRange(page, QLatin1String(c.text));
        EXPECT_EQ(page->rangeEdit()->text(), QLatin1String(c.shown));
        std::vector<quint32> got;
        for (const UniverseKey &key : page->keys()) {
            EXPECT_EQ(key.kind, c.artNet ? UniverseKey::ArtNet : UniverseKey::Sacn);
            got.push_back(key.number);
        }
        // Compared as a sequence, so the order counts as well: "5-3" must give 3, 4, 5, and "1-4,
        // 2" must not give the 2 twice.
        EXPECT_EQ(got, c.numbers);
        EXPECT_EQ(page->isComplete(), !c.numbers.empty());
    }
}

TEST_F(OutputsWizard, ArtNetBoxesAndTextFollowEachOther)
{
    open();
    chooseProtocol(UniverseKey::ArtNet);
    trigger(listPage(Helper::ArtNetUniverses)->objectView()->action(ObjectViewWidget::AddAction));
    ASSERT_EQ(wizard->currentPageId(), Helper::CreateArtNet);
    CreateArtNetUniverseHelperPage *page = wizard->createArtNetPage();
    // A spin box holds a number even when it shows nothing, so value() cannot tell a blank box
    // from 0. The text of its inner line edit can.
    const auto boxText = [](QSpinBox *box) { return box->findChild<QLineEdit *>()->text(); };

    // The number splits as net × 256 + sub-net × 16 + universe, so 16 is net 0, sub-net 1,
    // universe 0.
    typeRange(page, QStringLiteral("16"));
    EXPECT_EQ(boxText(page->netBox()), QStringLiteral("0"));
    EXPECT_EQ(boxText(page->subNetBox()), QStringLiteral("1"));
    EXPECT_EQ(boxText(page->universeBox()), QStringLiteral("0"));
    EXPECT_FALSE(page->wholeSubNetBox()->isChecked());

    // 4660 is 18 × 256 + 52, and 52 is 3 × 16 + 4: net 18, sub-net 3, universe 4.
    typeRange(page, QStringLiteral("4660"));
    EXPECT_EQ(page->netBox()->value(), 18);
    EXPECT_EQ(page->subNetBox()->value(), 3);
    EXPECT_EQ(page->universeBox()->value(), 4);

    // 48 to 63 is exactly sub-net 3 of net 0 (3 × 16 up to 3 × 16 + 15), so the page recognises a
    // whole sub-net. No single universe applies then, and that box is blank and disabled.
    typeRange(page, QStringLiteral("48-63"));
    EXPECT_TRUE(page->wholeSubNetBox()->isChecked());
    EXPECT_FALSE(page->universeBox()->isEnabled());
    EXPECT_TRUE(boxText(page->universeBox()).isEmpty());
    EXPECT_EQ(page->subNetBox()->value(), 3);

    // 1 is net 0, sub-net 0, universe 1; 300 is net 1, sub-net 2, universe 12. The two differ in
    // all three parts, so no box can show a common value. The universe box, disabled by the range
    // before, must be usable again.
    typeRange(page, QStringLiteral("1, 300"));
    EXPECT_TRUE(boxText(page->netBox()).isEmpty());
    EXPECT_TRUE(boxText(page->subNetBox()).isEmpty());
    EXPECT_TRUE(boxText(page->universeBox()).isEmpty());
    EXPECT_TRUE(page->universeBox()->isEnabled());

    // The boxes write the text.
    typeRange(page, QStringLiteral("0"));
    // From 0 the boxes start at net 0, sub-net 0. Net 2 and sub-net 3 give 2 × 256 + 3 × 16 = 560,
    // and the whole sub-net runs on to 575, which is 16 keys.
    page->netBox()->setValue(2);
    page->subNetBox()->setValue(3);
    page->wholeSubNetBox()->setChecked(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->rangeEdit()->text(), QStringLiteral("560-575"));
    EXPECT_EQ(page->keys().size(), 16);
    EXPECT_FALSE(page->universeBox()->isEnabled());
    shoot("outputs_wizard_artnet_create_whole_subnet.png");

    // Leaving empties the page, so it opens empty next time.
    press("cancelButton");
    ASSERT_EQ(wizard->currentPageId(), Helper::ArtNetUniverses);
    EXPECT_TRUE(page->rangeEdit()->text().isEmpty());
    EXPECT_TRUE(page->keys().isEmpty());
    EXPECT_FALSE(page->isComplete());
}

TEST_F(OutputsWizard, ArtNetUniversesAreAddedAsCardsAndFinishIsOneUndoStep)
{
    // Taken before the wizard opens, so the undo at the end is measured against a project the
    // wizard has not touched.
    const ShellTest::ProjectImage before = ShellTest::imageOf(db);
    const int stepsBefore = steps();
    open();
    chooseProtocol(UniverseKey::ArtNet);
    trigger(listPage(Helper::ArtNetUniverses)->objectView()->action(ObjectViewWidget::AddAction));
    CreateArtNetUniverseHelperPage *create = wizard->createArtNetPage();
    // An empty range has no keys, so Add must be off until something is typed.
    EXPECT_FALSE(button("finishButton")->isEnabled());
    typeRange(create, QStringLiteral("1-4, 16"));
    EXPECT_EQ(button("finishButton")->text(), QStringLiteral("Add"));
    press("finishButton");
    ASSERT_EQ(wizard->currentPageId(), Helper::ArtNetUniverses);
    EXPECT_EQ(numbers(UniverseKey::ArtNet), (std::multiset<quint32>{1, 2, 3, 4, 16}));
    UniverseHelperPage *list = listPage(Helper::ArtNetUniverses);
    // The port in brackets is the stored number, and the parts before it are the same number split
    // up: 16 reads as net 0, sub-net 1, universe 0.
    EXPECT_EQ(cards(list), (QStringList{QStringLiteral("Net 0 Sub-Net 0 Universe 1 (Port 1)"),
                                        QStringLiteral("Net 0 Sub-Net 0 Universe 2 (Port 2)"),
                                        QStringLiteral("Net 0 Sub-Net 0 Universe 3 (Port 3)"),
                                        QStringLiteral("Net 0 Sub-Net 0 Universe 4 (Port 4)"),
                                        QStringLiteral("Net 0 Sub-Net 1 Universe 0 (Port 16)")}));
    EXPECT_EQ(list->titleLabel()->text(), QStringLiteral("Art-Net Outputs"));

    // Keys that all exist already: the message, and no Add.
    trigger(list->objectView()->action(ObjectViewWidget::AddAction));
    typeRange(create, QStringLiteral("2-3"));
    EXPECT_EQ(create->messageLabel()->text(), QStringLiteral("All of the specified outputs already exist."));
    EXPECT_FALSE(button("finishButton")->isEnabled());
    // Some new: only those are made.
    typeRange(create, QStringLiteral("3-5"));
    // 3 and 4 exist and 5 is new, so the message goes away and the total rises from five to 6.
    EXPECT_TRUE(create->messageLabel()->text().isEmpty());
    press("finishButton");
    EXPECT_EQ(count(UniverseKey::ArtNet), 6);

    // Deleting three asks with their count; deleting one with its name.
    list->objectView()->view()->selectionModel()->select(
        QItemSelection(list->filterModel()->index(0, 0), list->filterModel()->index(2, 0)),
        QItemSelectionModel::ClearAndSelect);
    // Lets the page take note of the selection, since the question's wording depends on how many
    // cards are selected.
    QCoreApplication::processEvents();
    OverlayAnswer question;
    // Armed before the trigger, as the question opens and is answered inside it; the title and
    // text can then be read straight afterwards.
    question.arm(wizard, QStringLiteral("Cancel"));
    trigger(list->objectView()->action(ObjectViewWidget::DeleteAction));
    EXPECT_EQ(question.title, QStringLiteral("Delete outputs"));
    EXPECT_EQ(question.text, QStringLiteral("Do you want to delete 3 outputs?"));
    EXPECT_EQ(count(UniverseKey::ArtNet), 6) << "Cancel deletes nothing";
    list->objectView()->view()->selectionModel()->select(list->filterModel()->index(0, 0),
                                                         QItemSelectionModel::ClearAndSelect);
    QCoreApplication::processEvents();
    // The name is read before the deletion, while the object behind the first card still exists.
    const QString name = DisplayNames::universeName(
        list->filterModel()->index(0, 0).data(ArchiveObjectModel::ObjectIdRole).toInt(), false);
    question.arm(wizard, QStringLiteral("Delete"));
    trigger(list->objectView()->action(ObjectViewWidget::DeleteAction));
    EXPECT_EQ(question.title, QStringLiteral("Delete an output"));
    EXPECT_EQ(question.text, QStringLiteral("Do you want to delete %1?").arg(name));
    EXPECT_EQ(numbers(UniverseKey::ArtNet), (std::multiset<quint32>{2, 3, 4, 5, 16}));
    shoot("outputs_wizard_artnet_list.png");

    // The same button closes the wizard here because the list is in front; on the create page it
    // merely added the outputs and returned.
    press("finishButton");
    EXPECT_FALSE(wizard->isVisible());
    ASSERT_EQ(steps(), stepsBefore + 1) << "one step for the whole wizard";
    EXPECT_EQ(engine()->undoManager()->projectStack()->undoText(), QStringLiteral("Configure outputs"));
    undo();
    EXPECT_EQ(ShellTest::differences(before, ShellTest::imageOf(db)), "");
    // Redo must bring back the net result of the wizard, with 1 deleted and 5 added, not the state
    // after the first Add.
    redo();
    EXPECT_EQ(numbers(UniverseKey::ArtNet), (std::multiset<quint32>{2, 3, 4, 5, 16}));
}

TEST_F(OutputsWizard, CancelAsksThenLeavesTheProjectAndTheSelectionAsBefore)
{
    addArtNet(7, 2);
    // A set of object ids with one bit for each id. Only the universe numbered 8 is put in, so the
    // selection is a part of the two universes made above.
    bitvector chosen(64);
    for (auto it = Archive::objects<Universe>(db); it.next();)
        if (it.current()->key().kind == UniverseKey::ArtNet && it.current()->key().number == 8)
            chosen.setBit(it.current()->objectId(), true);
    engine()->selectionManager()->selectUniverses(chosen, SelectionManager::Replace);
    QCoreApplication::processEvents();
    // The image is taken after the selection and before the wizard opens, because Cancel has to
    // lead back to exactly this point.
    const ShellTest::ProjectImage before = ShellTest::imageOf(db);
    const int stepsBefore = steps();

    open();
    chooseProtocol(UniverseKey::Sacn);
    trigger(listPage(Helper::SacnUniverses)->objectView()->action(ObjectViewWidget::AddAction));
    typeRange(wizard->createSacnPage(), QStringLiteral("1-4"));
    press("finishButton");
    ASSERT_EQ(wizard->currentPageId(), Helper::SacnUniverses);
    EXPECT_EQ(
        cards(listPage(Helper::SacnUniverses)),
        (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    // The cards count from 1 and the stored numbers from 0, so "1-4" typed on the page is 0 to 3
    // in the project.
    EXPECT_EQ(numbers(UniverseKey::Sacn), (std::multiset<quint32>{0, 1, 2, 3}));

    // Keeping the wizard open leaves everything as it was.
    OverlayAnswer discard;
    discard.arm(wizard, QStringLiteral("Cancel"));
    press("cancelButton");
    // Cancel asks because the sACN universes are already in the project, inside the wizard's
    // scope. Answering the question with its own Cancel keeps both the wizard and those edits.
    EXPECT_EQ(discard.title, QStringLiteral("Discard all changes made?"));
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(count(UniverseKey::Sacn), 4);

    discard.arm(wizard, QStringLiteral("Discard"));
    press("cancelButton");
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(ShellTest::differences(before, ShellTest::imageOf(db)), "");
    // A discarded wizard leaves no step behind, not even an empty one, so the user's next undo
    // reaches what was done before it.
    EXPECT_EQ(steps(), stepsBefore);
    // Both the number of selected universes and the one bit are checked: a selection that had
    // grown or moved to another universe would fail one of the two.
    EXPECT_EQ(engine()->selectionManager()->selection(Universe::ARRAY_ID).count(), 1u);
    EXPECT_TRUE(
        engine()->selectionManager()->selection(Universe::ARRAY_ID).testBit(uint32_t(chosen.find_first())));
}

TEST_F(OutputsWizard, TheEdmxLimitRefusesAndKeepsThePageOpen)
{
    // The universes are in place before the wizard opens: 18 are accepted, and three more would
    // make 21.
    addArtNet(100, 18);
    open();
    chooseProtocol(UniverseKey::ArtNet);
    trigger(listPage(Helper::ArtNetUniverses)->objectView()->action(ObjectViewWidget::AddAction));
    typeRange(wizard->createArtNetPage(), QStringLiteral("1-3"));
    press("finishButton");
    // A refused Add stays on its page with the text kept, so the user can shorten the range. None
    // of the three is made, not even those that might have fitted.
    EXPECT_EQ(wizard->currentPageId(), Helper::CreateArtNet);
    EXPECT_EQ(wizard->createArtNetPage()->rangeEdit()->text(), QStringLiteral("1-3"));
    // Exactly one warning also shows that making the first 18 raised none.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings.back().text,
              QStringLiteral("There is insufficient capacity to create these outputs."));
    EXPECT_EQ(count(UniverseKey::ArtNet), 18);
    press("cancelButton");

    // Ten in all, then three supplies of four ports: 22 would be too many.
    ASSERT_TRUE(push(std::make_unique<DeleteUniversesCommand>(engine(), [&] {
        bitvector some(64);
        int n = 0;
        // The kind is tested first, so n counts Art-Net universes alone. The first eight found are
        // marked, and 18 - 8 leaves 10.
        for (auto it = Archive::objects<Universe>(db); it.next();)
            if (it.current()->key().kind == UniverseKey::ArtNet && n++ < 8)
                some.setBit(it.current()->objectId(), true);
        return some;
    }())));
    // Guards the arithmetic below: with 10 in use, three supplies of four ports add 12 and make
    // 22.
    ASSERT_EQ(count(UniverseKey::ArtNet) + count(UniverseKey::Sacn) + count(UniverseKey::Kinet), 10);
    press("backButton");
    chooseProtocol(UniverseKey::Kinet);
    trigger(static_cast<KinetOutputsPage *>(wizard->currentPage())
                ->objectView()
                ->action(ObjectViewWidget::AddAction));
    choose(Helper::CreateKinet, QVariant::fromValue(CreateKinetOutputsPage::FromLibrary));
    AddKinetOutputsFromLibraryPage *library = wizard->addFromLibraryPage();
    const int row = libraryRowWithPorts(library->typeCombo(), 4);
    ASSERT_GE(row, 0);
    library->typeCombo()->setCurrentIndex(row);
    library->quantityBox()->setValue(3);
    press("finishButton");
    // Unlike the Art-Net page, the library page returns to the list even when nothing was added.
    EXPECT_EQ(wizard->currentPageId(), Helper::KinetOutputs) << "the list again, whatever the outcome";
    // The three supplies are made together or not at all; none is kept from a refused Add.
    EXPECT_EQ(supplies(), 0);
    EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(OutputsWizard, KinetSuppliesFromTheLibraryListedEditedAndDeleted)
{
    open();
    chooseProtocol(UniverseKey::Kinet);
    auto *kinet = static_cast<KinetOutputsPage *>(wizard->currentPage());
    trigger(kinet->objectView()->action(ObjectViewWidget::AddAction));
    ASSERT_EQ(wizard->currentPageId(), Helper::CreateKinet);
    choose(Helper::CreateKinet, QVariant::fromValue(CreateKinetOutputsPage::FromLibrary));
    ASSERT_EQ(wizard->currentPageId(), Helper::AddKinetFromLibrary);
    AddKinetOutputsFromLibraryPage *library = wizard->addFromLibraryPage();
    EXPECT_EQ(library->quantityBox()->value(), 1);
    const int row = libraryRowWithPorts(library->typeCombo(), 4);
    ASSERT_GE(row, 0);
    library->typeCombo()->setCurrentIndex(row);
    // Kept for the delete question further down: a supply without a name of its own is called by
    // its type there.
    const QString typeName = library->typeCombo()->currentText();
    library->quantityBox()->setValue(3);
    press("finishButton");
    ASSERT_EQ(wizard->currentPageId(), Helper::KinetOutputs);
    EXPECT_EQ(supplies(), 3);
    // Three supplies with four ports each bring 3 × 4 = 12 universes with them.
    EXPECT_EQ(count(UniverseKey::Kinet), 12);
    EXPECT_EQ(kinet->titleLabel()->text(), QStringLiteral("KiNET Outputs"));
    QAction *remove = kinet->objectView()->action(ObjectViewWidget::DeleteAction);
    EXPECT_TRUE(remove->isVisible());
    EXPECT_FALSE(remove->isEnabled()) << "until a card is selected";
    // Each supply's ports are numbered 1 to 4 in lists.
    UniverseFilterModel kinetUniverses;
    kinetUniverses.setProtocolKind(UniverseKey::Kinet);
    kinetUniverses.setSourceModel(engine()->universeModel());
    std::multiset<QString> shown;
    for (int r = 0; r < kinetUniverses.rowCount(); ++r)
        shown.insert(UniverseItemDelegate::universeText(kinetUniverses.index(r, 0)));
    // A multiset compares the texts without relying on the order of the supplies: the ports 1 to 4
    // must each appear three times.
    EXPECT_EQ(shown, (std::multiset<QString>{"1", "1", "1", "2", "2", "2", "3", "3", "3", "4", "4", "4"}));

    // The quantity starts at 1 on each visit.
    trigger(kinet->objectView()->action(ObjectViewWidget::AddAction));
    choose(Helper::CreateKinet, QVariant::fromValue(CreateKinetOutputsPage::FromLibrary));
    EXPECT_EQ(library->quantityBox()->value(), 1);
    press("cancelButton");
    ASSERT_EQ(wizard->currentPageId(), Helper::KinetOutputs);

    // An address typed into a card, and one already in use refused.
    QListView *view = qobject_cast<QListView *>(kinet->objectView()->view());
    ASSERT_NE(view, nullptr);
    QAbstractItemModel *model = view->model();
    const QModelIndex first = model->index(0, 0);
    view->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect);
    // The card must be current and its editor opened through the view, so the editor is the one
    // the delegate makes for this list.
    view->setCurrentIndex(first);
    view->edit(first);
    QCoreApplication::processEvents();
    auto *edit = view->findChild<Tarnix::IPAddressEdit *>();
    ASSERT_NE(edit, nullptr) << "the address editor opens on the card";
    // Four bytes, the highest first: 0x0A is 10, so the value reads 10.0.0.5.
    edit->setAddress(0x0A000005);
    // Hands the value to the model directly, without a key press that would close the editor, so
    // the same editor can be used again for the second card.
    view->itemDelegate()->setModelData(edit, model, first);
    QCoreApplication::processEvents();
    EXPECT_EQ(model->index(0, KinetPowerSupplyModel::AddressColumn).data().toString(),
              QStringLiteral("10.0.0.5"));
    const QModelIndex second = model->index(1, 0);
    edit->setAddress(0x0A000005);
    // setModelData() writes to the index it is given, not to the card where the editor was opened.
    // This therefore tries to give the second supply the address of the first.
    view->itemDelegate()->setModelData(edit, model, second);
    QCoreApplication::processEvents();
    EXPECT_NE(model->index(1, KinetPowerSupplyModel::AddressColumn).data().toString(),
              QStringLiteral("10.0.0.5"));
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.back().text,
              QStringLiteral("The address 10.0.0.5 is already used by another power supply in the project."));
    // The editor was never committed by a key, so it is closed here before its card is selected
    // and deleted.
    view->closePersistentEditor(first);

    view->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect);
    QCoreApplication::processEvents();
    OverlayAnswer question;
    question.arm(wizard, QStringLiteral("Delete"));
    trigger(remove);
    EXPECT_EQ(question.title, QStringLiteral("Delete an output"));
    EXPECT_EQ(question.text, QStringLiteral("Do you want to delete %1?").arg(typeName))
        << "its type stands in";
    EXPECT_EQ(supplies(), 2);
    // One supply less takes its four ports along: 12 - 4 = 8.
    EXPECT_EQ(count(UniverseKey::Kinet), 8);
    view->selectAll();
    QCoreApplication::processEvents();
    question.arm(wizard, QStringLiteral("Cancel"));
    trigger(remove);
    // Several KiNET supplies are counted as "power supplies" in the question, where the Art-Net
    // list says "outputs".
    EXPECT_EQ(question.text, QStringLiteral("Do you want to delete 2 power supplies?"));
    EXPECT_EQ(supplies(), 2);
}

TEST_F(OutputsWizard, TheSettingsPageShowsEachProtocolsRowsAndChecksTheAlternateAddress)
{
    open();
    ConfigureOutputPropertiesHelperPage *settings = wizard->propertiesPage();
    ConfigureOutputsPropertyWidget *widget = settings->propertyWidget();
    const struct
    {
        OutputDriverType protocol;
        Helper::Page list;
        const char *title;
        // One column for each group of rows on the settings page, true where the protocol shows
        // it. The refresh rate has no column because all four protocols show it.
        bool alternate, mirror, broadcast, artSync, kinetSync;
    } rows[] = {
        {UniverseKey::Dmx, Helper::DmxUniverses, "DMX Settings", false, true, false, false, false},
        {UniverseKey::ArtNet, Helper::ArtNetUniverses, "Art-Net Settings", true, false, true, true, false},
        {UniverseKey::Sacn, Helper::SacnUniverses, "sACN Settings", true, false, false, false, false},
        {UniverseKey::Kinet, Helper::KinetOutputs, "KiNET Settings", true, false, false, false, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.title);
        chooseProtocol(row.protocol);
        // The KiNET list and the other lists each offer their own settingsAction(), so the page
        // has to be cast to its right class first.
        QAction *settingsAction =
            row.list == Helper::KinetOutputs
                ? static_cast<KinetOutputsPage *>(wizard->currentPage())->settingsAction()
                : listPage(row.list)->settingsAction();
        trigger(settingsAction);
        ASSERT_EQ(wizard->currentPageId(), Helper::OutputProperties);
        EXPECT_EQ(widget->titleLabel()->text(), QLatin1String(row.title));
        EXPECT_TRUE(widget->refreshRateControl()->isVisible());
        EXPECT_EQ(widget->alternateIpGroup()->isVisible(), row.alternate);
        EXPECT_EQ(widget->mirrorSwitch()->isVisible(), row.mirror);
        EXPECT_EQ(widget->broadcastSwitch()->isVisible(), row.broadcast);
        EXPECT_EQ(widget->artSyncSwitch()->isVisible(), row.artSync);
        EXPECT_EQ(widget->kinetSyncSwitch()->isVisible(), row.kinetSync);
        // Nothing was changed on the page, so no question comes and none is armed.
        press("cancelButton");
        ASSERT_EQ(wizard->currentPageId(), row.list) << "Cancel goes back one page";
        press("backButton");
    }

    // Art-Net with an alternate address: each bad address refuses Commit
    // with its message and the focus on its field.
    chooseProtocol(UniverseKey::ArtNet);
    trigger(listPage(Helper::ArtNetUniverses)->settingsAction());
    ConfigureOutputsPropertyModel *model = engine()->configureOutputsPropertyModel();
    // Read before the first edit on the page. Rate, switch and address are several edits, yet
    // Commit may raise this count by just one.
    const int stepsInside = wizard->undoManager()->stack()->count();
    widget->refreshRateControl()->clickSegment(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(int(model->value(ConfigureOutputsPropertyModel::RefreshRate).value<DmxRefreshRate>()), 2);
    widget->alternateIpSwitch()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget->addressGroup()->isVisible());
    // The focus may land on the address widget itself or on a field inside it, so both are
    // accepted.
    EXPECT_TRUE(widget->ipConfiguration()->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == widget->ipConfiguration())
        << "switching on moves the focus into the address";
    const struct
    {
        const char *address, *mask, *message;
        bool onMask;
        // A mask that is no run of leading ones has no entry in the mask
        // chooser, which shows it disabled: only the message is checked.
        bool focusable = true;
    } bad[] = {
        {"127.0.0.1", "255.0.0.0", "The eDMX IP address is a loopback address.", false},
        {"192.168.1.0", "255.255.255.0", "The eDMX IP address is a local address.", false},
        {"192.168.1.255", "255.255.255.0", "The eDMX IP address is a broadcast address.", false},
        {"192.168.1.7", "255.0.255.0", "The eDMX subnet mask is invalid.", true, false},
        {"192.168.1.7", "255.255.255.255", "The eDMX subnet mask is invalid.", true},
        {"0.0.0.0", "255.255.255.0", "The eDMX IP address is invalid.", false},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.address);
        model->setValue(ConfigureOutputsPropertyModel::AlternateIpAddress,
                        QVariant::fromValue(QHostAddress(QLatin1String(c.address))));
        model->setValue(ConfigureOutputsPropertyModel::AlternateSubnetMask,
                        QVariant::fromValue(QHostAddress(QLatin1String(c.mask))));
        QCoreApplication::processEvents();
        // A new answer in each round, so a title or text left from the round before cannot satisfy
        // the checks.
        OverlayAnswer message;
        message.arm(wizard, QStringLiteral("Ok"));
        press("finishButton");
        EXPECT_EQ(message.title, QStringLiteral("The settings are not valid."));
        EXPECT_EQ(message.text, QLatin1String(c.message));
        EXPECT_EQ(wizard->currentPageId(), Helper::OutputProperties);
        // Runs what is still pending after the message has closed, so the focus is read once it
        // has settled.
        QCoreApplication::processEvents();
        QWidget *field = widget->ipConfiguration()->findChild<QWidget *>(
            c.onMask ? QStringLiteral("subnetMaskEdit") : QStringLiteral("ipAddressEdit"));
        ASSERT_NE(field, nullptr);
        // This can be null when nothing has the focus, which is why the pointer is tested before
        // it is used.
        QWidget *focused = QApplication::focusWidget();
        if (c.focusable) {
            EXPECT_TRUE(focused && (focused == field || field->isAncestorOf(focused)));
        }
    }
    model->setValue(ConfigureOutputsPropertyModel::AlternateIpAddress,
                    QVariant::fromValue(QHostAddress(QStringLiteral("10.20.0.5"))));
    model->setValue(ConfigureOutputsPropertyModel::AlternateSubnetMask,
                    QVariant::fromValue(QHostAddress(QStringLiteral("255.255.0.0"))));
    QCoreApplication::processEvents();
    shoot("outputs_wizard_artnet_settings.png");
    press("finishButton");
    ASSERT_EQ(wizard->currentPageId(), Helper::ArtNetUniverses);
    // The failed attempts to commit left no steps either: the count rises by one in total, from
    // the value read before the first edit.
    EXPECT_EQ(wizard->undoManager()->stack()->count(), stepsInside + 1) << "the page's edits as one step";
    EXPECT_EQ(wizard->undoManager()->stack()->undoText(),
              QStringLiteral("Configure advanced output settings"));

    // A change cancelled on the page goes back with it, after the question.
    trigger(listPage(Helper::ArtNetUniverses)->settingsAction());
    widget->artSyncSwitch()->click();
    QCoreApplication::processEvents();
    // The value after the click. Once the change is discarded, the model must hold the opposite
    // again.
    const bool artSync = model->value(ConfigureOutputsPropertyModel::ArtSyncEnabled).toBool();
    OverlayAnswer discard;
    discard.arm(wizard, QStringLiteral("Cancel"));
    press("cancelButton");
    EXPECT_EQ(discard.title, QStringLiteral("Discard all changes made?"));
    EXPECT_EQ(wizard->currentPageId(), Helper::OutputProperties);
    discard.arm(wizard, QStringLiteral("Discard"));
    press("cancelButton");
    ASSERT_EQ(wizard->currentPageId(), Helper::ArtNetUniverses);
    EXPECT_NE(model->value(ConfigureOutputsPropertyModel::ArtSyncEnabled).toBool(), artSync);
    EXPECT_EQ(wizard->undoManager()->stack()->count(), stepsInside + 1);
    // The rate committed on the earlier visit is still there: discarding a visit takes back that
    // visit's edits and not the earlier step.
    EXPECT_EQ(int(model->value(ConfigureOutputsPropertyModel::RefreshRate).value<DmxRefreshRate>()), 2);
}

TEST_F(OutputsWizard, DiscoveryOverEveryAdapterAddsOnlyTheTickedSupplies)
{
    NETTEST_IN_NAMESPACE();
    // The fake supplies answer on one adapter; their addresses FIRST and SECOND are what the
    // discovery is expected to find.
    FakeKinet::FakeSupplies fake;
    ASSERT_TRUE(fake.start());
    // A second adapter, on a link to a namespace where nothing answers.
    QProcess silent;
    // unshare starts sleep in place of itself, so the process id stays the same and serves below
    // to name the namespace. The namespace lasts as long as the process, and 300 seconds outlast
    // the waits of this test.
    silent.start(QStringLiteral("unshare"),
                 {QStringLiteral("-n"), QStringLiteral("sleep"), QStringLiteral("300")});
    // A started process has not necessarily entered its new namespace yet, so the wait below
    // compares the links before the adapter is made.
    ASSERT_TRUE(silent.waitForStarted(5000));
    const QString pid = QString::number(silent.processId());
    // The link's own text ("net:[inode]"): a resolved path names the process
    // and never equals ours, so the link would be made before the namespace.
    const auto netNamespace = [](const std::string &process) {
        // With an error_code the call does not throw when the link cannot be read; the result is
        // an empty path, which the wait treats as not ready.
        std::error_code error;
        return std::filesystem::read_symlink("/proc/" + process + "/ns/net", error).string();
    };
    const std::string ownNamespace = netNamespace("self");
    ASSERT_FALSE(ownNamespace.empty());
    ASSERT_TRUE(NetTest::waitUntil(
        [&] {
            const std::string theirs = netNamespace(pid.toStdString());
            return !theirs.empty() && theirs != ownNamespace;
        },
        10000));
    // Makes a pair of linked adapters, d0 here and d1 in the silent namespace. Both ends must be
    // up, because a veth end has no carrier while its peer is down.
    ASSERT_EQ(NetNamespace::run("ip link add d0 type veth peer name d1 netns " + pid.toStdString() +
                                " && ip addr add 10.40.0.1/24 dev d0 && ip link set d0 up && "
                                "nsenter -t " +
                                pid.toStdString() + " -n ip link set d1 up"),
              "");
    // Ends the process on every way out of the test, including a failed ASSERT, which returns
    // early. It is declared after silent and so destroyed before it, which keeps the reference
    // valid.
    struct Ending
    {
        QProcess &process;
        ~Ending()
        {
            process.kill();
            process.waitForFinished(2000);
        }
    } ending{silent};
    ASSERT_TRUE(NetTest::waitUntil(
        [] {
            const int32_t d0 = FakeKinet::adapterNamed("d0");
            return d0 >= 0 && Tarnix::interfaceIsUp(d0);
        },
        10000));
    // The loop below and the expected texts rely on exactly two adapters; a third would add a
    // subtitle and fail the comparison further down.
    ASSERT_EQ(Tarnix::interfaceCount(), 2);
    std::set<QString> adapters;
    for (int32_t i = 0; i < 2; ++i) {
        std::string name;
        ASSERT_TRUE(Tarnix::interfaceDisplayName(i, name));
        adapters.insert(QStringLiteral("Discovering on interface: ") + QString::fromStdString(name));
    }

    // The project already holds a supply at the first one's address.
    VastelOperations::KinetPowerSupplyDescription existing;
    existing.type.name = QStringLiteral("Existing");
    existing.type.portCount = 1;
    existing.address = FakeKinet::FIRST;
    ASSERT_TRUE(push(std::make_unique<CreateKinetPowerSuppliesCommand>(
        engine(), std::multiset<VastelOperations::KinetPowerSupplyDescription>{existing})));

    open();
    chooseProtocol(UniverseKey::Kinet);
    auto *kinet = static_cast<KinetOutputsPage *>(wizard->currentPage());
    trigger(kinet->objectView()->action(ObjectViewWidget::AddAction));
    // The page is fetched and the timer started before the card is chosen, because that choice
    // starts the discovery and may return only when it has ended.
    auto *discover = static_cast<DiscoverKinetOutputsPage *>(wizard->page(Helper::DiscoverKinet));
    // What the progress page says while it runs, until it hands over.
    std::set<QString> details;
    int maximum = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The subtitle is sampled every 5 ms and an empty one is skipped, so the set holds the
        // texts that were shown and no blank from before the start.
        if (!discover->header()->subtitle().isEmpty())
            details.insert(discover->header()->subtitle());
        maximum = std::max(maximum, discover->progressBar()->maximum());
    });
    watch.start();
    choose(Helper::CreateKinet, QVariant::fromValue(CreateKinetOutputsPage::FromNetwork));
    ASSERT_TRUE(
        NetTest::waitUntil([&] { return wizard->currentPageId() == Helper::AddDiscoveredKinet; }, 60000))
        << "the discovery ends and hands over to the list";
    watch.stop();
    EXPECT_EQ(maximum, 200);
    // Compared as whole sets: an adapter that was left out fails, and so does any other text shown
    // on the way.
    EXPECT_EQ(details, adapters) << "each adapter named in turn";

    AddDiscoveredKinetOutputsPage *found = wizard->addDiscoveredPage();
    // The title counts what was found on the network, including the supply whose address the
    // project already has.
    EXPECT_EQ(found->titleLabel()->text(), QStringLiteral("2 power supplies discovered."));
    EXPECT_TRUE(found->refreshAction()->isEnabled());
    EXPECT_FALSE(button("finishButton")->isEnabled()) << "nothing ticked yet";
    QAbstractItemModel *list = found->listModel();
    int usable = -1;
    // The supplies may come in either order, so each row is recognised by its address.
    for (int row = 0; row < list->rowCount(); ++row) {
        const quint32 address = list->index(row, 0).data(DiscoveredKinetPowerSupplies::AddressRole).toUInt();
        const Qt::ItemFlags flags = list->flags(list->index(row, 0));
        if (address == FakeKinet::FIRST) {
            EXPECT_EQ(flags, Qt::NoItemFlags) << "its address is in the project";
        } else {
            EXPECT_EQ(address, FakeKinet::SECOND);
            EXPECT_TRUE(flags & Qt::ItemIsSelectable);
            EXPECT_EQ(
                list->index(row, 0).data(DiscoveredPowerSupplyRoleToColumnMapper::AddressTextRole).toString(),
                QStringLiteral("10.39.0.3"));
            usable = row;
        }
    }
    ASSERT_GE(usable, 0);
    shoot("outputs_wizard_kinet_discovered.png");
    found->listView()->selectAll();
    QCoreApplication::processEvents();
    // Select-all passes over the row without flags, so one of the two rows is selected and Add can
    // only take the new supply.
    EXPECT_EQ(found->listView()->selectionModel()->selectedIndexes().size(), 1)
        << "the disabled card stays out";
    EXPECT_EQ(button("finishButton")->text(), QStringLiteral("Add"));
    press("finishButton");
    ASSERT_EQ(wizard->currentPageId(), Helper::KinetOutputs);
    std::set<quint32> addresses;
    for (auto it = Archive::objects<KinetPowerSupply>(db); it.next();)
        addresses.insert(it.current()->address);
    EXPECT_EQ(addresses, (std::set<quint32>{FakeKinet::FIRST, FakeKinet::SECOND}));
    EXPECT_EQ(wizard->undoManager()->stack()->undoText(), QStringLiteral("Add KiNET power supply"));

    // The table still holds the last discovery: "From network" shows it at
    // once. Refresh runs it again, Refresh disabled meanwhile, and Back stops
    // it without handing over.
    trigger(kinet->objectView()->action(ObjectViewWidget::AddAction));
    choose(Helper::CreateKinet, QVariant::fromValue(CreateKinetOutputsPage::FromNetwork));
    ASSERT_EQ(wizard->currentPageId(), Helper::AddDiscoveredKinet);
    // Connected only now, after the first discovery has handed over, so the flag can be set by the
    // second run alone.
    bool completed = false;
    QObject::connect(discover, &AbstractHelperProgressPage::complete, [&] { completed = true; });
    DiscoveredKinetPowerSupplies *table = engine()->discoveredKinetPowerSupplies();
    // The page waits in a loop of its own: Back is pressed from inside it.
    bool pressedBack = false;
    bool refreshDisabled = false;
    QTimer backWhileRunning;
    backWhileRunning.setInterval(10);
    QObject::connect(&backWhileRunning, &QTimer::timeout, [&] {
        // Back must come once, while the progress page is in front and the discovery is running.
        // Pressed at another time it would leave a different page and show nothing about stopping.
        if (pressedBack || wizard->currentPageId() != Helper::DiscoverKinet || !table->isRunning())
            return;
        // Set before the click, since the click can run events and let the timer come in again.
        pressedBack = true;
        refreshDisabled = !found->refreshAction()->isEnabled();
        button("backButton")->click();
    });
    backWhileRunning.start();
    trigger(found->refreshAction());
    // Waits for the table to stop as well, as pressing Back and the end of the discovery need not
    // fall together.
    ASSERT_TRUE(NetTest::waitUntil([&] { return pressedBack && !table->isRunning(); }, 30000))
        << "Back stops the discovery";
    backWhileRunning.stop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(refreshDisabled) << "while the discovery runs";
    EXPECT_NE(wizard->currentPageId(), Helper::DiscoverKinet);
    EXPECT_FALSE(completed) << "a stopped discovery hands nothing over";

    // The fake's link saw one discovery request, from its own adapter's turn.
    int requests = 0;
    for (const QJsonObject &p : fake.finish())
        requests += p.value(QStringLiteral("type")).toInt() == 0x0001 ? 1 : 0;
    // A lower bound, because the second run was stopped part way and may or may not have sent its
    // request on this link.
    EXPECT_GE(requests, 1);
}

TEST_F(OutputsWizard, MirroringAsksBeforeItUnpatchesDmx2)
{
    // Numbers count from 0, so DMX number 1 is the universe the user knows as DMX 2. It has to
    // exist for mirroring to have something to replace.
    ASSERT_NE(UsageTracker::universeForKey(0, UniverseKey{UniverseKey::Dmx, 1}, db), Archive::INVALID_OBJECT);
    open();
    chooseProtocol(UniverseKey::Dmx);
    trigger(listPage(Helper::DmxUniverses)->settingsAction());
    ConfigureOutputsPropertyWidget *widget = wizard->propertiesPage()->propertyWidget();
    ConfigureOutputsPropertyModel *model = engine()->configureOutputsPropertyModel();
    const auto mirrored = [&] { return model->value(ConfigureOutputsPropertyModel::DmxMirrored).toBool(); };

    // Nothing patched on DMX 2: no question. Should one come all the same,
    // the watch answers it, and goes with its host.
    OverlayAnswer question;
    {
        // The watch gets a host of its own so that deleting the host ends it; left on the wizard
        // it could still answer the questions armed later.
        auto *watchHost = new QWidget(wizard);
        OverlayAnswer unexpected;
        unexpected.arm(watchHost, QString());
        widget->mirrorSwitch()->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(mirrored());
        EXPECT_TRUE(unexpected.title.isEmpty()) << unexpected.title.toStdString();
        // Mirroring is switched off again so that DMX 2 exists when the wash is patched further
        // down.
        widget->mirrorSwitch()->click();
        QCoreApplication::processEvents();
        EXPECT_FALSE(mirrored());
        delete watchHost;
    }
    // The first press commits the settings page and returns to the list; the second finishes the
    // wizard.
    press("finishButton");
    press("finishButton");
    ASSERT_FALSE(wizard->isVisible());
    // The closed wizard is deleted so that open() starts with a new one. Its widgets go with it,
    // so the pointer to the settings widget must be fetched again; the property model belongs to
    // the engine and stays valid.
    delete wizard.data();

    // A wash on DMX 2, made again when mirroring ended: refusing keeps it,
    // agreeing takes it.
    const Archive::ObjectId second = UsageTracker::universeForKey(0, UniverseKey{UniverseKey::Dmx, 1}, db);
    // The universe is looked up again, because the one made when mirroring ended need not have the
    // id of the one before.
    ASSERT_NE(second, Archive::INVALID_OBJECT);
    const FixtureModel wash = ShellTest::fourChannelWash(FixtureModelKey(42, 311, 1));
    // The patch command names the model by its key, so the model must be in the project first.
    ShellTest::addProjectFixtureModel(wash, db);
    ASSERT_TRUE(push(std::make_unique<CreateAndPatchFixturesCommand>(
        wash.spec.key, 1, quint32(second), 0, PatchRecordContainer(), engine(), nullptr)));
    // Without a patch on DMX 2 no question would come, and the checks below would test nothing.
    ASSERT_TRUE(LumekAppEngine::patchCache()->records().hasPatchesOnUniverse(second));
    open();
    chooseProtocol(UniverseKey::Dmx);
    trigger(listPage(Helper::DmxUniverses)->settingsAction());
    widget = wizard->propertiesPage()->propertyWidget();
    question.arm(wizard, QStringLiteral("Cancel"));
    widget->mirrorSwitch()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(question.title, QStringLiteral("Mirroring DMX 1 on DMX 2 will remove the patch from DMX 2"));
    EXPECT_EQ(question.text, QStringLiteral("Are you sure?"));
    EXPECT_FALSE(mirrored());
    // Refusing has to reset the switch as well as the model, or the page would show a mirroring
    // that is not in force.
    EXPECT_FALSE(widget->mirrorSwitch()->isChecked());
    EXPECT_TRUE(LumekAppEngine::patchCache()->records().hasPatchesOnUniverse(second));
    question.arm(wizard, QStringLiteral("Unpatch DMX 2"));
    widget->mirrorSwitch()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(mirrored());
    EXPECT_FALSE(LumekAppEngine::patchCache()->records().hasPatchesOnUniverse(second));
    press("finishButton");
    EXPECT_EQ(wizard->currentPageId(), Helper::DmxUniverses);
}
