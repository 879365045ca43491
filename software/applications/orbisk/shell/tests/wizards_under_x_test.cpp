// The wizards reached in the main window on a real X server as a person
// reaches them: from the main menu, a tab's card or a panel's tool bar,
// driven start to finish by presses and keys that come from xdotool, and
// what they leave checked in the project (its undo steps, the stored
// objects). The whole suite shares one server and one program start.

#include "wizards_under_x.h"

using namespace wizards_under_x;

// "Edit Project Properties..." from the main menu: the author typed and
// committed as one "Set Project Profile" step, Close, then Ctrl+Z in the
// window gives the author back.
TEST_F(WizardsUnderX, ProjectPropertiesFromTheMainMenuThenUndoneByKey)
{
    // In the process that only started the server, SetUp returns before a project or window is
    // made ready. The body has to return as well, or it would work on a window without its
    // project.
    if (!inChild())
        return;
    // The whole profile is kept, not the author alone, so that the comparison after Ctrl+Z also
    // catches another field that the undo failed to restore.
    const ProjectProfile before = storedProfile();
    // The count before the run doubles as the position of the step the run will push, because the
    // stack counts from zero. With 2 steps before, the new one is text(2), and undoing it brings
    // index() back to 2.
    const int stepsBefore = stack()->count();
    QAction *entry = launch(HelperLaunchActions::EditProjectProperties);
    ASSERT_EQ(entry->text(), QStringLiteral("Edit Project Properties..."));
    // The first lambda makes the wizard appear and the second works it while it is open. An ASSERT
    // that fails in the second leaves that lambda alone, so the test goes on to the checks after
    // the run.
    const bool ended = Hand::throughWizard<ProjectPropertiesHelper>(
        [&] { fromMainMenu(entry); },
        [&](ProjectPropertiesHelper *wizard) {
            ASSERT_EQ(wizard->currentPage(), wizard->menuPage());
            EXPECT_EQ(wizard->menuPage()->finishText(), QStringLiteral("Close"));
            card(wizard->menuPage(), QVariant::fromValue(ProjectPropertiesMenuPage::Profile));
            ASSERT_EQ(wizard->currentPage(), wizard->profilePage());
            QLineEdit *author = wizard->profilePage()->propertyWidget()->authorEdit();
            Hand::typeInto(author, QStringLiteral("Day shift"));
            EXPECT_EQ(author->text(), QStringLiteral("Day shift"));
            Hand::shot(shot("01_project_properties_profile"));
            EXPECT_EQ(wizard->profilePage()->finishText(), QStringLiteral("Commit"));
            // The same button serves both pages: on the profile page it reads "Commit" and leads
            // back to the menu, on the menu it reads "Close" and ends the wizard. That is why it
            // is pressed twice in this run.
            Hand::press(wizard, "finishButton");
            ASSERT_EQ(wizard->currentPage(), wizard->menuPage()) << "Commit goes back to the menu";
            // Read while the wizard is still open: Commit has already written the author to the
            // project, before Close.
            EXPECT_EQ(storedProfile().author, QStringLiteral("Day shift"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended) << "the menu entry showed the wizard and Close ended it";
    // The commit's "Set Project Profile" inside the run's own step.
    ASSERT_EQ(stack()->count(), stepsBefore + 1);
    EXPECT_EQ(stack()->text(stepsBefore), QStringLiteral("Project Properties"));
    EXPECT_EQ(storedProfile().author, QStringLiteral("Day shift"));
    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    // The key comes from outside the process, so the undo is waited for. The index is checked and
    // not the count, because an undone step stays on the stack for redo and the count remains
    // stepsBefore + 1.
    EXPECT_TRUE(Hand::within([&] { return stack()->index() == stepsBefore; })) << "Ctrl+Z undid one step";
    EXPECT_TRUE(storedProfile() == before) << "Ctrl+Z gives the author back";
}

// "Set Location..." on the Control tab: a city found by typing, taken with
// the arrow and Return, committed as one "Set Location" step.
TEST_F(WizardsUnderX, LocationFromTheControlTabByKeys)
{
    if (!inChild())
        return;
    const LocationData before = SetLocationHelper::storedLocation();
    const int stepsBefore = stack()->count();
    // Getting the card also raises the Control tab by pointer and checks the card's text. It comes
    // back null when the tab's widget is not found, hence the check before it is used.
    CardButton *opener = locationCard();
    ASSERT_NE(opener, nullptr);
    // Filled in while the wizard runs and declared out here, because the stored location is
    // compared with it after the wizard has gone.
    LocationData chosen;
    const bool ended = Hand::throughWizard<SetLocationHelper>(
        [&] { Hand::click(opener); },
        [&](SetLocationHelper *wizard) {
            ASSERT_EQ(wizard->currentPage(), wizard->menuPage());
            Hand::shot(shot("02_location_menu"));
            card(wizard->menuPage(), QVariant::fromValue(SetLocationHelperMenuPage::ChooseCity));
            ChooseCityHelperPage *cities = wizard->cityPage();
            ASSERT_EQ(wizard->currentPage(), cities);
            // The typing that follows names the wizard and not a field, so this click is what puts
            // the keyboard focus in the search field.
            Hand::click(cities->searchField());
            Hand::type(wizard, QStringLiteral("lon"));
            QSortFilterProxyModel *shown = cities->proxy();
            // Rows are counted on the proxy, which holds what the filter lets through. The upper
            // bound matters: with "more than 0" alone, a long list not yet filtered would pass at
            // once and the loop below would read unfiltered rows.
            ASSERT_TRUE(Hand::within([&] { return shown->rowCount() > 0 && shown->rowCount() < 100; }))
                << "the list narrowed to what was typed";
            for (int row = 0; row < shown->rowCount(); ++row)
                EXPECT_TRUE(shown->index(row, 0).data().toString().contains(QLatin1String("lon"), Qt::CaseInsensitive));
            Hand::shot(shot("03_location_cities_lon"));
            // Down is pressed with the focus still in the search field, and has to land on the
            // first row of the narrowed list. Return below acts on that row.
            Hand::keys(wizard, {QStringLiteral("Down")});
            ASSERT_EQ(cities->listView()->currentIndex().row(), 0);
            // Taken from the row itself before Return is pressed, so the wizard's model and later
            // the stored location are both held against what the list offered, not merely against
            // each other.
            chosen = ChooseCityHelperPage::locationOf(shown->index(0, 0));
            Hand::keys(wizard, {QStringLiteral("Return")});
            ASSERT_EQ(wizard->currentPage(), wizard->propertiesPage());
            EXPECT_EQ(wizard->model()->location(), chosen);
            Hand::shot(shot("04_location_properties"));
            EXPECT_EQ(wizard->findChild<QPushButton *>(QStringLiteral("finishButton"))->text(),
                      QStringLiteral("Commit"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended);
    ASSERT_EQ(stack()->count(), stepsBefore + 1);
    EXPECT_EQ(stack()->text(stepsBefore), QStringLiteral("Set Location"));
    EXPECT_EQ(SetLocationHelper::storedLocation(), chosen);
    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    // The stored location is compared here and not the stack's index, so the wait ends when the
    // data itself is back.
    EXPECT_TRUE(Hand::within([&] { return SetLocationHelper::storedLocation() == before; }));
}

// A second "Set Location..." run: "Custom..." and a latitude and longitude
// typed, then Cancel, answered "Discard" on the question: nothing stored, no
// step.
TEST_F(WizardsUnderX, LocationTypedByHandThenDiscarded)
{
    if (!inChild())
        return;
    const LocationData before = SetLocationHelper::storedLocation();
    const int stepsBefore = stack()->count();
    CardButton *opener = locationCard();
    ASSERT_NE(opener, nullptr);
    // Set from inside the question's own loop. It stays empty if the question never appears, and
    // the comparison with its title after the run then fails.
    QString question;
    const bool ended = Hand::throughWizard<SetLocationHelper>(
        [&] { Hand::click(opener); },
        [&](SetLocationHelper *wizard) {
            // The way to the hand-typed form leads through the city page: its Next button reads
            // "Custom..." as long as no city is taken, and opens the properties page with nothing
            // filled in from the list.
            card(wizard->menuPage(), QVariant::fromValue(SetLocationHelperMenuPage::ChooseCity));
            EXPECT_EQ(wizard->findChild<QPushButton *>(QStringLiteral("nextButton"))->text(), QStringLiteral("Custom..."));
            Hand::press(wizard, "nextButton");
            ASSERT_EQ(wizard->currentPage(), wizard->propertiesPage());
            LocationPropertyWidget *form = wizard->propertiesPage()->propertyWidget();
            // Both values are typed as decimal degrees and shown as degrees, minutes and a compass
            // letter. For 51.508113 the fraction 0.508113 times 60 gives 30.49 minutes, so the
            // text must start with 51 degrees 30 minutes.
            Hand::typeInto(form->latitudeField()->widget(), QStringLiteral("51.508113"));
            Hand::typeInto(form->longitudeField()->widget(), QStringLiteral("-0.075951"));
            EXPECT_TRUE(form->latitudeField()->widget()->text().startsWith(QStringLiteral("51\u00B0 30\u2032")))
                << form->latitudeField()->widget()->text().toStdString();
            // The minus sign turns into the letter: -0.075951 is shown as a western longitude, so
            // the text ends with W.
            EXPECT_TRUE(form->longitudeField()->widget()->text().endsWith(QLatin1String("W")))
                << form->longitudeField()->widget()->text().toStdString();
            EXPECT_TRUE(wizard->model()->location().isSet());
            Hand::shot(shot("29_location_custom_typed"));
            // The question runs its own loop inside the press on Cancel.
            RealXDrag::ClickWhenShown discard(RealXDrag::ClickWhenShown::on([&]() -> QWidget * {
                LumekMessageOverlayDialog *overlay = ShellTest::shownOverlay(wizard);
                // Null means there is nothing to click yet. The overlay is looked for again until
                // it shows.
                if (!overlay)
                    return nullptr;
                // The title is copied now, while the overlay exists, because the click on Discard
                // closes it.
                question = overlay->header()->title();
                // The button is found by its text and not by its place in the row, so a different
                // button order can't make the test press the wrong answer.
                for (QAbstractButton *button : overlay->buttonBox()->buttons())
                    if (button->text() == QStringLiteral("Discard"))
                        return button;
                return nullptr;
            }));
            Hand::press(wizard, "cancelButton");
            // The press on Cancel and the click on Discard are two separate events. The helper has
            // to live until its click has been made, so the wait stands inside its scope.
            EXPECT_TRUE(Hand::within([&] { return discard.clicked(); })) << "the question was not answered";
        });
    EXPECT_TRUE(ended) << "Discard closed the wizard";
    EXPECT_EQ(question, QStringLiteral("Discard all changes made?"));
    // Discard must leave neither trace: the location equals the one read before the run, and the
    // undo stack has not grown.
    EXPECT_EQ(SetLocationHelper::storedLocation(), before);
    EXPECT_EQ(stack()->count(), stepsBefore);
}

// "Configure outputs" on the patch panel: Art-Net "1-4, 16" typed and added,
// three KiNET supplies of a four-port type from the library, the refresh
// rate set to Fast, Finish as one step, and Ctrl+Z taking it all back.
TEST_F(WizardsUnderX, OutputsFromThePatchPanelThenUndoneByKey)
{
    if (!inChild())
        return;
    using Helper = ConfigureOutputsHelper;
    const int stepsBefore = stack()->count();
    // The button looked up next sits on the patch panel's tool bar, so the panel is brought to the
    // front before the button can be pressed.
    contextTab(SelectionContextWidget::PatchTab);
    QToolButton *opener = Hand::buttonFor(launch(HelperLaunchActions::ConfigureOutputs), gui());
    ASSERT_NE(opener, nullptr) << "\"Configure outputs\" on the patch panel's tool bar";
    // The engine owns this model, so the same pointer serves during the run, to see the rate
    // change, and after it, to see the rate undone.
    ConfigureOutputsPropertyModel *settings = engine()->configureOutputsPropertyModel();
    const bool ended = Hand::throughWizard<Helper>(
        [&] { Hand::click(opener); },
        [&](Helper *wizard) {
            ASSERT_EQ(wizard->currentPageId(), Helper::SelectProtocol);
            EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Configure Outputs"));
            Hand::shot(shot("05_outputs_protocols"));
            // card() finds the entry by the value it stands for, not by its caption. The key kind
            // is therefore wrapped as an OutputDriverType before it goes into the variant.
            card(wizard->page(Helper::SelectProtocol), QVariant::fromValue(OutputDriverType(UniverseKey::ArtNet)));
            ASSERT_EQ(wizard->currentPageId(), Helper::ArtNetUniverses);
            auto *artNet = static_cast<UniverseHelperPage *>(wizard->page(Helper::ArtNetUniverses));
            Hand::click(Hand::buttonFor(artNet->objectView()->action(ObjectViewWidget::AddAction), artNet));
            ASSERT_EQ(wizard->currentPageId(), Helper::CreateArtNet);
            CreateArtNetUniverseHelperPage *create = wizard->createArtNetPage();
            Hand::typeInto(create->rangeEdit(), QStringLiteral("1-4, 16"), false);
            EXPECT_EQ(create->rangeEdit()->text(), QStringLiteral("1-4, 16"));
            Hand::shot(shot("06_outputs_artnet_create"));
            EXPECT_EQ(wizard->findChild<QPushButton *>(QStringLiteral("finishButton"))->text(), QStringLiteral("Add"));
            Hand::press(wizard, "finishButton");
            ASSERT_EQ(wizard->currentPageId(), Helper::ArtNetUniverses);
            // The text "1-4, 16" expands to 1, 2, 3, 4 and 16, which makes five universes. They
            // are read from the project before the wizard has finished, and a multiset is used so
            // that a number created twice would show as well.
            EXPECT_EQ(universes(UniverseKey::ArtNet), (std::multiset<quint32>{1, 2, 3, 4, 16}));
            EXPECT_EQ(artNet->filterModel()->rowCount(), 5) << "one card each";
            Hand::shot(shot("07_outputs_artnet_list"));

            // The settings of Art-Net: Fast.
            Hand::click(Hand::buttonFor(artNet->settingsAction(), artNet));
            ASSERT_EQ(wizard->currentPageId(), Helper::OutputProperties);
            ConfigureOutputsPropertyWidget *form = wizard->propertiesPage()->propertyWidget();
            EXPECT_EQ(form->titleLabel()->text(), QStringLiteral("Art-Net Settings"));
            QWidget *rate = form->refreshRateControl();
            // Five sixths of the width is the middle of the last third: in a control 300 wide, x
            // is 250, halfway between 200 and 300. The click thus lands well inside the last of
            // three equal parts at any width.
            Hand::click(rate, QPoint(rate->width() * 5 / 6, rate->height() / 2));
            // Read before the page's button is pressed: the choice reaches the settings model with
            // the click itself.
            EXPECT_EQ(int(settings->value(ConfigureOutputsPropertyModel::RefreshRate).value<DmxRefreshRate>()), 2)
                << "\"Fast\"";
            Hand::shot(shot("08_outputs_artnet_settings"));
            // On this page the finish button goes back to the Art-Net list. The wizard itself goes
            // on.
            Hand::press(wizard, "finishButton");
            ASSERT_EQ(wizard->currentPageId(), Helper::ArtNetUniverses);

            // Back to the protocols, then three KiNET supplies from the library.
            Hand::press(wizard, "backButton");
            ASSERT_EQ(wizard->currentPageId(), Helper::SelectProtocol);
            card(wizard->page(Helper::SelectProtocol), QVariant::fromValue(OutputDriverType(UniverseKey::Kinet)));
            ASSERT_EQ(wizard->currentPageId(), Helper::KinetOutputs);
            // The cast has no check of its own at run time. The page id compared just above is
            // what makes it valid.
            auto *kinet = static_cast<KinetOutputsPage *>(wizard->currentPage());
            Hand::click(Hand::buttonFor(kinet->objectView()->action(ObjectViewWidget::AddAction), kinet));
            ASSERT_EQ(wizard->currentPageId(), Helper::CreateKinet);
            card(wizard->page(Helper::CreateKinet), QVariant::fromValue(CreateKinetOutputsPage::FromLibrary));
            ASSERT_EQ(wizard->currentPageId(), Helper::AddKinetFromLibrary);
            AddKinetOutputsFromLibraryPage *library = wizard->addFromLibraryPage();
            QComboBox *types = library->typeCombo();
            // Stays at -1 when no type in the list has four ports. The loop stops at the first one
            // that does, so the test doesn't depend on a type's name or on its place in the
            // library.
            int fourPorts = -1;
            for (int row = 0; row < types->count() && fourPorts < 0; ++row)
                if (types->model()->index(row, 0).data(KinetPowerSupplyLibrary::PortCountRole).toUInt() == 4)
                    fourPorts = row;
            ASSERT_GE(fourPorts, 0);
            Hand::chooseRow(types, fourPorts);
            Hand::typeInto(library->quantityBox(), QStringLiteral("3"), false);
            EXPECT_EQ(library->quantityBox()->value(), 3);
            Hand::shot(shot("09_outputs_kinet_library"));
            Hand::press(wizard, "finishButton");
            ASSERT_EQ(wizard->currentPageId(), Helper::KinetOutputs);
            EXPECT_EQ(supplies(), 3);
            // Each supply brings one universe for each of its ports: 3 supplies with 4 ports make
            // 12.
            EXPECT_EQ(universes(UniverseKey::Kinet).size(), 12u);
            Hand::shot(shot("10_outputs_kinet_list"));
            // Pressed on the list page, this ends the wizard. The same button on the library page
            // above added the supplies and returned here.
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended);
    ASSERT_EQ(stack()->count(), stepsBefore + 1) << "one step for the whole wizard";
    EXPECT_EQ(stack()->text(stepsBefore), QStringLiteral("Configure outputs"));
    EXPECT_EQ(universes(UniverseKey::ArtNet), (std::multiset<quint32>{1, 2, 3, 4, 16}));
    EXPECT_EQ(supplies(), 3);
    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    // Universes and supplies are waited for together, because a single undo has to remove what was
    // added on both protocol pages.
    EXPECT_TRUE(Hand::within([&] { return universes(UniverseKey::ArtNet).empty() && supplies() == 0; }))
        << "Ctrl+Z takes the whole wizard back";
    // The rate changed on the settings page belongs to the same undo step. The expected 1 is
    // written out and not read beforehand, so this line also counts on a new project starting with
    // that rate.
    EXPECT_EQ(int(settings->value(ConfigureOutputsPropertyModel::RefreshRate).value<DmxRefreshRate>()), 1);
}

// "Preferences..." from the main menu: the theme switched to Light from its
// list, the fade time typed, Close; the preference file holds both at once.
TEST_F(WizardsUnderX, PreferencesFromTheMainMenuAreStoredAsTheyChange)
{
    if (!inChild())
        return;
    LumekPreferences *preferences = engine()->preferences();
    // Both preferences are given known values that differ from those chosen below. Whatever was
    // set before, the wizard then has a real change to make.
    preferences->setValue(LumekPreferences::Theme, QStringLiteral("dark"));
    preferences->setValue(LumekPreferences::DefaultFadeTime, qlonglong(2000));
    // Looks a value up in the settings store and not in the preferences object. The key is matched
    // by its end, whatever group stands in front of it, and the first match is returned.
    const auto stored = [](const char *key) {
        QSettings &settings = VersionedSettings::instance().settings();
        // Brings the settings object and its storage in line first, so the value read is the
        // stored one.
        settings.sync();
        for (const QString &name : settings.allKeys())
            if (name.endsWith(QLatin1String(key)))
                return settings.value(name);
        // No key matched: the empty variant reads as an empty string or as 0, and both fail the
        // comparisons made below.
        return QVariant();
    };
    const bool ended = Hand::throughWizard<PreferencesHelper>(
        [&] { fromMainMenu(app.fileAction(TarnixApp::PreferencesAction)); },
        [&](PreferencesHelper *wizard) {
            auto *page = qobject_cast<PreferencesPage *>(wizard->currentPage());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Preferences"));
            PreferencesPropertyWidget *form = page->propertyWidget();
            QComboBox *theme = form->themeCombo();
            // Row 0 is what gets chosen further down, so its text is checked first. If the order
            // of the list changed, the case would stop here and not pick another theme.
            ASSERT_EQ(theme->itemText(0), QStringLiteral("Light"));
            Hand::shot(shot("11_preferences_dark"));
            Hand::chooseRow(theme, 0);
            // Lightness runs from 0 to 255, so more than 128 means the light half. It is read from
            // the open wizard's own palette, which shows the theme taking effect before Close.
            EXPECT_TRUE(Hand::within([&] { return wizard->palette().color(QPalette::Window).lightness() > 128; }))
                << "the light palette at once";
            Hand::typeInto(form->fadeEdit(), QStringLiteral("3.5s"));
            // The field takes a unit: "3.5s" is 3.5 times 1000, stored as 3500 milliseconds. The
            // value is there as soon as it is typed, before Close.
            EXPECT_EQ(preferences->value(LumekPreferences::DefaultFadeTime).toLongLong(), 3500);
            Hand::shot(shot("12_preferences_light"));
            EXPECT_EQ(wizard->findChild<QPushButton *>(QStringLiteral("finishButton"))->text(),
                      QStringLiteral("Close"));
            Hand::press(wizard, "finishButton");
        });
    EXPECT_TRUE(ended);
    // The list shows "Light" but the stored value is lower case, as with "dark" above.
    EXPECT_EQ(stored("Preference/System/Theme").toString(), QStringLiteral("light"));
    EXPECT_EQ(stored("Preference/Scenes/DefaultFadeTime").toLongLong(), 3500);
    Hand::shot(shot("13_window_light"));
    // Preferences don't belong to the project, so closing it in TearDown would not restore them
    // for the cases that follow in the same program. The checks since the wizard ended are
    // EXPECTs, so a failed one still lets these two lines run.
    preferences->setValue(LumekPreferences::Theme, QStringLiteral("dark"));
    preferences->setValue(LumekPreferences::DefaultFadeTime, qlonglong(2000));
}

// The painter's fixture library page: its wizard button, a generic type
// ticked by a click on its row, Commit as one "Configure Fixture Library"
// step, and Ctrl+Z taking the type out again.
TEST_F(WizardsUnderX, FixtureLibraryFromThePainterThenUndoneByKey)
{
    if (!inChild())
        return;
    // A type counts as part of the project once the project holds a fixture model for its key. The
    // lookup gives INVALID_OBJECT when there is none.
    const auto inProject = [](FixtureModelKey key) {
        return UsageTracker::fixtureModelForKey(key.word(), 0) != Archive::INVALID_OBJECT;
    };
    // The type must be missing from the project at the start, otherwise ticking it would change
    // nothing and no step would be there to undo.
    const FixtureModelKey fresh = freshGenericType();
    ASSERT_TRUE(fresh.isValid()) << "a generic type the new project lacks";

    PainterWidget *panel = gui()->painterWidget();
    Hand::click(Hand::buttonFor(gui()->painterAction(), gui()));
    ASSERT_TRUE(Hand::within([&] { return panel->isVisible(); })) << "the add panel opens";
    Hand::click(panel->button(PainterWidget::FixturesAction));
    ASSERT_TRUE(Hand::within([&] { return panel->currentPage() == PainterWidget::FixtureLibraryPage; }));
    // Searched for inside the panel and not in the whole window, and after the library page has
    // become current, so that the button pressed is the one on that page.
    QToolButton *opener = Hand::buttonFor(launch(HelperLaunchActions::ConfigureFixtureLibrary), panel);
    ASSERT_NE(opener, nullptr) << "the library page's wizard button";
    const int stepsBefore = stack()->count();
    const bool ended = Hand::throughWizard<FixtureModelHelper>(
        [&] { Hand::click(opener); },
        [&](FixtureModelHelper *wizard) {
            ASSERT_EQ(wizard->currentPage(), wizard->startPage());
            EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Configure the fixture library"));
            Hand::shot(shot("14_fixture_library_start"));
            Hand::click(wizard->startPage()->genericButton());
            ASSERT_EQ(wizard->currentPage(), wizard->genericTypesPage());
            tickType(wizard->genericTypesPage()->view(), fresh);
            EXPECT_TRUE(wizard->model()->isSelected(fresh)) << "a click on the row ticks it";
            Hand::shot(shot("15_fixture_library_generic"));
            // Ticks are kept in the wizard's own model. The project receives them with Commit,
            // which is why the type is selected and yet not in the project here.
            EXPECT_FALSE(inProject(fresh)) << "nothing changes before Commit";
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended);
    ASSERT_EQ(stack()->count(), stepsBefore + 1);
    EXPECT_EQ(stack()->text(stepsBefore), QStringLiteral("Configure Fixture Library"));
    EXPECT_TRUE(inProject(fresh));
    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    EXPECT_TRUE(Hand::within([&] { return !inProject(fresh); })) << "Ctrl+Z takes the type out";
}

// "New Project..." from the landing page's card, through its checkpoints:
// the name and author typed, two generic types ticked, the canvas as it
// comes, "Season" ticked, the location skipped, "Create Project". The
// project holds what was chosen; a second run ends with Cancel and leaves
// the landing page.
TEST_F(WizardsUnderX, NewProjectThroughItsCheckpointsThenOneCancelled)
{
    if (!inChild())
        return;
    // Types the open project lacks, read while it is open.
    const FixtureModelKey first = freshGenericType();
    // The first key is passed as one to leave out. Neither type is in the project yet, so without
    // this the search would return the same type twice.
    const FixtureModelKey second = freshGenericType({first.word()});
    ASSERT_TRUE(first.isValid() && second.isValid());
    // Creating the guard closes the open project, so the two types have to be read before it. Its
    // destructor switches the wizard off again on each way out of the test, a failed ASSERT
    // included.
    NewProjectWizardShown shown;
    // The card is looked up anew at each call, because it counts only while it is visible and the
    // landing page comes and goes during this test.
    const auto landingCard = [&] { return newProjectCard(); };
    ASSERT_TRUE(Hand::within([&] { return landingCard() != nullptr; })) << "the landing page's new-project card";
    const bool made = Hand::throughWizard<NewProjectHelper>(
        [&] { Hand::click(landingCard()); },
        [&](NewProjectHelper *wizard) {
            ASSERT_EQ(wizard->currentPageId(), NewProjectHelper::ProfilePage);
            Hand::shot(shot("16_new_project_page0"));
            ProjectProfilePropertiesWidget *form = wizard->findChild<ProjectProfilePropertiesWidget *>();
            ASSERT_NE(form, nullptr);
            Hand::typeInto(form->nameEdit(), QStringLiteral("Atrium"));
            Hand::typeInto(form->authorEdit(), QStringLiteral("Night shift"));
            Hand::press(wizard, "nextButton");
            ASSERT_EQ(wizard->currentPageId(), NewProjectHelper::FixtureStartPage);
            auto *start = qobject_cast<FixtureModelHelperStartPage *>(wizard->currentPage());
            ASSERT_NE(start, nullptr);
            Hand::click(start->genericButton());
            ASSERT_EQ(wizard->currentPageId(), NewProjectHelper::GenericTypesPage);
            auto *generic = qobject_cast<FixtureModelHelperGenericTypesPage *>(wizard->currentPage());
            ASSERT_NE(generic, nullptr);
            tickType(generic->view(), first);
            tickType(generic->view(), second);
            EXPECT_TRUE(wizard->fixtureSelection()->isSelected(first) && wizard->fixtureSelection()->isSelected(second));
            Hand::shot(shot("17_new_project_fixtures"));
            // The list of generic types is a side branch of the fixture start page. Back returns
            // to that page and Next goes on from there to the canvas. The two ticks must survive
            // this detour, as the check on the finished project confirms.
            Hand::press(wizard, "backButton");
            Hand::press(wizard, "nextButton");
            ASSERT_EQ(wizard->currentPageId(), NewProjectHelper::CanvasPage);
            Hand::shot(shot("18_new_project_canvas"));
            Hand::press(wizard, "nextButton");
            ASSERT_EQ(wizard->currentPageId(), NewProjectHelper::BehaviourPage);
            CardButton *season = nullptr;
            // Cards are found by their caption. The pointer stays null if none reads "Season", and
            // the check below stops the steps before it is clicked.
            for (const NewProjectBehaviourPage::Entry &entry : wizard->behaviourPage()->cards())
                if (entry.card->text() == QStringLiteral("Season"))
                    season = entry.card;
            ASSERT_NE(season, nullptr) << "the Season card";
            Hand::click(season);
            // Compared as a whole set, so this also fails if some other behaviour came ticked from
            // the start.
            EXPECT_EQ(wizard->behaviourPage()->checkedKinds(), std::set<quint8>{TagSet::Season});
            Hand::shot(shot("19_new_project_behaviour"));
            Hand::press(wizard, "nextButton");
            ASSERT_EQ(wizard->currentPageId(), NewProjectHelper::LocationMenuPage);
            // With no location chosen, the menu page's Next button offers to skip. Pressing it
            // leads past the location pages straight to the controller page.
            EXPECT_EQ(wizard->findChild<QPushButton *>(QStringLiteral("nextButton"))->text(), QStringLiteral("Skip this"));
            Hand::press(wizard, "nextButton");
            ASSERT_EQ(wizard->currentPageId(), NewProjectHelper::ControllerPage);
            Hand::shot(shot("20_new_project_page16"));
            EXPECT_EQ(wizard->findChild<QPushButton *>(QStringLiteral("finishButton"))->text(),
                      QStringLiteral("Create Project"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(made);
    // A project counts as open when the object exists and its database id is not negative. The
    // same pair of conditions is used below to show that the cancelled run opened none.
    ASSERT_TRUE(Hand::within([&] { return app.project() && app.project()->dbId() >= 0; })) << "a project opened";
    const ProjectProfile profile = storedProfile();
    EXPECT_EQ(profile.name, QStringLiteral("Atrium"));
    EXPECT_EQ(profile.author, QStringLiteral("Night shift"));
    EXPECT_NE(UsageTracker::fixtureModelForKey(first.word(), 0), Archive::INVALID_OBJECT);
    EXPECT_NE(UsageTracker::fixtureModelForKey(second.word(), 0), Archive::INVALID_OBJECT);
    // Kept in a vector and not in a set, so that a second Season tag set, or one of another kind,
    // would make the comparison fail.
    std::vector<int> tagSets;
    for (Archive::ObjectIterator<TagSet> it(Archive::objects<TagSet>(0)); it.next();)
        tagSets.push_back(int(it.current()->getType()));
    EXPECT_EQ(tagSets, std::vector<int>{TagSet::Season}) << "the Season tag set";
    EXPECT_TRUE(gui()->windowTitle().startsWith(QStringLiteral("Unsaved"))) << gui()->windowTitle().toStdString();
    Hand::shot(shot("21_new_project_made"));
    // These settings lie outside the project and would outlast it. They are cleared before the
    // wizard is run again, so nothing that the first run left in the group carries over.
    engine()->versionedSettings()->clearGroup(QStringLiteral("NewProject/Fixtures"), false);

    // Cancel on the first page: the landing page, no project.
    ShellTest::closeProjectUnsaved();
    ASSERT_TRUE(Hand::within([&] { return landingCard() != nullptr; }));
    // Nothing has been typed in this second run, so Cancel is expected to close the wizard without
    // a discard question, and no answer is prepared for one.
    const bool cancelled = Hand::throughWizard<NewProjectHelper>(
        [&] { Hand::click(landingCard()); },
        [&](NewProjectHelper *wizard) { Hand::press(wizard, "cancelButton"); });
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(app.project() && app.project()->dbId() >= 0) << "a cancelled wizard makes no project";
    EXPECT_TRUE(gui()->landingPage()->isVisible());
}

// "Discover..." on the patch page of the DALI line, against the fake
// controller's line of two addressed ballasts: found, both typed from the
// type tree by keys, patched as one "Commit Discovered Fixtures" step, and
// Ctrl+Z unpatching them.
TEST_F(WizardsUnderX, DaliDiscoveryFromThePatchPageThenUndoneByKey)
{
    if (!inChild())
        return;
    // The project that SetUp opened is replaced, because the fake controller has to be tied to a
    // project whose database number and id are known here. Both are filled in by openNewProject.
    ShellTest::closeProjectUnsaved();
    uint32_t db = 0;
    QUuid uuid;
    ASSERT_TRUE(ShellTest::openNewProject(app, db, uuid));
    // Lives until the end of the test, so the controller stays there through discovery, commit and
    // undo.
    NetTest::FakeNode fake;
    // Two ballasts that already have short addresses, 2 and 5, both within DALI's range of 0 to
    // 63. Their random addresses differ too, so a search of the line can tell them apart.
    const QJsonArray line{QJsonObject{{"short", 2}, {"random", 0x200000}},
                          QJsonObject{{"short", 5}, {"random", 0x500000}}};
    ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db,
                                                 QJsonObject{{"dali", QJsonObject{{"ballasts", line}}}}));
    DaliController *dali = engine()->daliController();
    // The line is looked for among the universes further down, so the controller has to be online
    // first.
    ASSERT_TRUE(Hand::within([&] { return dali->onlineState() == DaliController::Online; }));
    const auto patched = [] {
        size_t n = 0;
        // The records are counted by walking through them. The entries themselves are not needed,
        // just how many there are on the DALI line.
        for (const auto &entry : LumekAppEngine::patchCache()->records().patchesOfUniverse(daliUniverseId())) {
            (void)entry;
            ++n;
        }
        return n;
    };

    contextTab(SelectionContextWidget::PatchTab);
    auto *patch = gui()->findChild<PatchWidget *>();
    ASSERT_NE(patch, nullptr);
    QComboBox *chooser = patch->universeChooser();
    // Stays at -1 if no universe mentions DALI. The first one that does is taken, whatever other
    // universes are listed before it.
    int daliRow = -1;
    for (int row = 0; row < chooser->count() && daliRow < 0; ++row)
        if (chooser->itemText(row).contains(QLatin1String("DALI")))
            daliRow = row;
    ASSERT_GE(daliRow, 0) << "the controller's DALI line among the universes";
    Hand::chooseRow(chooser, daliRow);
    QToolButton *discover = Hand::buttonFor(patch->discoverAction(), patch);
    ASSERT_NE(discover, nullptr) << "\"Discover...\" on the patch page";
    const int stepsBefore = stack()->count();
    const bool ended = Hand::throughWizard<DaliDiscoveryHelper>(
        [&] { Hand::click(discover); },
        [&](DaliDiscoveryHelper *wizard) {
            auto *start = static_cast<DaliDiscoveryStartPage *>(wizard->page(DaliDiscoveryHelper::StartPage));
            // The start page is not complete at once. Next is pressed after the page reports that
            // it is, so the press doesn't meet a button that is still disabled.
            ASSERT_TRUE(Hand::within([&] { return start->isComplete(); }));
            EXPECT_EQ(wizard->findChild<QPushButton *>(QStringLiteral("nextButton"))->text(),
                      QStringLiteral("Discover"));
            Hand::shot(shot("22_dali_start"));
            Hand::press(wizard, "nextButton");
            // Discovery takes its own time, so this wait has its own, explicit limit. Both
            // conditions are needed: the page may show before the model holds both ballasts.
            ASSERT_TRUE(Hand::within(
                [&] {
                    return wizard->currentPageId() == DaliDiscoveryHelper::BallastsPage &&
                           dali->ballastModel()->rowCount() == 2;
                },
                60000))
                << "the two ballasts found";
            Hand::shot(shot("23_dali_ballasts"));
            Hand::press(wizard, "nextButton");
            // This page may or may not come up. If it does, the card for false turns automatic
            // assignment down, and both ways then meet on the page where types are set by hand.
            if (wizard->currentPageId() == DaliDiscoveryHelper::AutoAssignPage)
                card(wizard->page(DaliDiscoveryHelper::AutoAssignPage), QVariant(false));
            ASSERT_EQ(wizard->currentPageId(), DaliDiscoveryHelper::AssignTypesPage);
            auto *assign = static_cast<AssignDaliBallastTypesPage *>(wizard->page(DaliDiscoveryHelper::AssignTypesPage));
            QListView *ballasts = assign->ballastList();
            // The click selects row 0 and gives the list the focus. Shift+Down then extends the
            // selection to row 1, so the type ticked later goes to both ballasts at once.
            Hand::click(ballasts->viewport(), ballasts->visualRect(ballasts->model()->index(0, 0)).center());
            Hand::keys(wizard, {QStringLiteral("shift+Down")});
            ASSERT_EQ(ballasts->selectionModel()->selectedIndexes().size(), 2) << "both ballasts selected";
            ASSERT_TRUE(assign->typeTree()->isEnabled());
            QTreeView *types = assign->typeTree();
            // Tree rows that can't be ticked are passed over, and the walk goes on into their
            // children. The result is the first row, at any depth, that has a check box.
            const QModelIndex type =
                rowWhere(types, [](const QModelIndex &index) { return bool(index.flags() & Qt::ItemIsUserCheckable); });
            ASSERT_TRUE(type.isValid()) << "a DALI type in the library";
            clickRow(types, type);
            // The click may have ticked the row or merely selected it. Space is sent in the second
            // case alone, because it toggles and would take the tick away again.
            if (type.data(Qt::CheckStateRole).toInt() != int(Qt::Checked))
                Hand::keys(wizard, {QStringLiteral("space")});
            EXPECT_EQ(type.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
            Hand::shot(shot("24_dali_types"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended);
    ASSERT_EQ(stack()->count(), stepsBefore + 1);
    EXPECT_EQ(stack()->text(stepsBefore), QStringLiteral("Commit Discovered Fixtures"));
    EXPECT_EQ(patched(), 2u);
    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    // The fixtures are counted in the patch cache, so the wait also covers the cache catching up
    // with the undo.
    EXPECT_TRUE(Hand::within([&] { return patched() == 0; })) << "Ctrl+Z unpatches both";
}

// The "Add a fixture" suggestion of the Home tab, followed by hand: the add
// panel, its fixture library, a type pressed, the canvas clicked, Finish;
// the walkthrough ends and its suggestion shows done.
TEST_F(WizardsUnderX, TheAddAFixtureSuggestionWalkedThroughByHand)
{
    if (!inChild())
        return;
    const QUuid addFixture(QStringLiteral("{77AA0E0D-5E1F-4DE5-89FA-1EE2DB263B10}"));
    const FixtureModelKey type = freshGenericType();
    ASSERT_TRUE(type.isValid());
    // The type brought in as the library wizard brings it: the suggestion
    // needs one.
    ASSERT_TRUE(engine()->undoManager()->push(std::make_unique<AddAndRemoveFixtureModelsCommand>(
        QList<FixtureModelKey>{type}, QList<FixtureModelKey>{}, engine())));
    // Counts the fixtures stored in the open project. The walkthrough is judged by the growth of
    // this number, so fixtures that are already there would not disturb it.
    const auto placed = [&] { return Archive::arrayObjectCount(FixtureInstance::ARRAY_ID, uint32_t(app.project()->dbId())); };
    const quint32 before = placed();
    WalkthroughExecutor *executor = engine()->walkthroughExecutor();
    // Ends a walkthrough that may still be running. The test below for a sequence that is not null
    // then really speaks of the one started by the click.
    executor->finish();

    contextTab(SelectionContextWidget::HomeTab);
    auto *home = gui()->findChild<HomeWidget *>();
    ASSERT_NE(home, nullptr);
    QListView *suggestions = home->suggestionsWidget()->view();
    // The row is found by its walkthrough's id each time it is needed and not kept, because a
    // model index is not meant to be held while the list may change.
    const auto suggestionRow = [&] {
        for (int row = 0; row < suggestions->model()->rowCount(); ++row)
            if (suggestions->model()->index(row, 0).data(SuggestionLibrary::WalkthroughRole).toUuid() == addFixture)
                return suggestions->model()->index(row, 0);
        return QModelIndex();
    };
    ASSERT_TRUE(Hand::within([&] { return suggestionRow().isValid(); })) << "the suggestion is listed";
    // State 1 stands for done, as the last check of this test uses it. The row is known to exist
    // here. Without that, an invalid index would read as 0 and pass unnoticed.
    EXPECT_NE(suggestionRow().data(SuggestionLibrary::StateRole).toInt(), 1) << "not done yet";
    clickRow(suggestions, suggestionRow());
    ASSERT_TRUE(Hand::within([&] { return executor->sequence() != nullptr; })) << "the walkthrough started";
    // The prompt tells which step the walkthrough is at. The sequence is checked first on each
    // try, so a walkthrough that has ended counts as a mismatch.
    const auto stepIs = [&](const char *prompt) {
        return Hand::within([&] { return executor->sequence() && executor->prompt() == QLatin1String(prompt); });
    };
    ASSERT_TRUE(stepIs("Click to open the library."));
    Hand::shot(shot("25_walkthrough_add_fixture_1"));
    // The widget to press is asked from the walkthrough, and after its prompt has been confirmed,
    // because the target goes with the current step.
    Hand::click(executor->target());
    ASSERT_TRUE(stepIs("Click Fixtures.")) << executor->prompt().toStdString();
    PainterWidget *panel = gui()->painterWidget();
    Hand::click(panel->button(PainterWidget::FixturesAction));
    ASSERT_TRUE(stepIs("Select a fixture type.")) << executor->prompt().toStdString();
    Hand::shot(shot("26_walkthrough_add_fixture_3"));
    auto *library = panel->findChild<FixtureLibraryWidget *>();
    ASSERT_NE(library, nullptr);
    FixtureLibraryView *rows = library->view();
    // The row is matched by the type's key and not by name or position, so it is the very type
    // that was added to the project above.
    const QModelIndex row = rowWhere(rows, [&](const QModelIndex &index) { return fixtureModelKeyOf(index) == type; });
    ASSERT_TRUE(row.isValid()) << "the type on the painter's library";
    clickRow(rows, row);
    ASSERT_TRUE(stepIs("Click on the canvas to add a fixture.")) << executor->prompt().toStdString();
    QWidget *plan = gui()->planView();
    Hand::click(plan, plan->rect().center());
    // The stored fixture and the walkthrough's next prompt are waited for separately, so a failure
    // tells whether the placing or the step after it went wrong.
    ASSERT_TRUE(Hand::within([&] { return placed() == before + 1; })) << "a fixture placed";
    ASSERT_TRUE(stepIs("Click to finish.")) << executor->prompt().toStdString();
    Hand::shot(shot("27_walkthrough_add_fixture_5"));
    Hand::click(executor->target());
    EXPECT_TRUE(Hand::within([&] { return executor->sequence() == nullptr; })) << "the walkthrough ended";
    // The suggestion's state is read again through a new lookup and waited for, since it need not
    // change in the same moment as the walkthrough ends.
    EXPECT_TRUE(Hand::within([&] { return suggestionRow().data(SuggestionLibrary::StateRole).toInt() == 1; }))
        << "the suggestion shows done";
    Hand::shot(shot("28_walkthrough_add_fixture_done"));
}

// "Configure Tags..." on the Control tab: Add, the day-or-night behaviour,
// Commit, then Finish as one "Configure tag sets" step that Ctrl+Z takes
// back.
TEST_F(WizardsUnderX, DayOrNightTagsFromTheControlTabThenUndoneByKey)
{
    if (!inChild())
        return;
    const auto dayNightSets = [] { return UsageTracker::tagSetCountOfKind(TagSet::DayNight, 0); };
    // The starting number is remembered and not taken to be zero, so the checks hold even if a new
    // project comes with such a tag set.
    const quint32 setsBefore = dayNightSets();
    const int stepsBefore = stack()->count();
    contextTab(SelectionContextWidget::ControlTab);
    auto *control = gui()->findChild<ControlContextWidget *>();
    ASSERT_NE(control, nullptr);
    CardButton *opener = control->card(ControlContextWidget::TagsCard);
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(opener->text(), QStringLiteral("Configure Tags..."));
    const bool ended = Hand::throughWizard<ConfigureTagsHelper>(
        [&] { Hand::click(opener); },
        [&](ConfigureTagsHelper *wizard) {
            ASSERT_EQ(wizard->currentPage(), wizard->tagSetsPage());
            const int rowsBefore = wizard->tagSetList()->view()->model()->rowCount();
            // The button is searched for inside the wizard, as the same kind of list action may
            // have buttons elsewhere in the window.
            QToolButton *add = Hand::buttonFor(wizard->tagSetList()->action(ObjectViewWidget::AddAction), wizard);
            ASSERT_NE(add, nullptr) << "the list's Add button";
            Hand::click(add);
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->behaviourPage(); }));
            Hand::shot(shot("40_tags_behaviour"));
            card(wizard->behaviourPage(), QVariant::fromValue(TagSet::DayNight));
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->tagSetPage(); }));
            Hand::shot(shot("41_tags_day_night"));
            EXPECT_EQ(wizard->findChild<QPushButton *>(QStringLiteral("finishButton"))->text(), QStringLiteral("Commit"));
            // Commit on the tag set's page adds it to the list and returns there. The same button
            // pressed on the list page further down is what ends the wizard.
            Hand::press(wizard, "finishButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->tagSetsPage(); }))
                << "Commit goes back to the list";
            EXPECT_EQ(wizard->tagSetList()->view()->model()->rowCount(), rowsBefore + 1);
            Hand::shot(shot("42_tags_list"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended) << "the Control tab's card showed the wizard and Finish ended it";
    // Commit and Finish together leave one step on the stack, so a single Ctrl+Z is enough to
    // remove the tag set.
    ASSERT_EQ(stack()->count(), stepsBefore + 1);
    EXPECT_EQ(stack()->text(stepsBefore), QStringLiteral("Configure tag sets"));
    EXPECT_EQ(dayNightSets(), setsBefore + 1);
    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    EXPECT_TRUE(Hand::within([&] { return dayNightSets() == setsBefore; })) << "Ctrl+Z takes the tag set out";
}

// A touch station placed on the plan from the painter's station library:
// the wizard opens on its theme step for the new station. Cancel leaves no
// station; a second one placed, its theme taken from the carousel and
// Finish pressed keeps it with that theme as one step.
TEST_F(WizardsUnderX, TouchStationsPlacedOnThePlanCancelledThenFinished)
{
    if (!inChild())
        return;
    const StationModel *model = touchStationModel();
    ASSERT_NE(model, nullptr) << "a touch station model in the library";
    const auto stations = [&] { return Archive::arrayObjectCount(Station::ARRAY_ID, uint32_t(app.project()->dbId())); };
    QWidget *plan = gui()->planView();
    // The points are given relative to the plan but the pointer is moved on the screen, so they
    // are converted here. The plan's centre is thus hit wherever the plan lies in the window.
    const auto place = [&](const QPoint &at) { placeStation(model, plan->mapToGlobal(at)); };

    const quint32 before = stations();
    int stepsBefore = stack()->count();
    // The click on the plan is what brings the wizard up, so the whole way through the add panel
    // belongs to the opening lambda.
    bool ended = Hand::throughWizard<ConfigureTouchStationHelper>(
        [&] { place(plan->rect().center()); },
        [&](ConfigureTouchStationHelper *wizard) {
            EXPECT_EQ(wizard->currentPage(), wizard->themePage());
            EXPECT_EQ(wizard->stations().count(), 1u);
            // The station is already stored at this point, so Cancel has something to remove. The
            // two checks after the run show that it does, and that no undo step remains.
            EXPECT_EQ(stations(), before + 1) << "the station is made while the wizard runs";
            Hand::shot(shot("43_touch_station_theme"));
            Hand::press(wizard, "cancelButton");
        });
    ASSERT_TRUE(ended) << "placing the station showed the wizard and Cancel ended it";
    EXPECT_TRUE(Hand::within([&] { return stations() == before; })) << "Cancel leaves no station";
    // Because the cancelled run leaves the stack as it was, stepsBefore is still right for the
    // second run and is not read again.
    EXPECT_EQ(stack()->count(), stepsBefore);

    QUuid theme;
    Archive::ObjectId made = Archive::INVALID_OBJECT;
    ended = Hand::throughWizard<ConfigureTouchStationHelper>(
        [&] { place(plan->rect().center() + QPoint(60, 40)); },
        [&](ConfigureTouchStationHelper *wizard) {
            ASSERT_EQ(wizard->currentPage(), wizard->themePage());
            // The wizard keeps its stations as a set of bits numbered by object id, so the first
            // bit set is the id of the one just placed. It is kept for reading the station back
            // after the run.
            made = Archive::ObjectId(wizard->stations().find_first());
            PreviewStationWidget *carousel = wizard->themePage()->carousel();
            QToolButton *next = Hand::buttonFor(carousel->nextAction(), carousel);
            ASSERT_NE(next, nullptr) << "the carousel's next arrow";
            Hand::click(next);
            // Read after the arrow has been clicked, so it is the newly shown theme that is
            // compared with the stored station.
            theme = wizard->themeCoordinator()->themeId();
            EXPECT_FALSE(theme.isNull()) << "a theme is chosen";
            Hand::shot(shot("44_touch_station_theme_chosen"));
            const auto *finish = wizard->findChild<QPushButton *>(QStringLiteral("finishButton"));
            // How many steps follow the theme is left open: Next is pressed until the finish
            // button shows. The limit of 8 keeps a wizard that never gets there from looping
            // forever.
            for (int step = 0; step < 8 && !finish->isVisible(); ++step)
                Hand::press(wizard, "nextButton");
            Hand::shot(shot("45_touch_station_last_step"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended) << "placing the station showed the wizard and Finish ended it";
    EXPECT_EQ(stations(), before + 1);
    EXPECT_EQ(stack()->count(), stepsBefore + 1);
    const auto stored = Archive::getObject<TouchStation>(made, uint32_t(app.project()->dbId()));
    // The object may not be there, so this has to hold before the next line reads its theme.
    ASSERT_TRUE(stored);
    // The first part of the stored theme is its id, the value the wizard's coordinator gave for
    // the carousel's choice.
    EXPECT_EQ(stored->theme.first, theme);
    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    EXPECT_TRUE(Hand::within([&] { return stations() == before; })) << "Ctrl+Z takes the station away";
}
