#pragma once

// The steps that lead from the control tab into the tag, schedule and scene
// tagging wizards. Wizard windows are told apart by their exact class: the
// scene tagging wizard reports the frame's own class.

#include "orbisk/appengine/walkthrough/walkthrough.h"

#include <memory>

namespace Archive {
class ArrayTransponder;
}

// Completes when a window whose own class is exactly the given one is shown.
class OpenWizardStep : public NamedWidgetStep
{
    Q_OBJECT
public:
    OpenWizardStep(LumekAppEngine *engine, const QString &buttonName, const char *wizardClassName);
    bool observeEvent(QObject *receiver, QEvent *event) override;

private:
    const char *m_wizardClassName;
};

class OpenConfigureTagsHelper : public OpenWizardStep
{
    Q_OBJECT
public:
    explicit OpenConfigureTagsHelper(LumekAppEngine *engine);
    QString prompt() const override;
};

class OpenScheduleHelper : public OpenWizardStep
{
    Q_OBJECT
public:
    explicit OpenScheduleHelper(LumekAppEngine *engine);
    QString prompt() const override;
};

class OpenSceneTaggingHelper : public OpenWizardStep
{
    Q_OBJECT
public:
    explicit OpenSceneTaggingHelper(LumekAppEngine *engine);
    QString prompt() const override;
};

// Points at the tool button of an action and completes when it triggers.
class TriggerActionStep : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit TriggerActionStep(QAction *action);
};

class AddTagSet : public TriggerActionStep
{
    Q_OBJECT
public:
    explicit AddTagSet(LumekAppEngine *engine);
    QString prompt() const override;
};

class AddEvent : public TriggerActionStep
{
    Q_OBJECT
public:
    explicit AddEvent(LumekAppEngine *engine);
    QString prompt() const override;
};

class SelectBehaviour : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit SelectBehaviour(LumekAppEngine *engine);
    QString prompt() const override;
    QString detail() const override;

private:
    QPointer<QWidget> m_wizard;
};

class ConfigureTagSet : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit ConfigureTagSet(LumekAppEngine *engine);
    QString prompt() const override;
    QString detail() const override;

private:
    QPointer<QWidget> m_page;
};

class SelectScene : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit SelectScene(LumekAppEngine *engine);
    QString prompt() const override;
};

// Completes on a committed change of the tags of a scene that existed
// before it; added and removed scenes do not count.
class SetSceneTags : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit SetSceneTags(LumekAppEngine *engine);
    ~SetSceneTags() override;
    QString prompt() const override;

private:
    std::unique_ptr<Archive::ArrayTransponder> m_scenes;
};

// The tag wizard open below the main window, by its exact class.
QWidget *configureTagsHelper(LumekAppEngine *engine);
