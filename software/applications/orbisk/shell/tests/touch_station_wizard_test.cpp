// The touch station wizard over a real project with the program's undo
// manager: its steps in order, the detail pages returning to their step,
// the settings step, one undo step at Finish and nothing left on Cancel.
#include "station_theme_support.h"
#include "touch_station_project.h"
#include "wizard_run.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/simulation/station_project_data.h"
#include "orbisk/helpers/touch_station/configure_touch_station_helper.h"
#include "orbisk/helpers/touch_station/page_model_coordinator.h"
#include "orbisk/helpers/touch_station/project_page_templates_model.h"
#include "orbisk/helpers/touch_station/preview_station_widget.h"
#include "orbisk/helpers/touch_station/project_pages_pages.h"
#include "orbisk/helpers/touch_station/select_theme_page.h"
#include "orbisk/helpers/touch_station/skin_pages.h"
#include "orbisk/helpers/touch_station/station_settings_page.h"
#include "orbisk/helpers/touch_station/theme_model_coordinator.h"
#include "orbisk/helpers/touch_station/welcome_options_page.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/helpers/wizard_registry.h"
#include "orbisk/models/theme_library_model.h"
#include "orbisk/property_models/touch_station_property_model.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/password_widget.h"
#include "orbisk/widgets/switch_control.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lumek_style/lumek_style.h"

#include "lx_engine/appengine/station_library.h"
#include "lx_gui/operations/capacity_warning.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/space.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/selection/selection_manager.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"
#include "tarnix_core/util/edit_hooks.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

using Page = ConfigureTouchStationHelper::Page;
using ShellTest::TwoSkinTheme;

// A building with two rooms; two class-0 stations in the building and one
// station of another class in a room; a tag set of two tags.
class TouchStationWizard : public TouchStationProject
{
protected:
    // The base SetUp goes first, because the commit below works on the project it prepares. The
    // archive ids come out of that commit, so a test can use `building`, `first` and the others
    // only after SetUp has ended.
    void SetUp() override
    {
        TouchStationProject::SetUp();
        // Read before show() changes it. TearDown gives the value back to setVisible, so a window
        // that was hidden before the test is hidden again after it.
        wasShown = engine()->gui()->isVisible();
        engine()->gui()->resize(1280, 800);
        engine()->gui()->show();
        // The order inside the commit matters: a space has to be added before its id can serve as
        // parent or location. `building` comes before the two rooms, and `lounge` before the class
        // 3 station placed in it. `hall` gets no station, so tests can give it pages or place a
        // new station there.
        commit([&] {
            building = addSpace(0, 40, QStringLiteral("Building"));
            lounge = addSpace(building, 2, QStringLiteral("Lounge"));
            hall = addSpace(building, 3, QStringLiteral("Hall"));
            first = addStation(building, 0);
            second = addStation(building, 0);
            other = addStation(lounge, 3);
            addMoods();
        });
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The wizard goes before the project: a rollback on reject still needs the open database,
        // which the base TearDown may no longer offer.
        closeWizard();
        engine()->gui()->setVisible(wasShown);
        TouchStationProject::TearDown();
    }
    // Cancelled first when still open, so its scope rolls back as it closes.
    void closeWizard()
    {
        // After Finish or Cancel the wizard is hidden but still exists, so it is only deleted. The
        // QPointer turns null on deletion, which makes a second call harmless: a test may close
        // the wizard itself and TearDown calls this again.
        if (wizard && wizard->isVisible())
            wizard->reject();
        delete wizard.data();
    }
    // Opened as exec opens it, without its modal loop.
    void open(const bitvector &stations)
    {
        // release() takes the wizard out of its smart pointer, and the QPointer member only
        // watches it. From here closeWizard() is what deletes it, so call that before opening a
        // second wizard in the same test.
        wizard = ConfigureTouchStationHelper::create(stations, engine()).release();
        // The undo scope is opened before start(), so that changes made from the first step on
        // belong to it and a reject can roll them back.
        wizard->undoManager()->open();
        // A failed ASSERT leaves only this helper, not the test that called it. The test then goes
        // on with a wizard that was never shown, and its next checks fail as well.
        ASSERT_TRUE(wizard->start());
        wizard->show();
        QCoreApplication::processEvents();
    }
    HelperPageId current() const { return wizard->currentPageId(); }
    // Gives back whether the frame button could be pressed, as found before the events ran.
    // Pending events are then delivered, so current() and the visibility of widgets can be read
    // right after the call.
    bool press(const char *button)
    {
        const bool pressed = ShellTest::pressFrameButton(wizard, button);
        QCoreApplication::processEvents();
        return pressed;
    }
    // A button that isn't found counts as not shown. isVisible() also depends on the parents, so
    // once the wizard is closed the answer is false for its buttons too.
    bool shown(const char *button) const
    {
        QPushButton *found = ShellTest::frameButton(wizard, button);
        return found && found->isVisible();
    }
    // Searches by page id, since a checkpoint's place in the list is not its page number. A page
    // without a checkpoint, such as Welcome, gives -1.
    int checkpointState(HelperPageId id) const
    {
        for (const HelperCheckpoint &checkpoint : wizard->checkpoints())
            if (checkpoint.id == id)
                return checkpoint.state;
        return -1;
    }
    // Tests compare this with a count taken earlier and never with a fixed number, so steps
    // already on the stack don't matter.
    int steps() const { return stack()->count(); }
    // The engine's theme model, filled again from its library.
    void showThemes()
    {
        // Call this after making a TwoSkinTheme, as the tests do. The model is emptied and filled
        // from the library, so a theme added since the last filling can be found with
        // indexForTheme().
        engine()->themeLibraryModel()->clear();
        engine()->themeLibraryModel()->populate(*engine()->themeLibrary());
    }
    // Grabs the main window rather than the wizard alone, after pending events have settled the
    // layout. A picture that can't be saved fails the test but doesn't stop it.
    void shoot(const char *name)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(engine()->gui()->grab().save(ShellTest::shotPath(name))) << name;
    }
    // Counts by walking the archive. next() runs before the first increment, so an array without
    // objects gives 0.
    template <class T> size_t count()
    {
        size_t n = 0;
        for (auto objects = Archive::objects<T>(db); objects.next();)
            ++n;
        return n;
    }

    bool wasShown = false;
    QPointer<ConfigureTouchStationHelper> wizard;
    // Archive ids, not the user numbers given in SetUp: the lounge has user number 2, while
    // `lounge` holds whatever id the archive assigned.
    Archive::ObjectId building = 0, lounge = 0, hall = 0, first = 0, second = 0, other = 0;
};

