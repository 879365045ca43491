/*
 * Gives the background element interface a store in the archive: queries are answered from a held
 * copy of the list, and edits leave as commands through one private push(). The private callbacks
 * refresh that copy when the archive reports a change.
 */
#pragma once

// The background images of the open project's canvas (layout 0): every edit
// is an undo command, and the list follows the archive's commits.

#include "orbisk/helpers/configure_canvas/background_element_model.h"

#include "tarnix_core/archive/object_ptr.h"

#include <QList>

#include <memory>
#include <vector>

class LumekAppEngine;
class ArchiveCommand;
namespace Archive {
class ArrayTransponder;
class ObjectTransponder;
} // namespace Archive

class ProjectBackgroundElementModel : public BackgroundElementModel
{
    Q_OBJECT

public:
    ProjectBackgroundElementModel(LumekAppEngine *engine, BackgroundElementPropertyModel *propertyModel,
                                  QObject *parent = nullptr);
    // Defined in the source file, where the transponder types are complete; the unique_ptr members
    // could not be destroyed with only the forward declarations above.
    ~ProjectBackgroundElementModel() override;

    int count() const override;
    int elementIdAt(int index) const override;
    const BackgroundElement *element(int id) const override;
    void loadLayer(Tarnix::ImageLayer &layer, int id) override;
    void createElement(const BackgroundElement &element) override;
    void deleteElements(const IdSet &ids) override;
    void replaceElement(int id, const BackgroundElement &element) override;
    void clearElements() override;
    bool offsetElements(const IdSet &ids, const QPointF &offset) override;
    void raiseElements(const IdSet &ids) override;
    void lowerElements(const IdSet &ids) override;
    void bringElementsToTop(const IdSet &ids) override;
    void sendElementsToBottom(const IdSet &ids) override;

    // Replaces the whole list and keeps the selection of ids that are still in it.
    void loadElements(const QList<quint32> &ids);

protected:
    QString storedImagePath(int id) const override;

private:
    void connectArchive();
    void onElementsArrayChanged();
    void onLayoutChanged();
    // False when there is no undo manager to take the command or when it refuses the command.
    bool push(std::unique_ptr<ArchiveCommand> command);
    void pushZOrder(const IdSet &ids, int beforeId);

    // May be null; push() checks it before use.
    LumekAppEngine *m_engine;
    std::vector<Archive::ObjectPtr<BackgroundElement>> m_elements;
    // The ids of m_elements, index by index. Both must change together.
    QList<quint32> m_listed;
    std::unique_ptr<Archive::ArrayTransponder> m_elementsTransponder;
    std::unique_ptr<Archive::ObjectTransponder> m_layoutTransponder;
};
