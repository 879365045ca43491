#pragma once

#include "tarnix_core/archive/object_base.h"

#include <QColor>
#include <QIcon>
#include <QObject>

#include <optional>

class LumekSelectionManager;
class LumekUndoManager;

// What the list models, proxies and bridges need of the application engine,
// so that they can be built over a project without a whole engine.
class ObjectModelServices : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ObjectModelServices() override;

    virtual LumekUndoManager *undoManager() const = 0;
    virtual LumekSelectionManager *selectionManager() const = 0;
    // The space's display colour (invalid for no space) and display order
    // (all ones for none).
    virtual QColor spaceColour(Archive::ObjectId space) const = 0;
    virtual quint32 spaceOrder(Archive::ObjectId space) const = 0;
    // The plan object under the mouse when it is of that array, else all ones.
    virtual Archive::ObjectId objectUnderMouse(Archive::ArrayId arrayId) const = 0;
    virtual quint8 sceneState(Archive::ObjectId scene) const = 0;
    // Also asks for the thumbnail to be loaded when it is not cached.
    virtual std::optional<QIcon> mediaThumbnail(Archive::ObjectId clip) = 0;

signals:
    void spaceColoursChanged();
    void spaceOrderChanged();
    void itemUnderMouseChanged(quint32 arrayId, quint32 objectId);
    void sceneStateChanged(quint32 sceneId, quint8 state);
};
