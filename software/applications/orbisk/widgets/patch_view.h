/*
 * Splits the mouse work of the grid among four handler objects behind one interface: one for
 * selection, two painters that preview where a fixture would land as ghost records, and one for
 * dragging records. The view holds the handlers by value and can name any of them as the current
 * one, while each handler keeps a plain pointer back to the view. Selected and dragged records are
 * bit vectors indexed by record, kept apart from the model's own records. What the view needs of
 * the application comes in as a struct of pointers and callables. Outlines, bodies, texts and the
 * background are members too, so they can be kept from one paint to the next.
 */
#pragma once

// The DMX patch of the shown universe as a grid of numbered channel cells
// that wraps at the view's width, each record a rounded span over its
// channels: selection, unpatching, record moves and copies, and patching
// new or existing fixtures while the plan's fixture painter is active.

#include "orbisk/models/patch_model.h"

#include "lx_objects/fixture_model_key.h"

#include "tarnix_core/archive/scope_lockable.h"
#include "tarnix_core/util/bitvector.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QAbstractScrollArea>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QStaticText>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Declared but not defined here. Code that builds a command for the push callable needs the full
// class, because a unique_ptr can only destroy a complete type.
class ArchiveCommand;
class DaliBallastHighlightBuffer;
class DmxChannelHighlightBuffer;
class FixtureModel;
class FixturePainter;
class IdChangeSet;
class ItemUnderMouse;
class LumekAppEngine;
class LumekSelectionManager;
class QAction;
class QMimeData;
class QHelpEvent;
class QMouseEvent;
class QDrag;
class QDropEvent;

namespace Tarnix {
class AutoScrollController;
} // namespace Tarnix

// What the view takes of the engine; tests give their own parts.
struct PatchViewServices
{
    // Plain pointers, null unless the creator fills them in. The struct does not own what they
    // point to, so the engine and the model must outlive the view's use of them.
    LumekAppEngine *engine = nullptr;
    PatchModel *patchModel = nullptr;
    // Asked on use: the engine makes these around the view's model.
    std::function<LumekSelectionManager *()> selection;
    // A std::function that was never assigned is empty, and calling an empty one throws
    // std::bad_function_call. Test the callable itself before the call where a creator may leave
    // it out, and then the pointer it returns.
    std::function<ItemUnderMouse *()> itemUnderMouse;
    std::function<FixturePainter *()> fixturePainter;
    std::function<DmxChannelHighlightBuffer *()> dmxHighlights;
    std::function<DaliBallastHighlightBuffer *()> daliHighlights;
    // Takes the command by unique_ptr, so the caller gives up ownership with the call and must not
    // touch the command afterwards, whatever the bool says.
    std::function<bool(std::unique_ptr<ArchiveCommand> command)> push;
    // The mode state machine takes the painter's deactivation.
    std::function<void(QEvent *event)> postToModeMachine;
    // Runs a drag of several records; the blocking QDrag by default.
    std::function<void(QMimeData *payload, QObject *source)> startRecordsDrag;
    // The source of a drag over the view; the drag manager's by default.
    std::function<QObject *(const QDropEvent *event)> dragSource;
    // The project's fixture model of a library key, null when it has none.
    std::function<const FixtureModel *(const FixtureModelKey &key)> libraryModel;
};

class PatchView : public TranslatableWidget<QAbstractScrollArea, Ui::NoForm>
{
    Q_OBJECT

public:
    // Drawing flags of one record segment.
    enum DrawFlag : quint32
    {
        // Each value is a bit of its own, so one quint32 carries any mix of them: Selected with
        // Hovered is 0x002 | 0x004 = 0x006. A new flag needs the next free bit, 0x400.
        Ghost = 0x001,
        Selected = 0x002,
        Hovered = 0x004,
        Conflict = 0x008,
        FirstSegment = 0x010,
        LastSegment = 0x020,
        Dimmed = 0x040,
        Faded = 0x080,
        Dragged = 0x100,
        DragGhost = 0x200,
    };

