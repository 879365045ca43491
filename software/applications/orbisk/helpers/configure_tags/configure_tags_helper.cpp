/*
 * Steers the tags wizard between its pages and creates new tag sets. From the list of sets the
 * user reaches the tag-set page directly or, for a new set, by way of the behaviour page, and goes
 * on from there to a tag or period page. The pages' signals arrive at handlers that prepare the
 * target page and switch to it, while finish and cancel climb back through returnOneLevel.
 * Recording of undo steps on the tag-set page is paused when a child page opens, and the set is
 * loaded into that page again on the way back.
 */
#include "orbisk/helpers/configure_tags/configure_tags_helper.h"

#include "orbisk/appengine/help_center.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/configure_tags/configure_tag_page.h"
#include "orbisk/helpers/configure_tags/configure_tag_set_page.h"
#include "orbisk/helpers/configure_tags/day_or_night_tags_widget.h"
#include "orbisk/helpers/configure_tags/opening_times/configure_open_period_page.h"
#include "orbisk/helpers/configure_tags/opening_times/opening_times_tags_widget.h"
#include "orbisk/helpers/configure_tags/select_behaviour_page.h"
#include "orbisk/helpers/configure_tags/tag_list_widgets.h"
#include "orbisk/helpers/configure_tags/tag_set_properties_widgets.h"
#include "orbisk/helpers/configure_tags/tag_sets_page.h"
#include "orbisk/widgets/util/helper/helper_overlays.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/operations/schedule_builder.h"
#include "lx_gui/operations/tag_set_builder.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/util/edit_hooks.h"

#include <QUndoStack>

ConfigureTagsHelper::ConfigureTagsHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(engine), parent), appEngine(engine)
{
    // The pages come first, because the editors built next are handed to the tag-set page.
    buildPages();
    buildTagSetWidgets();
}

ConfigureTagsHelper::~ConfigureTagsHelper() = default;

void ConfigureTagsHelper::buildPages()
{
    m_tagSetsPage = new TagSetsPage(this, appEngine);
    addPage(TagSetsPageId, m_tagSetsPage);
    m_tagSetsPage->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    connect(m_tagSetsPage, &TagSetsPage::createNewTagSet, this, &ConfigureTagsHelper::onCreateNewTagSet);
    connect(m_tagSetsPage, &TagSetsPage::editTagSet, this, &ConfigureTagsHelper::onEditTagSet);

    m_behaviourPage = new SelectBehaviourPage(this);
    addPage(BehaviourPage, m_behaviourPage);
    // Choosing an entry is what leads on from this page, so it needs no Finish.
    m_behaviourPage->setButtonMask(HelperButton::Back);
    connect(m_behaviourPage, &HelperMenuPage::activated, this, &ConfigureTagsHelper::onBehaviourChosen);

    m_tagSetPage = new ConfigureTagSetPage(this, appEngine);
    addPage(TagSetPage, m_tagSetPage);
    m_tagSetPage->setButtonMask(HelperButton::Finish | HelperButton::Cancel);

    m_tagPage = new ConfigureTagPage(this, appEngine);
    addPage(TagPage, m_tagPage);
    m_tagPage->setButtonMask(HelperButton::Finish | HelperButton::Cancel);

    m_openPeriodPage = new ConfigureOpenPeriodPage(this, appEngine);
    addPage(OpenPeriodPage, m_openPeriodPage);
    m_openPeriodPage->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
}

