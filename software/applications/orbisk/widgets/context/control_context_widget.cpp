/*
 * Builds a grid of cards from a fixed table and puts the tag simulation list beside it. Each card
 * takes its click action from the engine's launch actions and its description from one property of
 * the project summary. Later changes arrive as signals: a summary value updates one card, binding
 * errors switch the marker on the interactions card, and a feature switch shows or hides the tag
 * list. Layout requests keep the first two columns equally wide.
 */
#include "orbisk/widgets/context/control_context_widget.h"

#include "orbisk/property_models/project_information_property_models.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/simulation/tag_simulation_widget.h"

#include "tarnix_widgets/property/abstract_property_model.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>

#include <algorithm>

namespace {

// One row of the table below; summary is the property id whose value the card describes, and a
// null objectName leaves the card unnamed.
struct CardSpec
{
    const char *objectName;
    int action;
    int summary;
    int row;
    int column;
};

// In the order of ControlContextWidget::Card.
constexpr CardSpec CARDS[ControlContextWidget::CardCount] = {
    {"configureTagsButton", HelperLaunchActions::ConfigureTags, 0, 0, 0},
    {"scheduleButton", HelperLaunchActions::ConfigureSchedule, 2, 0, 1},
    {nullptr, HelperLaunchActions::ConfigureInteractions, 4, 0, 2},
    {"tagScenesButton", HelperLaunchActions::TagScenes, 1, 1, 0},
    {nullptr, HelperLaunchActions::SetLocation, 3, 1, 1},
};

constexpr int LOCATION_SUMMARY = 3;

} // namespace

// The engine must not be null: it is used from the initialiser list on. The objects it hands out,
// such as the actions, the summary and the bindings, may be.
ControlContextWidget::ControlContextWidget(LumekAppEngine *engine, QWidget *parent)
    : TranslatableWidget(parent), GuiFeatureListener(engine->guiFeaturesManager()), m_engine(engine),
      m_grid(new QGridLayout), m_tags(new TagSimulationWidget(engine, this))
{
    m_grid->setSpacing(0);
    HelperLaunchActions *actions = engine->helperLaunchActions();
    for (int i = 0; i < CardCount; ++i) {
        const CardSpec &spec = CARDS[i];
        auto *card = new CardButton(this);
        if (spec.objectName)
            card->setObjectName(QLatin1String(spec.objectName));
        card->cardStyle.flags |= CardStyle::ShowIcon | CardStyle::ShowSubtitle;
        card->cardStyle.layout = CardStyle::Tile;
        card->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        if (actions)
            card->setDefaultAction(actions->action(spec.action));
        m_grid->addWidget(card, spec.row, spec.column);
        // The loop index is also the Card value, so a table in another order would make
        // m_cards[InteractionsCard] a different card.
        m_cards[size_t(i)] = card;
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(m_grid, 0);
    row->addWidget(m_tags, 1);

    watchFeature(TAGS_FEATURE, true);
    if (Tarnix::AbstractPropertyModel *summary = engine->projectSummaryPropertyModel())
        connect(summary, &Tarnix::AbstractPropertyModel::valueChanged, this, &ControlContextWidget::showSummary);
    if (LumekItemModels::IntegrationBindings *bindings = engine->integrationBindings())
        connect(bindings, &LumekItemModels::IntegrationBindings::bindingErrorsChanged, this,
                &ControlContextWidget::updateAttention);
    // Sets the first visibility of the tag list, which therefore has to exist by now.
    featuresChanged();
}

ControlContextWidget::~ControlContextWidget() = default;

// Summary ids differ from card positions: id 1 belongs to TagScenesCard and id 2 to ScheduleCard,
// so the table has to be searched.
CardButton *ControlContextWidget::cardOfSummary(int propertyId) const
{
    for (int i = 0; i < CardCount; ++i)
        if (CARDS[i].summary == propertyId)
            return m_cards[size_t(i)];
    return nullptr;
}

void ControlContextWidget::showSummary(int propertyId, const QVariant &value)
{
    CardButton *card = cardOfSummary(propertyId);
    if (!card)
        return;
    QString text = value.toString();
    // Each part of the location on a line of its own.
    if (propertyId == LOCATION_SUMMARY)
        text.replace(QStringLiteral(", "), QString(QChar(0x2028)));
    // An invalid value turns into an empty string and clears the description.
    card->setDescription(text);
}

void ControlContextWidget::retranslateUi()
{
    Tarnix::AbstractPropertyModel *summary = m_engine->projectSummaryPropertyModel();
    // CardCount can bound the ids because the table uses 0 to 4 once each. Without a summary model
    // the descriptions are cleared.
    for (int id = 0; id < CardCount; ++id)
        showSummary(id, summary ? summary->value(id) : QVariant());
}

void ControlContextWidget::updateAttention()
{
    CardButton *card = m_cards[InteractionsCard];
    const LumekItemModels::IntegrationBindings *bindings = m_engine->integrationBindings();
    if (bindings && bindings->hasProblems())
        card->cardStyle.flags |= CardStyle::ShowMarker;
    else
        card->cardStyle.flags &= ~quint32(CardStyle::ShowMarker);
    // The flags are a plain field, so changing them does not repaint the card by itself.
    card->update();
}

void ControlContextWidget::equaliseColumns()
{
    // Cards that a feature switch hides leave no empty column behind.
    int widest = 0;
    // The interactions card sits alone in column 2 and is left out. With widths of 120 and 150
    // both columns get at least 150; with all four cards hidden they get 0.
    for (int i : {TagsCard, TagScenesCard, ScheduleCard, LocationCard})
        if (m_cards[size_t(i)]->isVisibleTo(this))
            widest = std::max(widest, m_cards[size_t(i)]->sizeHint().width());
    m_grid->setColumnMinimumWidth(0, widest);
    m_grid->setColumnMinimumWidth(1, widest);
}

bool ControlContextWidget::event(QEvent *event)
{
    // Qt sends this when a child's size hint or visibility changes, for example after a longer
    // summary.
    if (event->type() == QEvent::LayoutRequest)
        equaliseColumns();
    return TranslatableWidget::event(event);
}

void ControlContextWidget::featuresChanged() { m_tags->setVisible(!featureDisabled(TAGS_FEATURE)); }