    // Layout numbers of the grid. The defaults describe a single column of 512 channels, which
    // gives 512 rows; contentSize starts as an invalid QSize until a layout fills it in.
    struct Geometry
    {
        static constexpr int BaseCellSize = 44;
        int cellHeight = BaseCellSize;
        // Multiplies before it divides, as this is integer arithmetic: 44 * 4 / 3 is 176 / 3 = 58.
        // With 4 / 3 worked out first the factor would be 1 and the cell would stay 44 wide.
        int cellWidth = BaseCellSize * 4 / 3;
        int columns = 1;
        int channelCount = 512;
        QSize contentSize;
        // Rounds up so that a partly filled last row counts: 512 channels in 10 columns give (512
        // + 9) / 10 = 52 rows, the last with 2 cells. Zero columns give 0 rows instead of a
        // division by zero.
        int rows() const { return columns > 0 ? (channelCount + columns - 1) / columns : 0; }
    };

    // Common interface of the four handlers. Pressing and releasing have a default here, but each
    // concrete handler has to supply moved itself or inherit it from AbstractPainter.
    class AbstractMouseHandler
    {
    public:
        // Runs while the view itself is still being constructed, as the handlers are its members.
        // It may store the pointer but must not call the view through it.
        explicit AbstractMouseHandler(PatchView *view) : m_view(view) {}
        virtual ~AbstractMouseHandler() = default;
        virtual void pressed(QMouseEvent *event);
        // Takes a point and the buttons in place of an event, so it can also be called where there
        // is no QMouseEvent to pass on.
        virtual void moved(const QPoint &point, Qt::MouseButtons buttons) = 0;
        virtual void released(QMouseEvent *event);

    protected:
        PatchView *m_view;
    };

    class SelectionHandler : public AbstractMouseHandler
    {
    public:
        using AbstractMouseHandler::AbstractMouseHandler;
        void pressed(QMouseEvent *event) override;
        void moved(const QPoint &point, Qt::MouseButtons buttons) override;
        void released(QMouseEvent *event) override;

        void clickAt(int channel, QMouseEvent *event);
        void commitPendingClick();
        void startDrag(const QPoint &pressPoint);
        void setRecordSelected(const PatchModel::PatchRecord &record, bool on);
        void setAllSelected(bool on);
        void publishSelection();
        void setFixturesSelected(const bitvector &fixtures, bool on);
        void selectPatches(const PatchRecordContainer &patches);
        // Forgets the held click without carrying it out; commitPendingClick is the separate call
        // for landing it.
        void dropPendingClick() { m_pendingClick.reset(); }
        // The project is closing: a click held back never lands, and there
        // is nothing left to unpatch.
        void endPending();
        bool hasPendingClick() const { return m_pendingClick.has_value(); }
        void empty();

        bool isSelected(qint32 index) const
        {
            // The sign test comes first because a negative index cast to size_t turns into a huge
            // number. An index past the end reads as not selected: with 10 bits, index 10 gives
            // false and the bit is never touched.
            return index >= 0 && size_t(index) < m_selected.size() && m_selected.test(size_t(index));
        }
        const bitvector &selected() const { return m_selected; }
        // True while at least one lock is held on m_lock. It is a count, so with nested locks the
        // guard lasts until the outermost one is released.
        bool isEchoGuarded() const { return m_lock.lockCount() != 0; }

    private:
        void updateUnpatchAction();
        void clearHighlights();

        // One bit for each record index. The bits mean something only for the record list they
        // were set against, so they must be rebuilt or cleared when the indexes change.
        bitvector m_selected;
        // Optional, because (0, 0) is a real press position and cannot stand for no press.
        std::optional<QPoint> m_pressPosition;
        // Optional for the same reason: record index 0 is a valid anchor.
        std::optional<qint32> m_anchor;
        // (channel, mode): bit 0 selects the record, bit 2 deselects the others first.
        std::optional<std::pair<int, int>> m_pendingClick;
        ScopeLockable m_lock;
    };

    class AbstractPainter : public AbstractMouseHandler
    {
    public:
        using AbstractMouseHandler::AbstractMouseHandler;
        // Every move is a hover for a painter, whichever buttons are down; the void cast only
        // silences the unused parameter. A painter that has to treat a drag differently must go by
        // its own state.
        void moved(const QPoint &point, Qt::MouseButtons buttons) override { hoverAt(point), (void)buttons; }
        virtual PatchModel::Records ghostRecords() const = 0;
        virtual bool fits() const;
        // False until a painter sets m_compatible, so a fresh painter counts as not compatible. It
        // is a stored answer and has to be renewed when the fixture or the universe changes.
        virtual bool isCompatible() const { return m_compatible; }
        virtual void hoverAt(const QPoint &point) = 0;