// What the wizard writes to a station, for comparing before and after.
struct StationConfiguration
{
    // The values are copied out of the station, so a snapshot keeps the old state while the stored
    // object is edited, undone or loaded again.
    QList<PageSet> pageSets;
    std::map<quint8, QString> pageNames;
    QPair<QUuid, quint32> theme;
    quint8 defaultSkin;
    std::map<quint32, quint8> taggedSkins;
    bool wake;
    bool required;
    QString code;

    explicit StationConfiguration(const TouchStation &s)
        : pageSets(s.pageSets), pageNames(s.pageNames()), theme(s.theme), defaultSkin(s.defaultSkin),
          taggedSkins(s.taggedSkins), wake(s.wakeOnProximity), required(s.accessCodeRequired), code(s.accessCodeText())
    {
    }
    // Compares field by field. A field added to this struct must be added here and in the
    // constructor too, or a difference in it would go unnoticed by the undo and reload checks.
    bool operator==(const StationConfiguration &o) const
    {
        return pageSets == o.pageSets && pageNames == o.pageNames && theme == o.theme && defaultSkin == o.defaultSkin &&
               taggedSkins == o.taggedSkins && wake == o.wake && required == o.required && code == o.code;
    }
};

} // namespace

TEST_F(TouchStationWizard, PagesTextsAndTheStepsOfExistingStations)
{
    open(ids({first, second}));
    EXPECT_EQ(wizard->headerLabel()->text(), "Configure Touch Station");
    // Existing stations open on Pages; Theme is a step back, Skin passed over.
    EXPECT_EQ(current(), Page::SpacePagesPage);
    EXPECT_EQ(checkpointState(Page::ThemePage), HelperCheckpoint::Passed);
    EXPECT_EQ(checkpointState(Page::SkinPage), HelperCheckpoint::Passed);
    EXPECT_EQ(checkpointState(Page::SettingsPage), HelperCheckpoint::Ahead);
    EXPECT_EQ(wizard->backTarget(), wizard->themePage());

    const struct
    {
        HelperPageId id;
        const char *title;
        const char *description;
    } checkpoints[] = {
        {Page::ThemePage, "Theme", "Select page layout"},
        {Page::SkinPage, "Skin", "Select appearance"},
        {Page::SpacePagesPage, "Pages", "Enable space pages and controls"},
        {Page::ProjectPagesPage, "Project", "Enable additional pages"},
        {Page::SettingsPage, "Settings", "Enable security and select default page"},
    };
    // The size must match before the loop, because the loop indexes the wizard's list with
    // positions taken from the table.
    ASSERT_EQ(wizard->checkpoints().size(), std::size(checkpoints));
    for (size_t i = 0; i < std::size(checkpoints); ++i) {
        EXPECT_EQ(wizard->checkpoints()[i].id, checkpoints[i].id);
        EXPECT_EQ(wizard->checkpoints()[i].title, checkpoints[i].title);
        EXPECT_EQ(wizard->checkpoints()[i].description, checkpoints[i].description);
    }
    // The Welcome page is not among the five checkpoints, so asking for its title gives an empty
    // text.
    EXPECT_TRUE(wizard->checkpointTitle(Page::WelcomePage).isEmpty());

    // Each page's buttons and whether it locks the checkpoint strip.
    const struct
    {
        // The rows use bare page numbers, so renumbering `Page` means changing this table. Mask
        // and lock are checked apart because one doesn't imply the other: mask 13 belongs to page
        // 6, which leaves the strip free, and to pages 8 and 9, which lock it.
        HelperPageId id;
        HelperNavigationMask mask;
        bool detail;
    } pages[] = {{0, 10, false}, {1, 11, false}, {2, 11, false}, {3, 11, false}, {4, 12, true},
                 {5, 12, true},  {6, 13, false}, {7, 9, true},   {8, 13, true},  {9, 13, true}};
    for (const auto &page : pages) {
        SCOPED_TRACE(page.id);
        // A history of one entry jumps straight to the page without walking the steps before it.
        // The ASSERT that follows makes sure the mask and flags read next belong to that page and
        // not to the one shown before.
        wizard->setPageHistory({page.id});
        QCoreApplication::processEvents();
        ASSERT_EQ(current(), page.id);
        EXPECT_EQ(wizard->currentPage()->buttonMask(), page.mask);
        EXPECT_EQ(bool(wizard->currentPage()->flags() & HelperPage::CheckpointsLocked), page.detail);
    }
}

