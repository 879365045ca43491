/*
 * Defines the steps a playlist can hold as small value classes behind one abstract base. Each
 * concrete class passes its stream tag, kind number and immediate flag to a template that answers
 * those queries and both clone calls, so it adds only its fields, its streaming and its accept.
 * Code that needs the concrete type hands a visitor to accept, and virtual dispatch picks the
 * matching visit method without a cast. A new action needs a class, a visitor method and a tag
 * that isPlayActionCode accepts.
 */
#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class InStream;
class OutStream;

namespace Yix {

class JumpPlayAction;
class MediaPlayAction;
class DelayPlayAction;
class TriggerPlayAction;
class TimelinePlayAction;
class IntensityPlayAction;

// Every visit method is pure virtual, so a visitor that lacks one can't be instantiated. Actions
// arrive as non-const references, so a visit may edit them.
class PlayActionVisitor
{
public:
    virtual ~PlayActionVisitor() = default;
    virtual void visitJump(JumpPlayAction &action) = 0;
    virtual void visitMedia(MediaPlayAction &action) = 0;
    virtual void visitDelay(DelayPlayAction &action) = 0;
    virtual void visitTrigger(TriggerPlayAction &action) = 0;
    virtual void visitTimeline(TimelinePlayAction &action) = 0;
    virtual void visitIntensity(IntensityPlayAction &action) = 0;
};

// One step of a playlist. Not an archive object, yet it answers the same
// first operations, so that the registry can make it from its tag.
class PlayAction
{
public:
    static constexpr quint32 TYPE_CODE = 356;

    virtual void read(InStream &in) = 0;
    virtual void write(OutStream &out) const = 0;
    virtual quint32 typeCode() const = 0;
    // Virtual because a playlist deletes its actions through this base.
    virtual ~PlayAction() = default;
    virtual std::unique_ptr<PlayAction> cloneOwned() const = 0;
    virtual bool isImmediate() const = 0;
    virtual quint8 kind() const = 0;
    // Unlike cloneOwned, this returns a bare pointer that the caller has to delete.
    virtual PlayAction *clone() const = 0;
    virtual void accept(PlayActionVisitor &visitor) = 0;

    // Whether a tag names one of the play actions.
    static bool isPlayActionCode(quint32 code);

protected:
    PlayAction() = default;
    PlayAction(const PlayAction &) = default;
    // Protected so that outside code can't assign through base references, which would leave the
    // derived fields uncopied.
    PlayAction &operator=(const PlayAction &) = default;
};

// The operations every play action shares.
template <class Derived, quint32 Code, quint8 Kind, bool Immediate> class PlayActionOf : public PlayAction
{
public:
    // Hides the base's 356, so DelayPlayAction::TYPE_CODE is 359.
    static constexpr quint32 TYPE_CODE = Code;

    quint32 typeCode() const override { return Code; }
    std::unique_ptr<PlayAction> cloneOwned() const override
    {
        // The cast holds only if Derived is the very class that inherits from this instantiation.
        return std::make_unique<Derived>(*static_cast<const Derived *>(this));
    }
    bool isImmediate() const override { return Immediate; }
    // Kinds have their own order: JumpPlayAction has the lowest tag, 357, but kind 2.
    quint8 kind() const override { return Kind; }
    PlayAction *clone() const override { return new Derived(*static_cast<const Derived *>(this)); }
};

class MediaPlayAction : public PlayActionOf<MediaPlayAction, 358, 0, false>
{
public:
    void accept(PlayActionVisitor &visitor) override { visitor.visitMedia(*this); }
    void read(InStream &in) override;
    void write(OutStream &out) const override;

    quint32 mediaId = 0xFFFFFFFF;
};

class DelayPlayAction : public PlayActionOf<DelayPlayAction, 359, 1, false>
{
public:
    void accept(PlayActionVisitor &visitor) override { visitor.visitDelay(*this); }
    void read(InStream &in) override;
    void write(OutStream &out) const override;

    qint32 delay = 0;
};

class JumpPlayAction : public PlayActionOf<JumpPlayAction, 357, 2, true>
{
public:
    void accept(PlayActionVisitor &visitor) override { visitor.visitJump(*this); }
    void read(InStream &in) override;
    void write(OutStream &out) const override;

    qint32 target = 2147483647;
};

class TriggerPlayAction : public PlayActionOf<TriggerPlayAction, 360, 3, true>
{
public:
    void accept(PlayActionVisitor &visitor) override { visitor.visitTrigger(*this); }
    void read(InStream &in) override;
    void write(OutStream &out) const override;

    QString triggerName;
    quint32 triggerId = 0xFFFFFFFF;
};

class TimelinePlayAction : public PlayActionOf<TimelinePlayAction, 361, 4, true>
{
public:
    void accept(PlayActionVisitor &visitor) override { visitor.visitTimeline(*this); }
    void read(InStream &in) override;
    void write(OutStream &out) const override;

    QString timelineName;
    quint32 timelineId = 0xFFFFFFFF;
    qint32 timelineOption = 0;
};

class IntensityPlayAction : public PlayActionOf<IntensityPlayAction, 362, 5, true>
{
public:
    void accept(PlayActionVisitor &visitor) override { visitor.visitIntensity(*this); }
    void read(InStream &in) override;
    void write(OutStream &out) const override;

    quint32 level = 100;
};

} // namespace Yix
