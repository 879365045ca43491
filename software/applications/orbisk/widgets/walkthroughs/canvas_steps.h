#pragma once

// The steps of the walkthroughs done on the plan canvas: each is created
// when entered, so it finds what the previous step has just shown.

#include "orbisk/appengine/walkthrough/walkthrough.h"

#include <memory>

class FixturePainter;
class ObjectAddedTransponder;
class QAbstractState;
class ScenePainter;

class SelectFixtureType : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit SelectFixtureType(LumekAppEngine *engine);
    QString prompt() const override;
    bool observeEvent(QObject *receiver, QEvent *event) override;

private:
    FixturePainter *m_painter;
    QPointer<QWidget> m_painterWidget;
};

// Completes on any added object of its array, whatever added it.
class AddObjectStep : public NamedWidgetStep
{
    Q_OBJECT
public:
    AddObjectStep(LumekAppEngine *engine, quint32 arrayId);
    ~AddObjectStep() override;

private:
    std::unique_ptr<ObjectAddedTransponder> m_added;
};

class AddFixture : public AddObjectStep
{
    Q_OBJECT
public:
    explicit AddFixture(LumekAppEngine *engine);
    QString prompt() const override;
};

class FinishFixturePainter : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit FinishFixturePainter(LumekAppEngine *engine);
    QString prompt() const override;
};

class ActivateScenePainter : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit ActivateScenePainter(LumekAppEngine *engine);
    QString prompt() const override;
    bool observeEvent(QObject *receiver, QEvent *event) override;

private:
    ScenePainter *m_painter;
    QPointer<QWidget> m_painterWidget;
};

class AddScene : public AddObjectStep
{
    Q_OBJECT
public:
    explicit AddScene(LumekAppEngine *engine);
    QString prompt() const override;
};

class ActivateSpacePainter : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit ActivateSpacePainter(LumekAppEngine *engine);
    QString prompt() const override;
    bool observeEvent(QObject *receiver, QEvent *event) override;

private:
    QAbstractState *m_spacePainter;
    QPointer<QWidget> m_painterWidget;
};

class AddRectangularSpace : public AddObjectStep
{
    Q_OBJECT
public:
    explicit AddRectangularSpace(LumekAppEngine *engine);
    QString prompt() const override;
};

class FinishSpacePainter : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit FinishSpacePainter(LumekAppEngine *engine);
    QString prompt() const override;
};

class DragFixture : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit DragFixture(LumekAppEngine *engine);
    QString prompt() const override;
    bool observeEvent(QObject *receiver, QEvent *event) override;

private:
    LumekAppEngine *m_engine;
};

// A drop anywhere but on the patch is refused: the user has left the path,
// and dropping the fixtures elsewhere would move them.
class DropFixturesOnPatch : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit DropFixturesOnPatch(LumekAppEngine *engine);
    QString prompt() const override;
    bool observeEvent(QObject *receiver, QEvent *event) override;

private:
    LumekAppEngine *m_engine;
};

// The plan in view and no popover of the painter panel left open.
void prepareCanvasWalkthrough(LumekAppEngine *engine, bool closePainterPopovers);
