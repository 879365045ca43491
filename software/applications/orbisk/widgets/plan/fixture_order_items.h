#pragma once

// The plan's fixture order overlay: while the order editor runs, a node at
// the centre of each order number's instances, a line from it to each of
// them, links from one number's node to the next (dotted across a gap), and
// a marker on every instance of the space being ordered. The markers are
// made once when shown; an order change redraws only the chain.

#include <QObject>
#include <QPointer>

#include <vector>

class FixtureOrderEditor;
class LumekPlanItemProvider;
class QGraphicsItem;
class QGraphicsScene;
class bitvector;

class FixtureOrderItems : public QObject
{
    Q_OBJECT
public:
    FixtureOrderItems(QGraphicsScene *scene, LumekPlanItemProvider *provider);
    ~FixtureOrderItems() override;

    QGraphicsScene *scene() const { return m_scene; }
    LumekPlanItemProvider *provider() const { return m_provider; }

    // Follows the editor's changes until hidden; a null editor shows nothing.
    void show(FixtureOrderEditor *editor);
    void hide();
    bool isShown() const { return !m_editor.isNull(); }
    // The markers, then the chain's nodes and lines.
    std::vector<QGraphicsItem *> items() const;
    const std::vector<QGraphicsItem *> &markers() const { return m_markers; }
    const std::vector<QGraphicsItem *> &chain() const { return m_items; }

private:
    void rebuild();
    void makeMarkers();
    void removeItems(std::vector<QGraphicsItem *> &items);
    void add(QGraphicsItem *item, std::vector<QGraphicsItem *> &into);

    QGraphicsScene *m_scene;
    LumekPlanItemProvider *m_provider;
    QPointer<FixtureOrderEditor> m_editor;
    QMetaObject::Connection m_following;
    std::vector<QGraphicsItem *> m_markers;
    std::vector<QGraphicsItem *> m_items;
};