void ConfigureTagsHelper::buildTagSetWidgets()
{
    // For editors whose tags open on a page of their own. The signals are connected before the
    // move, since the pointer is empty afterwards. The day-or-night and opening-times editors are
    // added without it, as they are not wired to the tag page.
    auto listed = [this](auto widget) {
        connect(widget.get(), &TagListTagsWidget::createNewTag, this, &ConfigureTagsHelper::onCreateNewTag);
        connect(widget.get(), &TagListTagsWidget::editTag, this, &ConfigureTagsHelper::onEditTag);
        m_tagSetPage->addTagsWidget(std::move(widget));
    };
    listed(std::make_unique<CustomTagsWidget>(appEngine));
    m_tagSetPage->addTagsWidget(std::make_unique<DayOrNightTagsWidget>(appEngine));
    auto openingTimes = std::make_unique<OpeningTimesTagsWidget>(appEngine);
    connect(openingTimes.get(), &OpeningTimesTagsWidget::editPeriod, this, &ConfigureTagsHelper::onEditPeriod);
    connect(openingTimes.get(), &OpeningTimesTagsWidget::addPeriod, this, &ConfigureTagsHelper::onAddPeriod);
    m_tagSetPage->addTagsWidget(std::move(openingTimes));
    listed(std::make_unique<TwentyFourHourRhythmTagsWidget>(appEngine));
    listed(std::make_unique<TypeOfDayTagsWidget>(appEngine));
    listed(std::make_unique<SeasonTagsWidget>(appEngine));
    // The dial's list offers no Add, so its createNewTag never fires.
    listed(std::make_unique<RotaryDialTagsWidget>(appEngine));

    // Emergency and occupancy sets have a properties widget here but no tags widget above.
    m_tagSetPage->addPropertiesWidget(std::make_unique<CustomTagsPropertiesWidget>(appEngine));
    m_tagSetPage->addPropertiesWidget(std::make_unique<DayOrNightTagsPropertiesWidget>(appEngine));
    m_tagSetPage->addPropertiesWidget(std::make_unique<EmergencyTagsPropertiesWidget>(appEngine));
    m_tagSetPage->addPropertiesWidget(std::make_unique<OccupancyTagsPropertiesWidget>(appEngine));
    m_tagSetPage->addPropertiesWidget(std::make_unique<OpeningTimesTagsPropertiesWidget>(appEngine));
    m_tagSetPage->addPropertiesWidget(std::make_unique<RotaryDialTagsPropertiesWidget>(appEngine));
    m_tagSetPage->addPropertiesWidget(std::make_unique<SeasonTagsPropertiesWidget>(appEngine));
    m_tagSetPage->addPropertiesWidget(std::make_unique<TwentyFourHourRhythmTagsPropertiesWidget>(appEngine));
    m_tagSetPage->addPropertiesWidget(std::make_unique<TypeOfDayTagsPropertiesWidget>(appEngine));
}

ObjectViewWidget *ConfigureTagsHelper::tagSetList() const
{
    return m_tagSetsPage ? m_tagSetsPage->tagSetList() : nullptr;
}

void ConfigureTagsHelper::retranslateUi()
{
    setHeaderText(tr("Configure Tag Sets"));
    if (HelperUndoManager *scope = undoManager())
        scope->undoText = tr("Configure tag sets");
    HelperWidget::retranslateUi();
}

bool ConfigureTagsHelper::showHelp()
{
    if (appEngine && appEngine->helpCenter())
        appEngine->helpCenter()->showTopic(QStringLiteral("configure_tags"));
    return true;
}

void ConfigureTagsHelper::onCreateNewTagSet()
{
    const uint32_t capacity = Archive::arrayCapacity(TagSet::ARRAY_ID, 0);
    // Tested before the behaviour page opens, so nobody picks a kind only to learn that there is
    // no room for it.
    if (Archive::arrayObjectCount(TagSet::ARRAY_ID, 0) < capacity) {
        setCurrentPage(BehaviourPage);
        return;
    }
    showMessageOverlay(this, tr("The tags couldn't be created."),
                       tr("The maximum number of %n set(s) of tags have already been created.", nullptr,
                          int(capacity)),
                       tr("Ok"));
}

void ConfigureTagsHelper::onEditTagSet(Archive::ObjectId tagSetId)
{
    // An existing set can be loaded before the switch; a new one is created only after it, in
    // onBehaviourChosen.
    m_tagSetPage->setTagSet(tagSetId);
    setCurrentPage(TagSetPage);
}

void ConfigureTagsHelper::onBehaviourChosen(const QVariant &data)
{
    // Data that holds no kind does not stop the creation; the type with value 0 is used.
    const TagSet::Type kind = data.canConvert<TagSet::Type>() ? data.value<TagSet::Type>() : TagSet::Type(0);
    // Navigating before creating means that a refused switch leaves no new set in the archive. If
    // the creation then fails, the user is taken back to the list.
    if (!setCurrentPage(TagSetPage))
        return;
    const Archive::ObjectId id = createTagSet(kind);
    if (id == Archive::INVALID_OBJECT) {
        returnToPage(TagSetsPageId);
        return;
    }
    m_tagSetPage->setTagSet(id);
}

Archive::ObjectId ConfigureTagsHelper::createTagSet(TagSet::Type kind)
{
    const QString failure = tr("Create tags");
    try {
        Archive::EditTransaction edit(0);
        // The leading :: is needed, because the member of the same name hides the free function.
        const Archive::ObjectId id = ::createTagSet(quint8(kind), appEngine ? appEngine->flavour() : nullptr);
        if (id == Archive::INVALID_OBJECT)
            return id;
        // A valid id is returned only after the commit, so the caller never opens a set whose
        // creation was not completed.
        edit.commit();
        return id;
    } catch (const Archive::archive_exception &error) {
        // The hooks may be unset, so they are tested first. Archive errors are caught ahead of
        // std::exception to pass their details on; in both cases the caller just sees
        // INVALID_OBJECT.
        if (auto &report = EditHooks::archiveError())
            report(failure, error);
    } catch (const std::exception &) {
        if (auto &report = EditHooks::otherError())
            report(failure);
    }
    return Archive::INVALID_OBJECT;
}

