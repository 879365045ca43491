#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QRect>
#include <QSortFilterProxyModel>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <vector>

class LumekAppEngine;
class VersionedSettings;

// Where a tip goes: horizontal (0 left, 1 centre, 2 right) in the low byte,
// vertical (0 top, 1 centre, 2 bottom) in the high byte.
using WalkthroughAnchor = quint16;

class WalkthroughStep : public QObject
{
    Q_OBJECT
public:
    virtual QWidget *target() const = 0;
    // In the target's coordinates; null for the whole target.
    virtual QRect highlightRect() const = 0;
    virtual QString prompt() const = 0;
    virtual QString detail() const = 0;
    virtual WalkthroughAnchor tipAnchor() const = 0;
    virtual WalkthroughAnchor targetAnchor() const = 0;
    // Sees every event delivered while the step is current; true consumes it.
    virtual bool observeEvent(QObject *receiver, QEvent *event) = 0;

signals:
    void completed();
    void cancelled();
};

class WalkthroughSequence : public QObject
{
    Q_OBJECT
public:
    WalkthroughSequence(qint64 stepCount, int navigationMode);
    ~WalkthroughSequence() override;

    virtual QString title() const = 0;
    virtual void begin() {}
    virtual std::unique_ptr<WalkthroughStep> createStep(qint64 index) = 0;

    void showStep();
    void advance();
    void stepForward();
    void stepBack();
    qint64 stepIndex() const { return m_stepIndex; }
    qint64 stepCount() const { return m_stepCount; }
    int navigationMode() const { return m_navigationMode; }
    WalkthroughStep *currentStep() const { return m_currentStep; }

signals:
    void stepChanged();
    void completed();
    void cancelled();

private:
    friend class WalkthroughExecutor;
    // Released with deleteLater: a step may complete from inside its own event handling.
    WalkthroughStep *m_currentStep = nullptr;
    int m_navigationMode;
    qint64 m_stepIndex = 0;
    qint64 m_stepCount;
};

class WalkthroughAvailability : public QObject
{
    Q_OBJECT
public:
    virtual bool isAvailable() const = 0;

signals:
    void availabilityChanged(bool available);
};

class Walkthrough : public QObject
{
    Q_OBJECT
public:
    explicit Walkthrough(std::unique_ptr<WalkthroughAvailability> availability = nullptr);
    ~Walkthrough() override;
    virtual QUuid uuid() const = 0;
    virtual QString title() const = 0;
    virtual std::unique_ptr<WalkthroughSequence> createSequence() = 0;
    WalkthroughAvailability *availability() const { return m_availability.get(); }

signals:
    void availabilityChanged(bool available);

private:
    std::unique_ptr<WalkthroughAvailability> m_availability;
};

// Runs one sequence and answers the overlay's questions about it.
class WalkthroughExecutor : public QObject
{
    Q_OBJECT
public:
    WalkthroughExecutor();
    ~WalkthroughExecutor() override;

    void start(std::unique_ptr<WalkthroughSequence> sequence);
    void finish();
    WalkthroughSequence *sequence() const { return m_sequence.get(); }
    QWidget *target() const { return m_target; }
    QString prompt() const;
    QString detail() const;
    QRect highlightRect() const;
    WalkthroughAnchor tipAnchor() const;
    WalkthroughAnchor targetAnchor() const;
    bool handleEvent(QObject *receiver, QEvent *event);

signals:
    void stepChanged();
    void finished();

private:
    WalkthroughStep *step() const { return m_sequence ? m_sequence->currentStep() : nullptr; }
    std::unique_ptr<WalkthroughSequence> m_sequence;
    QPointer<QWidget> m_target;
};

class WalkthroughLibrary : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { UuidRole = 257 };
    explicit WalkthroughLibrary(LumekAppEngine *engine);
    ~WalkthroughLibrary() override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool isAvailable(const QUuid &uuid) const;
    std::unique_ptr<WalkthroughSequence> createSequence(const QUuid &uuid) const;

private:
    Walkthrough *find(const QUuid &uuid) const;
    std::vector<std::unique_ptr<Walkthrough>> m_walkthroughs;
};

class WalkthroughSortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit WalkthroughSortFilterModel(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

// The per-user seen flags, in the running version's settings group.
bool walkthroughSeen(VersionedSettings &settings, const QUuid &walkthrough);
void setWalkthroughSeen(VersionedSettings &settings, const QUuid &walkthrough);
void resetWalkthroughsSeen(VersionedSettings &settings);

// The three reusable steps: each finds its widgets by object name among the
// main window's descendants once, and completes on a Show of its completion
// widget.
class NamedWidgetStep : public WalkthroughStep
{
    Q_OBJECT
public:
    QWidget *target() const override { return m_target; }
    QRect highlightRect() const override { return m_highlight; }
    QString detail() const override { return QString(); }
    WalkthroughAnchor tipAnchor() const override { return m_tipAnchor; }
    WalkthroughAnchor targetAnchor() const override { return m_targetAnchor; }
    bool observeEvent(QObject *receiver, QEvent *event) override;

protected:
    NamedWidgetStep(WalkthroughAnchor tip, WalkthroughAnchor target)
        : m_tipAnchor(tip), m_targetAnchor(target)
    {}
    // The first of the main window's descendants of that class.
    static QWidget *descendant(LumekAppEngine *engine, const char *className);
    // Whether a shown widget completes the step.
    virtual bool completesOn(QWidget *shown) const { return shown && shown == m_completion; }

    QPointer<QWidget> m_target;
    QPointer<QWidget> m_completion;
    QRect m_highlight;

public:
    // The main window with its project page made, where the steps point;
    // null without one.
    static QWidget *mainWindow(LumekAppEngine *engine);
    // Found by object name and exact class name or inheritance, below the
    // main window; null when none.
    static QWidget *named(LumekAppEngine *engine, const QString &name, const char *className = nullptr);

private:
    WalkthroughAnchor m_tipAnchor;
    WalkthroughAnchor m_targetAnchor;
};

class RaiseControlTab : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit RaiseControlTab(LumekAppEngine *engine);
    QString prompt() const override;
};

class ShowPainterLibrary : public NamedWidgetStep
{
    Q_OBJECT
public:
    ShowPainterLibrary(LumekAppEngine *engine, const QString &buttonName, const QString &pageName);
    bool observeEvent(QObject *receiver, QEvent *event) override;
    // The painter panel closed while the step waits: the kind decides
    // whether the user has left the walkthrough's path.
    virtual void painterWidgetHidden() {}

protected:
    LumekAppEngine *m_engine;
    QPointer<QWidget> m_painterWidget;
};

class ShowFixtureLibrary : public ShowPainterLibrary
{
    Q_OBJECT
public:
    explicit ShowFixtureLibrary(LumekAppEngine *engine);
    QString prompt() const override;
    void painterWidgetHidden() override;
};

class ShowSceneLibrary : public ShowPainterLibrary
{
    Q_OBJECT
public:
    explicit ShowSceneLibrary(LumekAppEngine *engine);
    QString prompt() const override;
    void painterWidgetHidden() override;
};

class ShowPainterWidget : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit ShowPainterWidget(LumekAppEngine *engine);
    QString prompt() const override;

protected:
    bool completesOn(QWidget *shown) const override;
};

// The first two stops of the interface tour: they point at a panel and wait
// for Next, so nothing of theirs completes them.
class HighlightCanvas : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit HighlightCanvas(LumekAppEngine *engine);
    QString prompt() const override;
    QString detail() const override;
};

class HighlightBrowser : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit HighlightBrowser(LumekAppEngine *engine);
    QString prompt() const override;
    QString detail() const override;
};

class HighlightProperties : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit HighlightProperties(LumekAppEngine *engine);
    QString prompt() const override;
    QString detail() const override;
};

class HighlightTools : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit HighlightTools(LumekAppEngine *engine);
    QString prompt() const override;
    QString detail() const override;
};

// Points at the simulation buttons of the tools panel's tab bar, or at the
// whole panel when they are not there.
class HighlightSimulation : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit HighlightSimulation(LumekAppEngine *engine);
    QString prompt() const override;
    QString detail() const override;
};

// Turns the tools panel to its home page; leaving that page ends the tour.
class HighlightHome : public NamedWidgetStep
{
    Q_OBJECT
public:
    explicit HighlightHome(LumekAppEngine *engine);
    QString prompt() const override;
    QString detail() const override;
    bool observeEvent(QObject *receiver, QEvent *event) override;

private:
    QPointer<QWidget> m_home;
};

// Before the tour: the whole plan in view, the three panels shown and the
// first space selected alone.
void prepareGuiTour(LumekAppEngine *engine);
