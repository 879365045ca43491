#pragma once

// Places new scenes on the plan, and moves or copies a scene marker dragged
// on the plan, always inside the space the scene came from.

#include "orbisk/widgets/plan/item_painter.h"
#include "orbisk/widgets/plan/lumek_plan_items.h"
#include "orbisk/widgets/plan/lumek_plan_services.h"
#include "orbisk/widgets/plan/states/lumek_state_text.h"

class LumekAppEngine;

class ScenePainter : public ItemPainter
{
    Q_OBJECT
public:
    static constexpr quint8 NoType = 255;

    explicit ScenePainter(LumekAppEngine *engine);
    ~ScenePainter() override;

    LumekStateText *stateText() { return &m_stateText; }
    quint8 sceneType() const { return m_sceneType; }
    Archive::ObjectId sourceSceneId() const { return m_sourceSceneId; }
    Archive::ObjectId sourceSpaceId() const { return m_sourceSpaceId; }
    LumekPlanSceneItem *ghostItem() { return &m_ghost; }

    void setSceneType(quint8 type);
    void startDrag(quint8 type, QObject *source);
    void beginMove(Archive::ObjectId sceneId, const QPointF &scenePos) override;
    void updateTitle();
    void retranslate();
    void clear() override;

signals:
    void sceneTypeChanged(quint8 type);

protected:
    bool isLocationAllowed() override;
    void spaceColourChanged(quint32 rgba) override;
    void place(const SpaceLocation &location, bool single) override;
    void placeCopy(const SpaceLocation &location) override;
    void moveTo(const SpaceLocation &location) override;
    void finishPainting() override;

private:
    void showGhost(quint8 type);
    SpaceLocation inSourceSpace(const SpaceLocation &location) const;

    LumekAppEngine *m_engine;
    LumekStateText m_stateText;
    quint8 m_sceneType = NoType;
    Archive::ObjectId m_sourceSceneId = 0xFFFFFFFFu;
    Archive::ObjectId m_sourceSpaceId = 0xFFFFFFFFu;
    // The ghost belongs to no plan: it has no services of its own to ask.
    LumekPlanServices m_ghostServices;
    LumekPlanSceneItem m_ghost;
};
