#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

class GuiFeaturesManager;
class PatchCache;

// A first step that the home page suggests for the open project.
class Suggestion : public QObject
{
    Q_OBJECT
public:
    virtual QUuid uuid() const = 0;
    virtual QString title() const = 0;
    virtual QString description() const { return QString(); }
    virtual bool isComplete() const { return false; }
    // The walkthrough that teaches the task.
    virtual QUuid walkthroughUuid() const = 0;

signals:
    void completeChanged(bool complete);
};

class AddFixtureSuggestion : public Suggestion
{
    Q_OBJECT
public:
    QUuid uuid() const override;
    QString title() const override;
    QUuid walkthroughUuid() const override;
};

// Follows the patch, which decides whether a fixture is patched.
class PatchFixtureSuggestion : public Suggestion
{
    Q_OBJECT
public:
    explicit PatchFixtureSuggestion(PatchCache &patchCache);
    QUuid uuid() const override;
    QString title() const override;
    QUuid walkthroughUuid() const override;

private:
    PatchCache &m_patchCache;
};

class AddSpaceSuggestion : public Suggestion
{
    Q_OBJECT
public:
    QUuid uuid() const override;
    QString title() const override;
    QUuid walkthroughUuid() const override;
};

class AddTagSuggestion : public Suggestion
{
    Q_OBJECT
public:
    QUuid uuid() const override;
    QString title() const override;
    QUuid walkthroughUuid() const override;
};

class AddSceneSuggestion : public Suggestion
{
    Q_OBJECT
public:
    QUuid uuid() const override;
    QString title() const override;
    QUuid walkthroughUuid() const override;
};

class TagSceneSuggestion : public Suggestion
{
    Q_OBJECT
public:
    QUuid uuid() const override;
    QString title() const override;
    QUuid walkthroughUuid() const override;
};

class ScheduleEventSuggestion : public Suggestion
{
    Q_OBJECT
public:
    explicit ScheduleEventSuggestion(GuiFeaturesManager *features);
    GuiFeaturesManager *features() const { return m_features; }
    QUuid uuid() const override;
    QString title() const override;
    QUuid walkthroughUuid() const override;

private:
    GuiFeaturesManager *m_features;
};