// Walks one wizard over two stations through all five steps, then follows the result through the
// stored stations, the runtime record, undo, redo and a saved file. Later checks depend on earlier
// choices: skin 2, the hall's two pages and the code typed near the end all come back after
// Finish.
TEST_F(TouchStationWizard, ThroughEveryStepToFinishAsOneUndoStep)
{
    TwoSkinTheme theme(engine(), 5);
    showThemes();
    const StationConfiguration before[] = {StationConfiguration(*stored(first)), StationConfiguration(*stored(second))};
    const int stepsBefore = steps();
    open(ids({first, second}));

    // Back from Pages goes to Theme.
    ASSERT_TRUE(press("backButton"));
    ASSERT_EQ(current(), Page::ThemePage);
    // The carousel position is looked up by the theme's id, so the test doesn't depend on how many
    // other themes the library lists or in which order.
    wizard->themePage()->carousel()->setCurrentIndex(engine()->themeLibraryModel()->indexForTheme(TwoSkinTheme::uuid()));
    shoot("touch_station_wizard_theme.png");
    ASSERT_TRUE(press("nextButton"));
    ASSERT_EQ(current(), Page::SkinPage);
    EXPECT_EQ(wizard->themeCoordinator()->themeId(), TwoSkinTheme::uuid());
    // The choice is made on the page, and the coordinator is asked for it only after Next has
    // moved on. The theme is checked the same way one step earlier.
    wizard->skinPage()->skins()->setCurrentSkin(2);
    ASSERT_TRUE(press("nextButton"));
    ASSERT_EQ(current(), Page::SpacePagesPage);
    EXPECT_EQ(wizard->themeCoordinator()->defaultSkin(), 2);

    PageModelCoordinator *pages = wizard->pageCoordinator();
    // Only the hall gets pages, two kinds of them. That is why the default page list further down
    // has a single space entry and the kind box has two rows.
    pages->setSpacePageEnabled(hall, Touch::IntensityMaster, true);
    pages->setSpacePageEnabled(hall, Touch::ColourOverride, true);
    ASSERT_TRUE(press("nextButton"));
    ASSERT_EQ(current(), Page::ProjectPagesPage);
    EXPECT_FALSE(shown("finishButton")) << "class 0 stations go on to Settings";
    ProjectPageTemplatesModel *templates = pages->templatesModel();
    // Schedule is checked before Tags, yet the stored list below has Tags first: the order of the
    // project pages doesn't follow the order in which they were enabled.
    templates->setData(templates->indexOfType(Touch::Schedule), Qt::Checked, Qt::CheckStateRole);
    templates->setData(templates->indexOfType(Touch::Tags), Qt::Checked, Qt::CheckStateRole);
    // Without a role this edits the row's text and not its check state. "Moods" thereby becomes
    // the name of the Tags page and turns up again in the default page list, in pageNames() and in
    // the runtime record.
    templates->setData(templates->indexOfType(Touch::Tags), QStringLiteral("Moods"));

    // The rename page: Cancel discards and returns; Finish keeps and returns.
    wizard->projectPagesPage()->renameButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(current(), Page::RenamePagesPage);
    ASSERT_TRUE(press("cancelButton"));
    EXPECT_EQ(current(), Page::ProjectPagesPage);
    EXPECT_TRUE(wizard->isVisible());
    ASSERT_TRUE(press("nextButton"));
    ASSERT_EQ(current(), Page::SettingsPage);
    // Stored in the order 200, 201, 202, 203 when the step moved on.
    const PageSet::PageList projectPages = pages->pageSets().first().projectPages;
    // The size is asserted before at(0) and at(1) are read. The list copied here is compared again
    // with what both stations hold after Finish.
    ASSERT_EQ(projectPages.size(), 2);
    EXPECT_EQ(projectPages.at(0).type, Touch::Tags);
    EXPECT_EQ(projectPages.at(1).type, Touch::Schedule);

    // The default page list: theme's, the project pages, then the hall.
    StationSettingsPage *settings = wizard->settingsPage();
    QComboBox *box = settings->defaultPage()->pageBox();
    QStringList entries;
    for (int row = 0; row < box->count(); ++row)
        entries << box->itemText(row);
    EXPECT_EQ(entries, (QStringList{"Theme's default page", "Moods", "Schedule", "Hall"}));
    // Row 3 is "Hall" in the list just checked. setCurrentIndex() alone doesn't emit activated(),
    // which Qt sends only for a user's choice, so the test emits it to stand in for the click. The
    // kind box is handled alike.
    box->setCurrentIndex(3);
    emit box->activated(3);
    EXPECT_EQ(pages->pageSets().first().defaultPage.spaceId, hall);
    EXPECT_EQ(pages->pageSets().first().defaultPage.pageType, Touch::IntensityMaster) << "the space's first kind";
    QComboBox *kinds = settings->defaultPage()->kindBox();
    ASSERT_FALSE(kinds->isHidden());
    ASSERT_EQ(kinds->count(), 2);
    EXPECT_EQ(kinds->itemText(1), "Colour Override");
    kinds->setCurrentIndex(1);
    emit kinds->activated(1);
    EXPECT_EQ(pages->pageSets().first().defaultPage.pageType, Touch::ColourOverride);

    // An unlock code: too short keeps Finish disabled, with the error shown.
    StationSettingsWidget *security = settings->settings();
    security->requiredSwitch()->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(security->accessCodeContainer()->isHidden());
    QLineEdit *code = security->accessCodeField()->lineEdit();
    // The window's focus child, whether or not the window is active.
    EXPECT_EQ(code->window()->focusWidget(), code);
    code->clear();
    // Typed key by key, because setText() would go past the checks made on typing. The "a" is
    // dropped, leaving "12", and two characters are below the minimum of 4, so the error appears
    // and Finish is disabled.
    QTest::keyClicks(code, "12a");
    EXPECT_EQ(code->text(), "12") << "digits only";
    EXPECT_FALSE(security->errorLabel()->isHidden());
    EXPECT_EQ(security->errorLabel()->text(), "Access code must be between 4 and 8 characters.");
    // Compared with the installed palette and not with a fixed colour, so the check holds when the
    // style changes its negative colour.
    EXPECT_EQ(security->errorLabel()->palette().color(QPalette::WindowText),
              LumekStyle::installedPalette().colour(LumekStyle::Negative));
    EXPECT_FALSE(ShellTest::frameButton(wizard, "finishButton")->isEnabled());
    shoot("touch_station_wizard_settings_error.png");
    // Added to the "12" already there this would make nine digits. The 9 is refused and the eight
    // that remain are exactly the upper limit, so the error goes and Finish is enabled.
    QTest::keyClicks(code, "3456789");
    EXPECT_EQ(code->text(), "12345678") << "no ninth digit";
    EXPECT_TRUE(security->errorLabel()->isHidden());
    EXPECT_TRUE(ShellTest::frameButton(wizard, "finishButton")->isEnabled());
    shoot("touch_station_wizard_settings.png");

    ASSERT_TRUE(press("finishButton"));
    EXPECT_FALSE(wizard->isVisible());
    ASSERT_EQ(steps(), stepsBefore + 1) << "one undo step";
    // Steps count from 0, so the old count is the index of the step just added: with 3 steps
    // before, the new one is number 3. Its text is empty.
    EXPECT_EQ(stack()->text(stepsBefore), QString());
    // Both stations must hold the full result, since one run of the wizard configures them all.
    for (Archive::ObjectId id : {first, second}) {
        const auto s = stored(id);
        EXPECT_EQ(s->theme.first, TwoSkinTheme::uuid());
        EXPECT_EQ(s->defaultSkin, 2);
        EXPECT_TRUE(s->accessCodeRequired);
        EXPECT_EQ(s->accessCodeText(), "12345678");
        ASSERT_EQ(s->pageSets.size(), 1);
        EXPECT_EQ(s->pageSets.first().projectPages, projectPages);
        EXPECT_EQ(s->pageSets.first().defaultPage.pageType, Touch::ColourOverride);
        // at() throws when no name is stored under the Tags type, so a missing name can't pass as
        // an empty one.
        EXPECT_EQ(s->pageNames().at(Touch::Tags), "Moods");
    }
    // Taken before the undo below. It serves as the reference for the redo and, at the end, for
    // the reopened file.
    const StationConfiguration after(*stored(first));

    // What is stored reaches the station's runtime record.
    const std::unique_ptr<Touch::ProjectData> record = makeStationProjectData(quint32(first));
    // Later lines dereference the record, so the test must stop here when there is none. The check
    // for empty page settings guards front() in the same way.
    ASSERT_TRUE(record);
    EXPECT_EQ(record->themeUuid, TwoSkinTheme::uuid());
    EXPECT_EQ(record->defaultSkinId, 2);
    EXPECT_EQ(record->pageNames.at(quint8(Touch::Tags)), "Moods");
    ASSERT_FALSE(record->pageSettings.empty());
    EXPECT_EQ(record->pageSettings.front().projectPages.size(), 2u);

    // A single undo has to bring back both stations, with theme, skin, pages and code together. A
    // leftover in any compared field shows up against the snapshots from before the wizard.
    engine()->undoManager()->undo();
    EXPECT_TRUE(StationConfiguration(*stored(first)) == before[0]);
    EXPECT_TRUE(StationConfiguration(*stored(second)) == before[1]);
    engine()->undoManager()->redo();
    EXPECT_TRUE(StationConfiguration(*stored(first)) == after);

    // Saved and opened again, the stations keep all of it.
    closeWizard();
    const QString path = QDir(ShellTest::root()).filePath(QStringLiteral("touch_station_wizard.kmproj"));
    AppTestSupport::ModalScript script;
    // The answer to the file dialog is prepared before saving starts, because saveProjectAsNew()
    // waits for the dialog. finished() then tells whether the script was used up.
    script.pick(path);
    app.saveProjectAsNew();
    ASSERT_TRUE(script.finished());
    ASSERT_EQ(app.projectPath(), path);
    // Marked as unmodified so that closing has no changes to ask about; the script has no answer
    // left to give.
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    QCoreApplication::processEvents();
    ASSERT_TRUE(app.openProjectFile(path));
    // stored() reads through `db`, which still names the database of the closed project. It must
    // be renewed before any station is read. The object ids are used unchanged, as the file keeps
    // them.
    db = Archive::currentDatabaseId();
    EXPECT_TRUE(StationConfiguration(*stored(first)) == after);
    EXPECT_TRUE(StationConfiguration(*stored(second)) == StationConfiguration(*stored(first)));
}

