/*
 * Declares three cooperating families: availabilities that say whether a walkthrough may start,
 * walkthroughs that carry an identity and title, and sequences that represent one run.
 * CatalogueWalkthrough joins them by asking its availability before it calls the subclass's
 * newSequence(). Each concrete walkthrough nests its own Sequence, and some nest their
 * Availability as well. The engine is held by plain pointer throughout and is never owned here.
 */
#pragma once

// The eight walkthroughs, their availabilities and the sequences that
// create their steps. Identities are fixed: progress is stored under them.

#include "orbisk/appengine/walkthrough/walkthrough.h"

#include <memory>
#include <vector>

class QAbstractState;

namespace Archive {
// A forward declaration is enough for the unique_ptr members below, provided that the classes
// holding them define their destructors where the type is complete.
class ArrayTransponder;
}

// Available while the plan is in its plain selection mode.
class SelectStateAvailability : public WalkthroughAvailability
{
    Q_OBJECT
public:
    explicit SelectStateAvailability(LumekAppEngine *engine);
    bool isAvailable() const override;

protected:
    // Calls the virtual isAvailable(), so a subclass's extra conditions are part of the value
    // sent. It emits even when the value has not changed; receivers must accept repeats.
    void announce() { emit availabilityChanged(isAvailable()); }
    // Null if the state was not found at construction. Not owned.
    QAbstractState *m_select;
};

// Adds no condition of its own; the inherited constructor and test are used as they are.
class AddSceneAvailability : public SelectStateAvailability
{
    Q_OBJECT
public:
    using SelectStateAvailability::SelectStateAvailability;
};

class AddSpaceAvailability : public SelectStateAvailability
{
    Q_OBJECT
public:
    using SelectStateAvailability::SelectStateAvailability;
};

class ScheduleEventAvailability : public SelectStateAvailability
{
    Q_OBJECT
public:
    using SelectStateAvailability::SelectStateAvailability;
};

// Available in plain selection mode while an array of the open project holds
// an object; the array is watched from the project's opening to its close.
class ProjectArrayAvailability : public SelectStateAvailability
{
    Q_OBJECT
public:
    ProjectArrayAvailability(LumekAppEngine *engine, quint32 arrayId);
    ~ProjectArrayAvailability() override;
    bool isAvailable() const override;
    // NoId from construction until a project opens, and again after it closes.
    quint32 databaseId() const { return m_dbId; }

private:
    // These two run on entry to and exit from the ProjectOpen state, and keep m_dbId and
    // m_transponder in step.
    void projectOpened();
    void projectClosed();

    // Set once by the subclass's constructor call; it stays the same across projects.
    quint32 m_arrayId;
    quint32 m_dbId;
    // Non-null only while m_dbId names a database. Its callback refers back to this object, so
    // ownership must stay here.
    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
};

// Supplies just the array id; watching and counting are inherited.
class AddFixtureAvailability : public ProjectArrayAvailability
{
    Q_OBJECT
public:
    explicit AddFixtureAvailability(LumekAppEngine *engine);
};

class PatchFixtureAvailability : public ProjectArrayAvailability
{
    Q_OBJECT
public:
    explicit PatchFixtureAvailability(LumekAppEngine *engine);
};

// A walkthrough of the catalogue: its sequence only while it is available.
class CatalogueWalkthrough : public Walkthrough
{
    Q_OBJECT
public:
    CatalogueWalkthrough(LumekAppEngine *engine, std::unique_ptr<WalkthroughAvailability> availability);
    std::unique_ptr<WalkthroughSequence> createSequence() override;

protected:
    // Reached through createSequence() after the availability has agreed, so implementations need
    // not test it again. Each call returns a new, independent run.
    virtual std::unique_ptr<WalkthroughSequence> newSequence() = 0;
    LumekAppEngine *m_engine;
};

// One run: its title under the walkthrough's own translation context.
class CatalogueSequence : public WalkthroughSequence
{
public:
    // navigable is passed to the base as 1 or 0. context and title must point to strings that
    // outlive the sequence.
    CatalogueSequence(LumekAppEngine *engine, qint64 stepCount, bool navigable, const char *context,
                      const char *title);
    QString title() const override;

protected:
    // Handed to the preparation calls and to each step's factory.
    LumekAppEngine *m_engine;

private:
    // Uncopied pointers, used together at each title() call: the context selects the translation
    // group and the title is the source text within it.
    const char *m_context;
    const char *m_title;
};

// Pairs a walkthrough with its nested Sequence, the pattern the other concrete classes follow. The
// walkthrough lasts as long as the catalogue, while a Sequence is made for each start.
class AddFixtureWalkthrough : public CatalogueWalkthrough
{
    Q_OBJECT
public:
    explicit AddFixtureWalkthrough(LumekAppEngine *engine);
    QUuid uuid() const override;
    QString title() const override;

    class Sequence : public CatalogueSequence
    {
    public:
        explicit Sequence(LumekAppEngine *engine);
        void begin() override;
        // Gives null for an index outside the sequence's list of steps.
        std::unique_ptr<WalkthroughStep> createStep(qint64 index) override;
    };

protected:
    std::unique_ptr<WalkthroughSequence> newSequence() override;
};