        bool isGhostShown() const { return m_ghostShown; }
        void hideGhost();
        void resetGhost(int channels);
        const bitvector &ghost() const { return m_ghost; }

    protected:
        void showGhost(quint32 first, quint32 end);

        bitvector m_ghost;
        // Kept apart from the bits in m_ghost, so whether a ghost is shown is answered without
        // scanning them.
        bool m_ghostShown = false;
        bool m_compatible = false;
        quint32 m_footprint = 0;
    };

    class NewFixturePainter : public AbstractPainter
    {
    public:
        enum State
        {
            // Kept in m_state as a plain int, which state() also returns, so the compiler does not
            // check that only these four values are stored.
            Idle = 0,
            Hovering = 1,
            Dragging = 2,
            Cancelled = 3
        };
        using AbstractPainter::AbstractPainter;
        void pressed(QMouseEvent *event) override;
        void released(QMouseEvent *event) override;
        PatchModel::Records ghostRecords() const override;
        void hoverAt(const QPoint &point) override;

        void setModelKey(const FixtureModelKey &key);
        void refreshState();
        void commit();
        void cancelRange();
        int state() const { return m_state; }
        quint32 footprint() const { return m_footprint; }

    private:
        // A copy of the key, so the painter does not depend on the caller's object, which
        // activatePainter receives only as a pointer.
        FixtureModelKey m_key;
        quint32 m_start = 0;
        quint32 m_end = 0;
        int m_state = Idle;
    };

    class ExistingFixturePainter : public AbstractPainter
    {
    public:
        using AbstractPainter::AbstractPainter;
        PatchModel::Records ghostRecords() const override;
        void hoverAt(const QPoint &point) override;

        void setFixtures(const std::vector<Archive::ObjectId> &fixtures);
        void commit();
        int state() const { return m_state; }
        // Sets the number and nothing else: the ghost and the fixture list stay as they are.
        void setState(int state) { m_state = state; }

    private:
        std::vector<Archive::ObjectId> m_fixtures;
        quint32 m_start = 0;
        int m_state = 0;
    };

    // Derives from the handler base and not from AbstractPainter. It therefore has a ghost vector
    // of its own and cannot be the view's preview painter.
    class PatchRecordDragHandler : public AbstractMouseHandler
    {
    public:
        using AbstractMouseHandler::AbstractMouseHandler;
        void moved(const QPoint &point, Qt::MouseButtons buttons) override;
        PatchModel::Records ghostRecords() const;

        void begin(const bitvector &records, int grabOffset);
        void commit();
        void move();
        void reset(int channels);
        bool isDragged(qint32 index) const
        {
            // Same bounds rule as in the selection, applied to the dragged records; with no drag
            // begun the vector is empty and each index gives false.
            return index >= 0 && size_t(index) < m_records.size() && m_records.test(size_t(index));
        }
        const bitvector &ghost() const { return m_ghost; }
        int dropAction() const { return m_dropAction; }
        void setDropAction(int action) { m_dropAction = action; }
        qint32 offset() const { return m_offset; }

    private:
        PatchRecordContainer shiftedPatches() const;

        bitvector m_records;
        quint32 m_first = 0;
        quint32 m_span = 0;
        qint32 m_grabOffset = 0;
        // Signed, unlike m_first and m_span, because records can be dragged towards lower
        // channels. Mixing it with those quint32 values makes the sum unsigned, so a result below
        // zero would wrap to a huge channel.
        qint32 m_offset = 0;
        bitvector m_ghost;
        // Move is the starting value, so a copy has to be asked for through setDropAction. It is
        // stored as an int and holds a Qt::DropAction value.
        int m_dropAction = Qt::MoveAction;
    };

    PatchView(LumekAppEngine *engine, QWidget *parent);
    PatchView(const PatchViewServices &services, QWidget *parent);
    ~PatchView() override;