// One station of class 3 is enough to end the wizard a step early: the first round mixes it with a
// class 0 station, the second has it alone. The Project page then has button mask 13, where two
// class 0 stations give it 11.
TEST_F(TouchStationWizard, StationsOfAnotherClassEndOnTheProjectStep)
{
    for (const bitvector &set : {ids({first, other}), ids({other})}) {
        open(set);
        ASSERT_TRUE(press("nextButton"));
        ASSERT_EQ(current(), Page::ProjectPagesPage);
        EXPECT_EQ(wizard->currentPage()->buttonMask(), 13);
        EXPECT_TRUE(shown("finishButton"));
        EXPECT_FALSE(shown("nextButton"));
        wizard->pageCoordinator()->templatesModel()->setData(
            wizard->pageCoordinator()->templatesModel()->indexOfType(Touch::Spaces), Qt::Checked, Qt::CheckStateRole);
        ASSERT_TRUE(press("finishButton"));
        EXPECT_FALSE(wizard->isVisible());
        // `other` is in both sets, so the same check fits both rounds.
        const auto s = stored(other);
        ASSERT_EQ(s->pageSets.size(), 1);
        ASSERT_EQ(s->pageSets.first().projectPages.size(), 1);
        EXPECT_EQ(s->pageSets.first().projectPages.first().type, Touch::Spaces);
        closeWizard();
        // Undone after the wizard is gone, so the second round starts with the station as SetUp
        // left it and again finds exactly one project page.
        engine()->undoManager()->undo();
    }
}