class AddSceneWalkthrough : public CatalogueWalkthrough
{
    Q_OBJECT
public:
    explicit AddSceneWalkthrough(LumekAppEngine *engine);
    QUuid uuid() const override;
    QString title() const override;

    class Sequence : public CatalogueSequence
    {
    public:
        explicit Sequence(LumekAppEngine *engine);
        void begin() override;
        std::unique_ptr<WalkthroughStep> createStep(qint64 index) override;
    };

protected:
    std::unique_ptr<WalkthroughSequence> newSequence() override;
};

class AddSpaceWalkthrough : public CatalogueWalkthrough
{
    Q_OBJECT
public:
    explicit AddSpaceWalkthrough(LumekAppEngine *engine);
    QUuid uuid() const override;
    QString title() const override;

    class Sequence : public CatalogueSequence
    {
    public:
        explicit Sequence(LumekAppEngine *engine);
        void begin() override;
        std::unique_ptr<WalkthroughStep> createStep(qint64 index) override;
    };

protected:
    std::unique_ptr<WalkthroughSequence> newSequence() override;
};

// Its Sequence overrides createStep() but not begin(), so the base class's begin() applies.
class AddTagWalkthrough : public CatalogueWalkthrough
{
    Q_OBJECT
public:
    explicit AddTagWalkthrough(LumekAppEngine *engine);
    QUuid uuid() const override;
    QString title() const override;

    // A separate type with no added condition: the Select state decides alone.
    class Availability : public SelectStateAvailability
    {
    public:
        using SelectStateAvailability::SelectStateAvailability;
    };
    class Sequence : public CatalogueSequence
    {
    public:
        explicit Sequence(LumekAppEngine *engine);
        std::unique_ptr<WalkthroughStep> createStep(qint64 index) override;
    };

protected:
    std::unique_ptr<WalkthroughSequence> newSequence() override;
};

class GuiTourWalkthrough : public CatalogueWalkthrough
{
    Q_OBJECT
public:
    explicit GuiTourWalkthrough(LumekAppEngine *engine);
    QUuid uuid() const override;
    QString title() const override;

    class Availability : public SelectStateAvailability
    {
    public:
        using SelectStateAvailability::SelectStateAvailability;
    };
    class Sequence : public CatalogueSequence
    {
    public:
        explicit Sequence(LumekAppEngine *engine);
        void begin() override;
        std::unique_ptr<WalkthroughStep> createStep(qint64 index) override;
    };

protected:
    std::unique_ptr<WalkthroughSequence> newSequence() override;
};

// Depends on project content: the fixture instance array must hold at least one object.
class PatchFixtureWalkthrough : public CatalogueWalkthrough
{
    Q_OBJECT
public:
    explicit PatchFixtureWalkthrough(LumekAppEngine *engine);
    QUuid uuid() const override;
    QString title() const override;

    class Sequence : public CatalogueSequence
    {
    public:
        explicit Sequence(LumekAppEngine *engine);
        void begin() override;
        std::unique_ptr<WalkthroughStep> createStep(qint64 index) override;
    };

protected:
    std::unique_ptr<WalkthroughSequence> newSequence() override;
};

// Like AddTagWalkthrough, it has no begin() of its own.
class ScheduleEventWalkthrough : public CatalogueWalkthrough
{
    Q_OBJECT
public:
    explicit ScheduleEventWalkthrough(LumekAppEngine *engine);
    QUuid uuid() const override;
    QString title() const override;

    class Sequence : public CatalogueSequence
    {
    public:
        explicit Sequence(LumekAppEngine *engine);
        std::unique_ptr<WalkthroughStep> createStep(qint64 index) override;
    };

protected:
    std::unique_ptr<WalkthroughSequence> newSequence() override;
};

class TagSceneWalkthrough : public CatalogueWalkthrough
{
    Q_OBJECT
public:
    explicit TagSceneWalkthrough(LumekAppEngine *engine);
    QUuid uuid() const override;
    QString title() const override;

    // In plain selection mode while the open project has a scene other than
    // an Off scene and a tag.
    class Availability : public SelectStateAvailability
    {
    public:
        explicit Availability(LumekAppEngine *engine);
        ~Availability() override;
        bool isAvailable() const override;

    private:
        void projectOpened();
        void projectClosed();
        // Updates m_sceneCount and announces if it changed; called on opening and on each scene
        // array change.
        void recountScenes();

        quint32 m_dbId;
        // Scenes other than Off ones, as of the last recount, and 0 while no project is open.
        // There is no matching tag count because isAvailable() asks the archive for it.
        qint64 m_sceneCount = 0;
        // Both watches are created and dropped together, and their callbacks refer back to this
        // object.
        std::unique_ptr<Archive::ArrayTransponder> m_scenes;
        std::unique_ptr<Archive::ArrayTransponder> m_tags;
    };
    class Sequence : public CatalogueSequence
    {
    public:
        explicit Sequence(LumekAppEngine *engine);
        void begin() override;
        std::unique_ptr<WalkthroughStep> createStep(qint64 index) override;
    };

protected:
    std::unique_ptr<WalkthroughSequence> newSequence() override;
};

// The eight, in the library's order.
std::vector<std::unique_ptr<Walkthrough>> createWalkthroughCatalogue(LumekAppEngine *engine);
