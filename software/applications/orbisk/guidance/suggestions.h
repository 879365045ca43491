#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>

class GuiFeaturesManager;
class PatchCache;

namespace Archive {
class ArrayTransponder;
struct ArrayChangeSignal;
}

// A first step that the home page suggests for the open project; complete
// once the project shows that work, counted from the project itself.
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

// Holds the object count of one array of the current database, kept by a
// transponder; every change of the count is announced.
class CountingSuggestion : public Suggestion
{
    Q_OBJECT
public:
    explicit CountingSuggestion(quint32 arrayId);
    ~CountingSuggestion() override;
    quint64 count() const { return m_count; }

protected:
    virtual void countChanged(bool wasComplete);

private:
    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
    quint64 m_count = 0;
};

class AddFixtureSuggestion : public CountingSuggestion
{
    Q_OBJECT
public:
    AddFixtureSuggestion();
    QUuid uuid() const override;
    QString title() const override;
    QString description() const override;
    bool isComplete() const override;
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
    QString description() const override;
    bool isComplete() const override;
    QUuid walkthroughUuid() const override;

private:
    PatchCache &m_patchCache;
    bool m_patched;
};

// A project starts with one space: only a second one shows the work.
class AddSpaceSuggestion : public CountingSuggestion
{
    Q_OBJECT
public:
    AddSpaceSuggestion();
    QUuid uuid() const override;
    QString title() const override;
    QString description() const override;
    bool isComplete() const override;
    QUuid walkthroughUuid() const override;

protected:
    void countChanged(bool wasComplete) override;
};

class AddTagSuggestion : public CountingSuggestion
{
    Q_OBJECT
public:
    AddTagSuggestion();
    QUuid uuid() const override;
    QString title() const override;
    QString description() const override;
    bool isComplete() const override;
    QUuid walkthroughUuid() const override;
};

// Counts scenes other than the spaces' Off scenes.
class AddSceneSuggestion : public Suggestion
{
    Q_OBJECT
public:
    AddSceneSuggestion();
    ~AddSceneSuggestion() override;
    QUuid uuid() const override;
    QString title() const override;
    QString description() const override;
    bool isComplete() const override;
    QUuid walkthroughUuid() const override;

private:
    void scenesChanged(const Archive::ArrayChangeSignal &signal);

    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
    qint32 m_count = 0;
};

// Counts the links between tags and scenes.
class TagSceneSuggestion : public Suggestion
{
    Q_OBJECT
public:
    TagSceneSuggestion();
    ~TagSceneSuggestion() override;
    QUuid uuid() const override;
    QString title() const override;
    QString description() const override;
    bool isComplete() const override;
    QUuid walkthroughUuid() const override;

private:
    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
    qint64 m_links = 0;
};

// Its description names tags only when scene changes by tags were on when
// it was made.
class ScheduleEventSuggestion : public CountingSuggestion
{
    Q_OBJECT
public:
    explicit ScheduleEventSuggestion(GuiFeaturesManager *features);
    GuiFeaturesManager *features() const { return m_features; }
    QUuid uuid() const override;
    QString title() const override;
    QString description() const override;
    bool isComplete() const override;
    QUuid walkthroughUuid() const override;

private:
    GuiFeaturesManager *m_features;
    bool m_tagsOn;
};