// Visits the skin detail pages and checks where Finish and Cancel lead from each. On these pages
// Finish only accepts the choice and goes back to the Skin step; the choices stay in the
// coordinator and reach no station.
TEST_F(TouchStationWizard, DetailPagesReturnToTheirStep)
{
    TwoSkinTheme theme(engine(), 5);
    showThemes();
    commit([&] {
        for (Archive::ObjectId id : {first, second})
            Archive::editObject<TouchStation>(id, db)->theme = qMakePair(TwoSkinTheme::uuid(), quint32(5));
    });
    open(ids({first, second}));
    // The wizard opens on Pages with the Skin step passed over. Back leads to Theme, and Next from
    // there leads to Skin.
    ASSERT_TRUE(press("backButton"));
    ASSERT_TRUE(press("nextButton"));
    ASSERT_EQ(current(), Page::SkinPage);
    shoot("touch_station_wizard_skin_unlinked.png");

    // Linking leads to the tag-set choice, then to the default skin.
    wizard->skinPage()->linkButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(current(), Page::TagSetPage);
    shoot("touch_station_wizard_tag_sets.png");
    // Emitted by hand in place of a click on the tag set. The static_cast is valid only because
    // the line above has asserted which page is current; the other casts in this test rely on the
    // same kind of check.
    emit static_cast<SelectTagsetPage *>(wizard->currentPage())->tagSetPressed(tagSet);
    QCoreApplication::processEvents();
    ASSERT_EQ(current(), Page::DefaultSkinPage);
    EXPECT_TRUE(wizard->skinPage()->isLinked());
    static_cast<SetDefaultSkinPage *>(wizard->currentPage())->skins()->setCurrentSkin(2);
    ASSERT_TRUE(press("finishButton"));
    EXPECT_TRUE(wizard->isVisible()) << "Finish on a detail page keeps the wizard";
    EXPECT_EQ(current(), Page::SkinPage);
    EXPECT_EQ(wizard->themeCoordinator()->defaultSkin(), 2);

    // A tag's skin: the row shows it at once.
    TaggedSkinsModel *skins = wizard->themeCoordinator()->taggedSkinsModel();
    // A tag without a skin of its own shows the default one in brackets. The default was set to
    // skin 2 above, hence "Default (Night)"; once skin 1 is chosen for the tag, the row reads
    // "Day".
    EXPECT_EQ(skins->indexForTag(calm).data(TaggedSkinsModel::SkinNameRole).toString(), "Default (Night)");
    emit wizard->skinPage()->tagPressed(skins->indexForTag(calm));
    QCoreApplication::processEvents();
    ASSERT_EQ(current(), Page::SkinForTagPage);
    EXPECT_EQ(wizard->themeCoordinator()->currentTag(), calm);
    static_cast<SelectSkinForTagPage *>(wizard->currentPage())->skins()->setCurrentSkin(1);
    ASSERT_TRUE(press("finishButton"));
    EXPECT_EQ(current(), Page::SkinPage);
    EXPECT_EQ(skins->indexForTag(calm).data(TaggedSkinsModel::SkinNameRole).toString(), "Day");
    shoot("touch_station_wizard_skin_linked.png");

    // Cancel on the Welcome page returns to the Project step; Cancel on a
    // skin detail page closes the wizard with nothing written.
    wizard->setPageHistory({Page::ProjectPagesPage, Page::WelcomePage});
    QCoreApplication::processEvents();
    ASSERT_EQ(current(), Page::WelcomePage);
    ASSERT_TRUE(press("cancelButton"));
    EXPECT_EQ(current(), Page::ProjectPagesPage);
    wizard->setPageHistory({Page::DefaultSkinPage});
    QCoreApplication::processEvents();
    // Counted just before Cancel. Although a tag set, a default skin and a skin for Calm were
    // chosen above, no step is added and the first station's tagged skins stay empty.
    const int before = steps();
    ASSERT_TRUE(press("cancelButton"));
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(steps(), before);
    EXPECT_TRUE(stored(first)->taggedSkins.empty());
}

