#pragma once

// The plan's fixture order overlay. It draws nothing yet: the scene holds
// it so that the order editor has one place to show its chain.

#include <QObject>

class LumekPlanItemProvider;
class QGraphicsScene;

class FixtureOrderItems : public QObject
{
    Q_OBJECT
public:
    FixtureOrderItems(QGraphicsScene *scene, LumekPlanItemProvider *provider)
        : m_scene(scene), m_provider(provider)
    {
    }

    QGraphicsScene *scene() const { return m_scene; }
    LumekPlanItemProvider *provider() const { return m_provider; }

private:
    QGraphicsScene *m_scene;
    LumekPlanItemProvider *m_provider;
};
