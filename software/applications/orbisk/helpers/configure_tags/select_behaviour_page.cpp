/*
 * Fills a wizard menu with one entry per offered tag set kind and disables the kinds that have
 * reached their limit. The constructor adds the entries without texts, keyed by kind. Each call of
 * entered() counts the existing sets again, keeps the outcome in availableKinds and then writes
 * the texts from it.
 */
#include "orbisk/helpers/configure_tags/select_behaviour_page.h"

#include "orbisk/shell/tag_set_type_description.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/display_names.h"

namespace {
constexpr quint64 CUSTOM_LIMIT = 20;
}

const std::vector<TagSet::Type> &SelectBehaviourPage::offeredKinds()
{
    static const std::vector<TagSet::Type> kinds{TagSet::DayNight, TagSet::TwentyFourHourRhythm,
                                                 TagSet::OpeningTimes, TagSet::TypeOfDay,
                                                 TagSet::Season,   TagSet::RotaryDial,
                                                 TagSet::Custom};
    return kinds;
}

SelectBehaviourPage::SelectBehaviourPage(QWidget *wizard) : HelperMenuPage(wizard), availableKinds(255)
{
    setObjectName(QStringLiteral("selectBehaviourPage"));
    qRegisterMetaType<TagSet::Type>("TagSet::Type");
    // The menu finds its entries by comparing their data.
    if (!QMetaType::hasRegisteredComparators<TagSet::Type>())
        QMetaType::registerComparators<TagSet::Type>();
    QList<HelperMenuItem> items;
    // Title and description stay empty here. The kind stored as data is the key by which setItem
    // and setItemEnabled find the entry later.
    for (TagSet::Type kind : offeredKinds())
        items.append({QString(), QString(), 1, QVariant::fromValue(kind)});
    setItems(items);
}

void SelectBehaviourPage::entered()
{
    // Must come before retranslateUi, which reads availableKinds to choose between the description
    // and the "Already added" text.
    updateAvailability();
    retranslateUi();
}

void SelectBehaviourPage::retranslateUi()
{
    setTitle(tr("Select a behaviour for the tags"));
    for (TagSet::Type kind : offeredKinds())
        setItem(QVariant::fromValue(kind), DisplayNames::tagSetKindName(kind),
                availableKinds.testBit(kind) ? tagSetTypeDescription(kind) : tr("Already added to the project"));
}

void SelectBehaviourPage::updateAvailability()
{
    for (TagSet::Type kind : offeredKinds()) {
        // With 19 custom sets the entry stays enabled, with 20 it is disabled; any other kind is
        // disabled by its first set.
        const quint64 limit = kind == TagSet::Custom ? CUSTOM_LIMIT : 1;
        const bool available = UsageTracker::tagSetCountOfKind(kind, 0) < limit;
        if (available)
            availableKinds.setBit(kind, false);
        else
            availableKinds.clearBit(kind);
        setItemEnabled(QVariant::fromValue(kind), available);
    }
}