// Checks what the settings page shows for stored values, how it reacts when they no longer fit,
// and what it does for stations that disagree. The commit gives the first station a required code
// and the second none, which the last part needs.
TEST_F(TouchStationWizard, TheSettingsStepsCodeAndDefaultPage)
{
    commit([&] {
        auto station = Archive::editObject<TouchStation>(first, db);
        PageSet pages;
        pages.spacePages[quint32(lounge)] = {{quint8(Touch::SceneRecall), 0}};
        // The default points at the one page the lounge has, so it is valid until the wizard takes
        // that page away.
        pages.defaultPage.set(Touch::SceneRecall, quint32(lounge));
        station->pageSets = {pages};
        station->accessCodeRequired = true;
        // The code is text and not a number: the field must later show "0042" with its leading
        // zeros.
        station->setAccessCodeText(QStringLiteral("0042"));
        Archive::editObject<TouchStation>(second, db)->accessCodeRequired = false;
    });
    open(ids({first}));
    wizard->pageCoordinator()->setSpacePageEnabled(lounge, Touch::SceneRecall, false);
    wizard->setPageHistory({Page::SettingsPage});
    QCoreApplication::processEvents();
    StationSettingsPage *page = wizard->settingsPage();
    // The lounge lost its only page: the default falls back to the theme's.
    EXPECT_EQ(page->defaultPage()->pageBox()->currentText(), "Theme's default page");
    EXPECT_TRUE(page->defaultPage()->kindBox()->isHidden());
    EXPECT_TRUE(wizard->pageCoordinator()->pageSets().first().defaultPage.isNoPage());

    StationSettingsWidget *security = page->settings();
    EXPECT_TRUE(security->requiredSwitch()->isChecked());
    EXPECT_EQ(security->accessCodeField()->text(), "0042");
    // One character is below the minimum of 4, so the page becomes incomplete. The signal spy is
    // made only after this, so it counts the switch's signal alone.
    security->accessCodeField()->setText(QStringLiteral("1"));
    EXPECT_FALSE(page->isComplete());
    // Switched off, the code is hidden and no longer holds Finish back.
    QSignalSpy validity(page, &HelperPage::validityChanged);
    security->requiredSwitch()->click();
    EXPECT_EQ(validity.count(), 1);
    EXPECT_TRUE(security->accessCodeContainer()->isHidden());
    EXPECT_TRUE(page->isComplete());
    EXPECT_TRUE(ShellTest::frameButton(wizard, "finishButton")->isEnabled());
    // The wizard is still open, so this rejects it. The first station therefore keeps its stored
    // code requirement and still differs from the second when both are opened next.
    closeWizard();

    // Stations that differ: the switch as it was, the code hidden.
    open(ids({first, second}));
    wizard->setPageHistory({Page::SettingsPage});
    QCoreApplication::processEvents();
    EXPECT_TRUE(wizard->settingsPage()->settings()->accessCodeContainer()->isHidden());
    EXPECT_TRUE(wizard->settingsPage()->isComplete());
}