    QAction *selectAllAction() const { return m_selectAllAction; }
    QAction *unpatchAction() const { return m_unpatchAction; }
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);

    bool isFixtureModelCompatible(const FixtureModelKey &key) const;
    void clearGhosts();
    void resetDragHandler();
    void unpatchSelected();
    // The channel at a viewport point; none outside the grid.
    std::optional<int> channelAt(const QPoint &viewportPoint) const;

    const Geometry &geometry() const { return m_geometry; }
    SelectionHandler &selectionHandler() { return m_selectionHandler; }
    NewFixturePainter &newFixturePainter() { return m_newPainter; }
    ExistingFixturePainter &existingFixturePainter() { return m_existingPainter; }
    PatchRecordDragHandler &dragHandler() { return m_dragHandler; }
    AbstractMouseHandler *currentHandler() const { return m_current; }
    PatchModel *patchModel() const { return m_services.patchModel; }

    QSize minimumSizeHint() const override;
    void retranslateUi() override;
    // The background and the records as paintEvent draws them.
    void paintContents(QPainter &painter);
    // The painter that the fixture painter's policy names: a model key, a
    // list of fixtures, or neither for plain selection.
    void activatePainter(const FixtureModelKey *key, const std::vector<Archive::ObjectId> *fixtures);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // In a QAbstractScrollArea this event is for the viewport, so the painter has to be opened on
    // viewport() and not on the view. The mouse and drag events likewise carry viewport positions.
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct SegmentTexts
    {
        QStaticText address;
        QPointF addressAt;
        QStaticText name;
        QPointF nameAt;
    };

    void relayout();
    void updateScrollGeometry();
    void updateScrollRanges();
    void refreshStyle();
    void buildBackground();
    void resetRenderCaches();
    void setupPainter();
    void syncChannelCount();
    void onUniverseAboutToChange();
    void selectFixturesSelectedElsewhere();
    void onUniverseChanged();
    void onPatchChanged();
    void drawRecord(QPainter &painter, const PatchModel::PatchRecord &record, quint32 flags);
    void drawSegment(QPainter &painter, const QRect &rect, int firstChannel, const QColor &colour,
                     const QString &text, quint32 flags);
    QPainterPath segmentPath(const QRect &rect, int inset, bool closed, quint32 flags) const;
    SegmentTexts makeSegmentTexts(int firstChannel, const QRect &rect, const QString &text, quint32 flags,
                                  const QFont &font) const;
    const SegmentTexts &segmentTexts(int firstChannel, const QRect &rect, const QString &text, quint32 flags,
                                     const QFont &font);
    void showRecordToolTip(QHelpEvent *event);
    AbstractPainter *previewPainter() const { return m_preview; }
    bool previewUsable() const;
    bool isOwnRecordsDrag(const QDropEvent *event) const;

    PatchViewServices m_services;
    Geometry m_geometry;
    QPoint m_offset;
    QAction *m_selectAllAction;
    QAction *m_unpatchAction;
    Tarnix::AutoScrollController *m_autoScroll;
    // The handlers come after the services and the geometry: members are built in this order and
    // destroyed in reverse, so both exist for as long as the handlers do.
    SelectionHandler m_selectionHandler;
    NewFixturePainter m_newPainter;
    ExistingFixturePainter m_existingPainter;
    PatchRecordDragHandler m_dragHandler;
    quint16 m_universeKind = 0;
    // Between the model's universeAboutToChange and universeChanged.
    bool m_universeChanging = false;

    QPalette m_renderPalette;
    QPen m_conflictPen;
    QPen m_hoverPen;
    qreal m_devicePixelRatio = 1.0;
    QPixmap m_background;
    // Starts true because m_background is still a null pixmap, with nothing in it to draw.
    bool m_backgroundStale = true;
    std::vector<QPainterPath> m_outlines;
    std::vector<QPainterPath> m_bodies;
    // An empty optional marks a slot whose texts have not been laid out. References into this
    // vector die when it is resized or cleared, so do not keep one across such a change.
    std::vector<std::optional<SegmentTexts>> m_texts;

    // Null means that no painter is previewing; test it before use.
    AbstractPainter *m_preview = nullptr;
    bool m_dragShown = false;
    // Has no initialiser, unlike m_preview, so both constructors must set it before it is read.
    AbstractMouseHandler *m_current;
};
