/*
 * Runs a five-page wizard in which the user picks fixture types from generic, local or online
 * sources. The constructor loads the project's types into m_model and hands that model to the
 * start, generic, search and download pages, so they edit one shared selection. The start page
 * branches to the three sources, and a finished download leads back to it. The project stays as it
 * is until finish() turns the pending additions and removals into an undo command.
 */
#include "orbisk/helpers/fixture_library/fixture_model_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/fixture_library_command.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/online_fixture_library.h"
#include "orbisk/fixture_library/online_fixture_library_model.h"
#include "orbisk/helpers/fixture_library/fixture_model_helper_pages.h"

#include "lx_objects/gui_features.h"

#include "tarnix_core/archive/database.h"

FixtureModelHelper::FixtureModelHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(parent), m_engine(engine), m_model(engine)
{
    // Filled before the pages are created, so they are built against the project's types and not
    // an empty model.
    m_model.reloadFromProject();
    FixtureLibrary *library = engine->fixtureLibrary();
    m_onlineModel = new OnlineFixtureLibraryModel(library, engine->onlineFixtureLibrary(), this);
    // The project's features decide which fixture kinds the library views show.
    const auto stored = Archive::ObjectPtr<GuiFeatures>(Archive::getObject(0, GuiFeatures::OBJECT_ID, 0));
    // A project without a stored GuiFeatures object gets default-built features.
    const GuiFeatures features = stored ? *stored : GuiFeatures();

    m_startPage = new FixtureModelHelperStartPage(this, &m_model);
    m_genericPage = new FixtureModelHelperGenericTypesPage(this, library, features, &m_model);
    m_searchPage = new FixtureModelHelperSearchPage(this, library, features, &m_model);
    m_onlinePage = new FixtureModelHelperOnlinePage(this, m_onlineModel, features, &m_downloadList);
    m_downloadPage = new FixtureModelHelperOnlineDownloadPage(this, m_onlineModel, &m_downloadList, library,
                                                              engine->onlineFixtureLibrary(), &m_model);
    using namespace HelperButton;
    // The start page has no Next because choosing an entry is what moves on. The online page has
    // Next to start the download.
    const std::pair<HelperPage *, HelperNavigationMask> pages[] = {{m_startPage, Finish | Cancel},
                                                                   {m_genericPage, Back | Finish | Cancel},
                                                                   {m_searchPage, Back | Finish | Cancel},
                                                                   {m_onlinePage, Back | Next | Cancel},
                                                                   {m_downloadPage, Cancel}};
    // The array index becomes the page id, so the order above must match the Page enum, and so
    // must the array in currentPageId().
    for (int id = 0; id < 5; ++id) {
        addPage(id, pages[id].first);
        pages[id].first->setButtonMask(pages[id].second);
    }
    connect(m_startPage, &FixtureModelHelperStartPage::activated, this, &FixtureModelHelper::onStartPageActivated);
    connect(m_downloadPage, &AbstractHelperProgressPage::complete, this, [this] { returnToPage(StartPage); });
    updatePalette();
    retranslateUi();
}

FixtureModelHelper::~FixtureModelHelper() = default;

void FixtureModelHelper::retranslateUi()
{
    setHeaderText(tr("Configure the fixture library"));
    HelperWidget::retranslateUi();
}

QString FixtureModelHelper::finishButtonText() const
{
    return tr("Commit");
}

// Finds the id by comparing the current page's pointer with the known pages, and gives -1 when
// there is no current page or it is not one of them.
HelperPageId FixtureModelHelper::currentPageId() const
{
    const HelperPage *page = currentPage();
    const HelperPage *const pages[] = {m_startPage, m_genericPage, m_searchPage, m_onlinePage, m_downloadPage};
    for (int id = 0; id < 5; ++id)
        if (page && page == pages[id])
            return id;
    return -1;
}

void FixtureModelHelper::onStartPageActivated(const QVariant &option)
{
    if (option.userType() != qMetaTypeId<FixtureModelHelperStartPage::Option>())
        return;
    const int value = int(option.value<FixtureModelHelperStartPage::Option>());
    // The page id is 1 plus the option's value, so options must be numbered from 0 in the order of
    // the pages: a value of 2 gives 3, the online page.
    if (value >= FixtureModelHelperStartPage::GenericTypes && value <= FixtureModelHelperStartPage::SearchOnline)
        setCurrentPage(GenericTypesPage + value);
}

// OnlinePage is the one page whose mask offers Next, so other ids need no case here.
void FixtureModelHelper::nextPage(HelperPageId current)
{
    if (current == OnlinePage)
        setCurrentPage(DownloadPage);
}

bool FixtureModelHelper::cancel()
{
    // Cancel on the download stops it and goes back to the online choice.
    if (currentPageId() == DownloadPage) {
        returnToPage(OnlinePage);
        return false;
    }
    // Nothing has to be rolled back, as the pending choices live in m_model and not in the
    // project.
    return true;
}

// Compares nothing with the project: the Added and Removed flags already are the difference. With
// A untouched, B newly chosen and C dropped, the command gets B to add and C to remove. When both
// lists are empty it succeeds without pushing, which keeps an empty step off the undo stack.
bool FixtureModelHelper::finish()
{
    const QList<FixtureModelKey> toAdd = m_model.keys(FixtureModelHelperModel::Added);
    const QList<FixtureModelKey> toRemove = m_model.keys(FixtureModelHelperModel::Removed);
    if (toAdd.isEmpty() && toRemove.isEmpty())
        return true;
    return m_engine->undoManager()->push(std::make_unique<AddAndRemoveFixtureModelsCommand>(toAdd, toRemove, m_engine));
}