// The theme is written before the pages, and the page commit then fails on a missing image. The
// theme must stay in the wizard's open undo scope until Cancel takes it out again.
TEST_F(TouchStationWizard, AFailedPageCommitKeepsTheWizardOpenAndCancelUndoesAll)
{
    TwoSkinTheme theme(engine(), 5);
    showThemes();
    const StationConfiguration before(*stored(other));
    open(ids({other}));
    wizard->themeCoordinator()->setThemeId(TwoSkinTheme::uuid());
    // The Welcome image is gone by the time the wizard finishes.
    WelcomePageSettings welcome = wizard->pageCoordinator()->editedPageSet().welcome;
    welcome.zoneA = {Touch::Image, QStringLiteral("/nonexistent/welcome.png")};
    wizard->pageCoordinator()->setWelcomePageSettings(welcome);
    ASSERT_TRUE(press("nextButton"));
    ASSERT_EQ(current(), Page::ProjectPagesPage);
    std::vector<QString> reports;
    const auto previous = EditHooks::archiveError();
    // The handler refers to the local `reports`, so it must be gone before the test returns. No
    // ASSERT stands between here and the line that puts the old handler back, since a failing one
    // would skip that line. The result of the button press is left unchecked for now, too.
    EditHooks::archiveError() = [&](const QString &text, const Archive::archive_exception &) { reports.push_back(text); };
    const int stepsBefore = steps();
    press("finishButton");
    EditHooks::archiveError() = previous;
    EXPECT_EQ(reports, std::vector<QString>{"Error updating touch station pages"});
    EXPECT_TRUE(wizard->isVisible()) << "a failed commit is no Finish";
    EXPECT_EQ(stored(other)->theme.first, TwoSkinTheme::uuid()) << "the theme went in before the pages failed";
    ASSERT_TRUE(press("cancelButton"));
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(steps(), stepsBefore);
    // Compares the whole configuration, so the theme written before the failure has to be gone as
    // well as the pages.
    EXPECT_TRUE(StationConfiguration(*stored(other)) == before);
}

// The only test that opens the wizard by its registered name through the launcher, with the
// stations passed as a list of variants. The second function runs while the wizard is shown.
TEST_F(TouchStationWizard, EditInterfaceOpensItOnThePagesStep)
{
    bool ran = ShellTest::runWizardWhenShown<ConfigureTouchStationHelper>(
        engine()->gui(),
        [&] {
            WizardLauncher::exec(engine(), QStringLiteral("ConfigureTouchStationHelper"),
                                 {QVariant::fromValue(ids({first, second}))});
        },
        [&](ConfigureTouchStationHelper *shown) {
            EXPECT_EQ(shown->currentPageId(), Page::SpacePagesPage);
            EXPECT_EQ(shown->stations().count(), 2u);
            EXPECT_FALSE(shown->isNewStationMode());
            // exec() returns only when the wizard closes, so leaving this out would keep the test
            // waiting.
            shown->reject();
        });
    EXPECT_TRUE(ran);
}

