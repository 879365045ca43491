#pragma once

#include "orbisk/models/object_model_services.h"

class LumekAppEngine;

// The list models' view of the engine. Space colours and ranks come from the
// space display data, the object under the mouse from the plan's tracker,
// scene states from the scene state monitor.
class EngineModelServices : public ObjectModelServices
{
    Q_OBJECT
public:
    explicit EngineModelServices(LumekAppEngine *engine);

    LumekUndoManager *undoManager() const override;
    LumekSelectionManager *selectionManager() const override;
    QColor spaceColour(Archive::ObjectId space) const override;
    quint32 spaceOrder(Archive::ObjectId space) const override;
    Archive::ObjectId objectUnderMouse(Archive::ArrayId arrayId) const override;
    quint8 sceneState(Archive::ObjectId scene) const override;
    std::optional<QIcon> mediaThumbnail(Archive::ObjectId clip) override;

private:
    LumekAppEngine *m_engine;
};
