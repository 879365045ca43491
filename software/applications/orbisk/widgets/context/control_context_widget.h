#pragma once

#include "lx_engine/appengine/gui_features_manager.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QVariant>

#include <array>

class CardButton;
class LumekAppEngine;
class QGridLayout;
class TagSimulationWidget;

// The control tab: cards that open the tags, schedule, interactions, scene
// tagging and location wizards, each with a summary of what the project
// holds, beside the list of tags to switch while simulating.
class ControlContextWidget : public TranslatableWidget<QWidget, Ui::NoForm>, public GuiFeatureListener
{
    Q_OBJECT
public:
    enum Card { TagsCard, ScheduleCard, InteractionsCard, TagScenesCard, LocationCard, CardCount };
    static constexpr int TAGS_FEATURE = 42;

    ControlContextWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~ControlContextWidget() override;

    void retranslateUi() override;
    void featuresChanged() override;

    CardButton *card(int card) const { return m_cards[size_t(card)]; }
    TagSimulationWidget *tagSimulation() const { return m_tags; }
    QGridLayout *grid() const { return m_grid; }
    // The card that shows summary property id, or null.
    CardButton *cardOfSummary(int propertyId) const;

protected:
    bool event(QEvent *event) override;

private:
    void showSummary(int propertyId, const QVariant &value);
    void updateAttention();
    void equaliseColumns();

    LumekAppEngine *m_engine;
    std::array<CardButton *, CardCount> m_cards{};
    QGridLayout *m_grid;
    TagSimulationWidget *m_tags;
};