// A station placed on the plan: the wizard makes it, selected; Cancel takes
// it away again and Finish then undo likewise.
TEST_F(TouchStationWizard, ANewStationIsMadeByTheWizardAndGoesWithCancelOrUndo)
{
    // Takes the first model with a class below 100; the `!model` condition ends the loop there.
    // Without such a model the test stops at the ASSERT.
    const StationModel *model = nullptr;
    for (int i = 0; i < engine()->stationLibrary()->count() && !model; ++i)
        if (engine()->stationLibrary()->at(i)->modelClass < 100)
            model = engine()->stationLibrary()->at(i);
    ASSERT_NE(model, nullptr);
    const size_t stations = count<Station>(), devices = count<RemoteDevice>();
    // Selected beforehand so that the wizard has a selection to replace when it selects the
    // station it makes.
    engine()->selectionManager()->selectStation(first, SelectionManager::Replace);
    SpaceLocation location;
    location.spaceId = hall;
    location.position = QPointF(120, 80);

    for (const char *end : {"cancelButton", "finishButton"}) {
        SCOPED_TRACE(end);
        // Filled in while the wizard is shown and needed after it has closed, when the station
        // must be gone from archive and selection.
        Archive::ObjectId made = Archive::INVALID_OBJECT;
        const int stepsBefore = steps();
        const bool ran = ShellTest::runWizardWhenShown<ConfigureTouchStationHelper>(
            engine()->gui(),
            [&] {
                auto created = ConfigureTouchStationHelper::createForNewStation(*model, location, engine());
                runHelper(created.release());
            },
            [&](ConfigureTouchStationHelper *shown) {
                EXPECT_EQ(shown->currentPageId(), Page::ThemePage);
                ASSERT_EQ(shown->stations().count(), 1u);
                made = Archive::ObjectId(shown->stations().find_first());
                EXPECT_EQ(count<Station>(), stations + 1);
                EXPECT_EQ(count<RemoteDevice>(), devices + 1);
                EXPECT_EQ(stored(made)->location.spaceId, hall);
                EXPECT_TRUE(engine()->selectionManager()->isSelected(Station::ARRAY_ID, made));
                EXPECT_FALSE(engine()->selectionManager()->isSelected(Station::ARRAY_ID, first)) << "replaced";
                // Finish isn't shown on the opening step, so Next is pressed until it is. The
                // limit of six presses turns a button that never appears into a failed expectation
                // instead of an endless loop.
                if (QString::fromLatin1(end) == QLatin1String("finishButton")) {
                    // On to the last step of this model's class, then Finish.
                    for (int step = 0; step < 6 && !ShellTest::frameButton(shown, end)->isVisible(); ++step)
                        ShellTest::pressFrameButton(shown, "nextButton");
                }
                EXPECT_TRUE(ShellTest::pressFrameButton(shown, end));
            });
        ASSERT_TRUE(ran);
        // Cancel has already removed everything, so only the Finish round has a step to undo.
        // After that both rounds must end in the same state and share the checks below.
        if (QString::fromLatin1(end) == QLatin1String("finishButton")) {
            ASSERT_EQ(steps(), stepsBefore + 1);
            EXPECT_TRUE(stored(made));
            engine()->undoManager()->undo();
        }
        EXPECT_EQ(count<Station>(), stations);
        EXPECT_EQ(count<RemoteDevice>(), devices);
        // The id no longer names a station, so it must not linger in the selection.
        EXPECT_FALSE(engine()->selectionManager()->isSelected(Station::ARRAY_ID, made));
        EXPECT_EQ(engine()->selectionManager()->selection(Station::ARRAY_ID).count(), 0u);
    }
}

// A creation that fails keeps the wizard closed, says so and leaves nothing:
// a model nothing drives, and a station array that is full.
TEST_F(TouchStationWizard, AStationThatCannotBeMadeKeepsTheWizardClosed)
{
    // The copy differs from a known model only in its fresh random id, so nothing but the unknown
    // id can make the creation fail.
    const StationModel *known = engine()->stationLibrary()->at(0);
    StationModel unknown = *known;
    unknown.modelId = QUuid::createUuid();
    const struct
    {
        // `hook` names the error handler expected to report: "other" for the unknown model,
        // "archive" for the full array. `fill` asks for the array to be filled first. The full
        // project has to stay the last row, because its stations are not removed afterwards.
        const char *name;
        const StationModel *model;
        bool fill;
        const char *hook;
    } rows[] = {{"unknown model", &unknown, false, "other"}, {"full project", known, true, "archive"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.fill) {
            commit([&] {
                // The capacity is read once, at the start, and counted down from there. With none
                // left the loop adds nothing.
                for (quint64 left = remainingCapacity(Station::ARRAY_ID); left > 0; --left) {
                    auto *made = new Station;
                    made->location.spaceId = hall;
                    add(Station::ARRAY_ID, made);
                }
            });
        }
        std::vector<std::string> reports;
        const auto previousArchive = EditHooks::archiveError();
        const auto previousOther = EditHooks::otherError();
        EditHooks::archiveError() = [&](const QString &text, const Archive::archive_exception &) {
            // Each handler puts its own name in front, so one list shows both the message and the
            // way it came. The first row must give exactly "other Error creating new touch
            // station".
            reports.push_back("archive " + text.toStdString());
        };
        EditHooks::otherError() = [&](const QString &text) { reports.push_back("other " + text.toStdString()); };
        // Counted after the filling commit, so its stations and its undo step are part of the
        // starting values and only leftovers of the failed creation would show.
        const size_t stations = count<Station>(), devices = count<RemoteDevice>();
        const int stepsBefore = steps();
        auto created = ConfigureTouchStationHelper::createForNewStation(*row.model, SpaceLocation{hall, {}}, engine());
        // Returns 0 for a creation that failed. Nothing here stands by to close a wizard, so one
        // that did open would hold up the test.
        EXPECT_EQ(runHelper(created.release()), 0);
        // Put back before the expectations, as both handlers refer to `reports`, which ends with
        // this round of the loop.
        EditHooks::archiveError() = previousArchive;
        EditHooks::otherError() = previousOther;
        EXPECT_EQ(reports, std::vector<std::string>{std::string(row.hook) + " Error creating new touch station"});
        EXPECT_EQ(count<Station>(), stations);
        EXPECT_EQ(count<RemoteDevice>(), devices);
        EXPECT_EQ(steps(), stepsBefore);
    }
}
