/*
 * Two ways of working share one ghost item: placing a model chosen by key, and moving or copying
 * the station handed to beginMove(). The protected overrides do the edits, and through them a
 * finished placement resets the key, which ends the tool.
 */
#pragma once

// Places touch stations on the plan, and moves or copies a station marker
// dragged on the plan into whatever space lies under the drop.

#include "orbisk/widgets/plan/item_painter.h"
#include "orbisk/widgets/plan/lumek_plan_items.h"
#include "orbisk/widgets/plan/lumek_plan_services.h"
#include "orbisk/widgets/plan/states/lumek_state_text.h"

#include <QUuid>

#include <functional>

class LumekAppEngine;
struct StationModel;

using StationModelKey = QUuid;

class StationPainter : public ItemPainter
{
    Q_OBJECT
public:
    // Runs the touch station wizard for a model at a location; the wizard
    // creates the station itself.
    using TouchStationWizard = std::function<void(LumekAppEngine *engine, const StationModel &model,
                                                  const SpaceLocation &location)>;

    explicit StationPainter(LumekAppEngine *engine);
    ~StationPainter() override;

    LumekStateText *stateText() { return &m_stateText; }
    StationModelKey stationModelKey() const { return m_stationModelKey; }
    // 0xFFFFFFFF when no station is being moved.
    Archive::ObjectId sourceStationId() const { return m_sourceStationId; }
    bool libraryDrag() const { return m_libraryDrag; }
    // Points to a member: it lives as long as the painter and must not be deleted by the caller.
    LumekPlanStationItem *ghostItem() { return &m_ghost; }

    void setStationModelKey(const StationModelKey &key);
    void selectModel(const StationModelKey &key);
    void startDrag(const StationModelKey &key, QObject *source);
    void beginMove(Archive::ObjectId stationId, const QPointF &scenePos) override;
    void updateTexts();
    void clear() override;

    // Applies to every painter in the process; an empty function restores the default wizard.
    static void setTouchStationWizard(TouchStationWizard wizard);

signals:
    // Emitted after texts and ghost are updated; beginMove() and clear() change the key without
    // it.
    void stationModelKeyChanged(const StationModelKey &key);

protected:
    void spaceColourChanged(quint32 rgba) override;
    void place(const SpaceLocation &location, bool single) override;
    void placeCopy(const SpaceLocation &location) override;
    void moveTo(const SpaceLocation &location) override;
    void finishPainting() override;

private:
    const StationModel *entry(const StationModelKey &key) const;
    void showGhost();

    LumekAppEngine *m_engine;
    LumekStateText m_stateText;
    StationModelKey m_stationModelKey;
    Archive::ObjectId m_sourceStationId = 0xFFFFFFFFu;
    // True only while startDrag() runs.
    bool m_libraryDrag = false;
    // Declared before m_ghost, whose constructor takes its address, and so destroyed after it.
    LumekPlanServices m_ghostServices;
    LumekPlanStationItem m_ghost;
};
