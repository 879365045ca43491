#pragma once

// The background images of a canvas while a wizard edits them: their list
// in stacking order, a selection, one image layer each behind the arrange
// scene, the actions that edit them and the bookkeeping of one image edit.
// Storage and the edits themselves belong to the subclass.

#include "lx_objects/background_element.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <map>
#include <memory>

class ArrangeBackgroundElementScene;
class BackgroundElementPropertyModel;
class QAction;
namespace Tarnix {
class ImageLayer;
class LayerCompositor;
} // namespace Tarnix

class BackgroundElementModel : public QObject
{
    Q_OBJECT

public:
    // The capacity of the elements' array: ids index the selection.
    static constexpr int Capacity = 300;
    using IdSet = bitvector;

    enum SelectFlag { Set = 1, Clear = 2, ClearAll = 4 };
    enum ActionId {
        AddAction = 0,
        EditBackgroundAction,
        EditAction,
        DeleteAction,
        ClearAction,
        RaiseAction,
        LowerAction,
        BringToTopAction,
        SendToBottomAction,
        ActionCount
    };

    BackgroundElementModel(BackgroundElementPropertyModel *propertyModel, QObject *parent = nullptr);
    ~BackgroundElementModel() override;

    virtual int count() const = 0;
    virtual int elementIdAt(int index) const = 0;
    virtual const BackgroundElement *element(int id) const = 0;
    virtual void loadLayer(Tarnix::ImageLayer &layer, int id) = 0;
    virtual void createElement(const BackgroundElement &element) = 0;
    virtual void deleteElements(const IdSet &ids) = 0;
    virtual void replaceElement(int id, const BackgroundElement &element) = 0;
    virtual void clearElements() = 0;
    virtual bool offsetElements(const IdSet &ids, const QPointF &offset) = 0;
    virtual void raiseElements(const IdSet &ids) = 0;
    virtual void lowerElements(const IdSet &ids) = 0;
    virtual void bringElementsToTop(const IdSet &ids) = 0;
    virtual void sendElementsToBottom(const IdSet &ids) = 0;

    void retranslateActions();
    void updatePalette();
    void setCanvasSize(const QSize &size);
    void updateActions();

    void select(int id, int flags);
    void selectElements(const IdSet &ids, int flags);
    void clearSelection();
    bool isSelected(int id) const;
    const IdSet &selection() const { return m_selection; }
    int elementAt(const QPointF &point) const;
    Tarnix::ImageLayer &layer(int id) const;
    bool hasLayer(int id) const { return m_layers.count(id) != 0; }
    QRectF selectionBounds() const;

    bool moveSelection(const QPointF &offset, bool commit);
    void resetLayerPositions();

    void startNewEdit();
    void startEditSelected();
    void commitEdit();
    void cancelEdit();
    bool isEditing() const { return m_editing; }
    int editTarget() const { return m_editTarget; }

    void rebuildLayers();

    QAction *action(ActionId id) const { return m_actions[id]; }
    ArrangeBackgroundElementScene *arrangeScene() const { return m_scene; }
    BackgroundElementPropertyModel *propertyModel() const { return m_propertyModel; }
    const std::shared_ptr<Tarnix::LayerCompositor> &compositor() const { return m_compositor; }

    // Where the selected ids go for each z-order operation; -1 is the end.
    int raiseBeforeId() const;
    int lowerBeforeId() const;
    int sendToBottomBeforeId() const;

    static IdSet emptyIds() { return IdSet(Capacity); }

signals:
    void editStarted();
    void elementsChanged();

protected:
    // The stored copy of an element's image, when the subclass keeps one.
    virtual QString storedImagePath(int) const { return QString(); }
    // The layer of one element at its stored place, by the rule the plan uses.
    static void placeLayer(Tarnix::ImageLayer &layer, const BackgroundElement &element);

private:
    void createActions();
    int indexOf(int id) const;
    int lowestSelectedIndex() const;
    void invalidateScene();

    BackgroundElementPropertyModel *m_propertyModel;
    ArrangeBackgroundElementScene *m_scene = nullptr;
    QAction *m_actions[ActionCount] = {};
    IdSet m_selection;
    int m_editTarget = -1;
    bool m_editing = false;
    std::shared_ptr<Tarnix::LayerCompositor> m_compositor;
    std::map<int, std::shared_ptr<Tarnix::ImageLayer>> m_layers;
};