bool ConfigureTagsHelper::openChildPage(HelperPageId id)
{
    // Stays paused when the navigation succeeds; only a refusal resumes it here.
    m_tagSetPage->setUndoPaused(true);
    if (setCurrentPage(id))
        return true;
    // Refused (another navigation runs): the tag-set page stays and its edits
    // must go on being recorded.
    m_tagSetPage->setUndoPaused(false);
    return false;
}

void ConfigureTagsHelper::onCreateNewTag()
{
    // A second request that arrives after the switch is dropped, so it can't replace the tag the
    // user is already editing.
    if (!m_tagSetPage->isCurrentPage())
        return;
    // The page is prepared before it is shown. If the navigation is refused, resetToIdle drops
    // that preparation again.
    m_tagPage->prepareNewTag(m_tagSetPage->tagSetId());
    if (!openChildPage(TagPage))
        m_tagPage->resetToIdle();
}

void ConfigureTagsHelper::onEditTag(Archive::ObjectId tagId)
{
    if (!m_tagSetPage->isCurrentPage())
        return;
    m_tagPage->editTag(tagId);
    if (!openChildPage(TagPage))
        m_tagPage->resetToIdle();
}

void ConfigureTagsHelper::onEditPeriod(Archive::ObjectId eventId)
{
    if (!m_tagSetPage->isCurrentPage())
        return;
    // returnOneLevel later reads this id to reload the right set, so it is filled in before the
    // page opens and cleared if the page doesn't open.
    m_openPeriodPage->tagSetId = m_tagSetPage->tagSetId();
    m_openPeriodPage->selectPeriod(eventId);
    // Resets the mode that an earlier onAddPeriod may have left on.
    m_openPeriodPage->creating = false;
    if (!openChildPage(OpenPeriodPage)) {
        m_openPeriodPage->widget()->clear();
        m_openPeriodPage->tagSetId = Archive::INVALID_OBJECT;
    }
}

void ConfigureTagsHelper::onAddPeriod(const OpenPeriod &range)
{
    if (!m_tagSetPage->isCurrentPage())
        return;
    // One more period needs one free scheduled event, so with none left the user stays on the
    // tag-set page and gets the message.
    if (remainingCapacity(ScheduleBuilder::EVENT_ARRAY) < 1) {
        showMessageOverlay(this, tr("Not enough capcity to add new open period"),
                           tr("The maximum number of %n scheduled event(s) have already been created.", nullptr,
                              int(Archive::arrayCapacity(ScheduleBuilder::EVENT_ARRAY, 0))),
                           tr("Ok"));
        return;
    }
    m_openPeriodPage->tagSetId = m_tagSetPage->tagSetId();
    m_openPeriodPage->creating = true;
    if (!openChildPage(OpenPeriodPage)) {
        m_openPeriodPage->creating = false;
        m_openPeriodPage->tagSetId = Archive::INVALID_OBJECT;
        return;
    }
    // Created only once the page is open, so a refused navigation adds no period. On success the
    // new period is selected for editing.
    const Archive::ObjectId id = m_openPeriodPage->createPeriod(range);
    if (id == Archive::INVALID_OBJECT) {
        // The set has to be loaded again before its page returns, just as when a child page is
        // left normally.
        m_tagSetPage->setTagSet(m_openPeriodPage->tagSetId);
        returnToPage(TagSetPage);
        return;
    }
    m_openPeriodPage->selectPeriod(id);
}

bool ConfigureTagsHelper::returnOneLevel()
{
    HelperPage *page = currentPage();
    if (page == m_tagSetPage) {
        returnToPage(TagSetsPageId);
        return true;
    }
    if (page == m_tagPage || page == m_openPeriodPage) {
        // The child page knows which set it was opened for: a tag page through parentTagSetId(), a
        // period page through tagSetId.
        m_tagSetPage->setTagSet(page == m_tagPage ? m_tagPage->parentTagSetId() : m_openPeriodPage->tagSetId);
        returnToPage(TagSetPage);
        return true;
    }
    return false;
}

// Climbing a level means that the wizard stays open. From a tag page the first Finish shows the
// set and the second the list, both returning false; the third returns true.
bool ConfigureTagsHelper::finish() { return !returnOneLevel(); }

bool ConfigureTagsHelper::cancel()
{
    if (currentPage() == m_tagSetsPage) {
        HelperUndoManager *scope = undoManager();
        // The user is asked only when there is something to undo; with an empty stack, Cancel on
        // the list closes at once.
        if (scope && scope->stack()->canUndo())
            return m_tagSetsPage->confirmDiscardChanges();
        return true;
    }
    // Below the list, Cancel navigates just as Finish does and undoes nothing here.
    return !returnOneLevel();
}
