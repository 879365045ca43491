#pragma once

// The background images of a project that does not exist yet: kept in a
// list of their own, edited without undo, handed to the new project whole.
// An element's id is its place in the list.

#include "orbisk/helpers/configure_canvas/background_element_model.h"

#include <QUuid>

#include <map>
#include <memory>
#include <vector>

class NewProjectBackgroundElementModel : public BackgroundElementModel
{
    Q_OBJECT

public:
    explicit NewProjectBackgroundElementModel(BackgroundElementPropertyModel *propertyModel,
                                              QObject *parent = nullptr);
    ~NewProjectBackgroundElementModel() override;

    int count() const override;
    int elementIdAt(int index) const override { return index; }
    const BackgroundElement *element(int id) const override;
    void loadLayer(Tarnix::ImageLayer &layer, int id) override;
    // Refused, with the project's capacity message, once the list is full.
    void createElement(const BackgroundElement &element) override;
    void deleteElements(const IdSet &ids) override;
    void replaceElement(int id, const BackgroundElement &element) override;
    void clearElements() override;
    bool offsetElements(const IdSet &ids, const QPointF &offset) override;
    void raiseElements(const IdSet &ids) override;
    void lowerElements(const IdSet &ids) override;
    void bringElementsToTop(const IdSet &ids) override;
    void sendElementsToBottom(const IdSet &ids) override;

    // Copies, bottom first.
    std::vector<BackgroundElement> takeElements() const;
    // The union of the readable images on the canvas.
    QRectF bounds() const;

protected:
    QString storedImagePath(int id) const override;

private:
    void assignResourceId(BackgroundElement &element);
    void moveElements(const IdSet &ids, int target);
    int lowestIndex(const IdSet &ids) const;
    void changed();

    std::vector<std::unique_ptr<BackgroundElement>> m_elements;
    std::map<QString, QUuid> m_resourceIds;
    mutable QRectF m_bounds;
};
