/*
 * Lays a dimmed frame over its host window and moves between pages through a history whose last
 * entry is the current page. A move asks the page to leave, changes the history, then lets
 * showCurrentPage() mark the checkpoints, enter the page and connect it to the buttons. Pages and
 * handlers may run event loops or destroy the frame, so these paths hold a Busy count that
 * postpones deferred deletion and check a QPointer after such calls. m_navigating turns away
 * nested moves, and m_pendingLeave a nested finish or cancel.
 */
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/util/helper/helper_overlays.h"
#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lumek_style/lumek_style.h"
#include "tarnix_core/util/debug.h"
#include "tarnix_widgets/center_layout.h"
#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/shrink_wrapped_views.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <algorithm>

class HelperWidget::ContentWidget : public QWidget
{
public:
    explicit ContentWidget(HelperWidget *wizard) : QWidget(wizard), m_wizard(wizard)
    {
        setObjectName(QStringLiteral("helperWidgetContent"));
        setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    }
    // The default defaultSize() is an invalid QSize, which states no preference.
    QSize sizeHint() const override { return m_wizard->defaultSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        LumekStyle::drawRoundedFrame(&painter, QRectF(rect()), QPen(palette().color(QPalette::AlternateBase)),
                                     palette().brush(QPalette::Current, QPalette::Window), 6);
    }

private:
    HelperWidget *m_wizard;
};

// Counts the frame's calls that may run loops; survives the frame's end.
class HelperWidget::Busy
{
public:
    explicit Busy(HelperWidget *frame) : m_frame(frame) { ++frame->m_busy; }
    ~Busy()
    {
        // The pointer is null if the frame was destroyed during the call, and then there is no
        // count left to lower.
        if (m_frame)
            m_frame->leaveBusy();
    }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    QPointer<HelperWidget> m_frame;
};

namespace {

// The frame covers a whole window, so a nested parent widget is replaced by its window; without a
// parent the main window is used.
QWidget *frameParent(QWidget *parent)
{
    if (parent)
        return parent->window();
    return LumekGui::mainWindow();
}

QFont headerFont()
{
    QFont font;
    font.setPointSizeF(12);
    return font;
}

} // namespace

QEvent::Type HelperWidget::closeRequestEventType()
{
    // Registered once and kept, so the event posted by eventFilter() has the type that event()
    // compares with.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

HelperWidget::HelperWidget(QWidget *parent) : HelperWidget(nullptr, parent) {}

HelperWidget::HelperWidget(std::unique_ptr<HelperUndoManager> undo, QWidget *parent)
    : TranslatableWidget(frameParent(parent))
{
    // Makes the dialog a child area inside its host instead of a window of its own. It then has to
    // follow the host's size itself, through the event filter below.
    setWindowFlags(Qt::SubWindow);
    buildFrame();
    connect(this, &HelperWidget::validityChanged, this, &HelperWidget::updateNextAndFinish);
    applyButtonPalettes();
    if (QWidget *host = parentWidget()) {
        host->installEventFilter(this);
        move(0, 0);
        resize(host->size());
    }
    m_undo = std::move(undo);
}

HelperWidget::~HelperWidget()
{
    // An empty history makes currentPage() null from here on. Resetting m_undo runs the scope's
    // destructor, which rolls back a scope that is still open and current.
    disconnectPage();
    m_checkpoints.clear();
    m_history.clear();
    m_pages.clear();
    m_undo.reset();
}

void HelperWidget::buildFrame()
{
    m_header = new QLabel(this);
    m_header->setFont(headerFont());
    m_stack = new QStackedWidget(this);
    m_content = new ContentWidget(this);
    const auto button = [this](const char *name) {
        auto *made = new QPushButton(m_content);
        made->setObjectName(QLatin1String(name));
        // Return is the frame's Finish key and never presses a focused button.
        made->setAutoDefault(false);
        made->setDefault(false);
        return made;
    };
    m_backButton = button("backButton");
    m_cancelButton = button("cancelButton");
    m_finishButton = button("finishButton");
    m_homeButton = button("homeButton");
    m_nextButton = button("nextButton");
    m_checkpointWidget = new HelperCheckpointWidget(m_checkpoints, m_content);
    m_checkpointWidget->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_homeButton);
    buttons->addWidget(m_backButton);
    buttons->addStretch();
    buttons->addWidget(m_nextButton);
    buttons->addWidget(m_finishButton);
    setRetainSizeWhenHidden(m_backButton);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_stack, 1);
    right->addLayout(buttons);

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(m_checkpointWidget);
    middle->addLayout(right, 1);

    auto *content = new QVBoxLayout(m_content);
    content->addWidget(m_header);
    content->addLayout(middle, 1);

    m_layout = new CenterLayout(this);
    const int margin = int(dpiScaled(50));
    m_layout->setContentsMargins(margin, margin, margin, margin);
    m_layout->setHorizontalFraction(0.5);
    m_layout->addWidget(m_content);

    // Cancel and Finish go through the overridden reject() and accept(), so the buttons, the keys
    // and a closed host window all end in finishOrCancel().
    connect(m_cancelButton, &QPushButton::clicked, this, &HelperWidget::reject);
    connect(m_homeButton, &QPushButton::clicked, this, &HelperWidget::onHome);
    connect(m_backButton, &QPushButton::clicked, this, &HelperWidget::onBack);
    connect(m_nextButton, &QPushButton::clicked, this, &HelperWidget::onNext);
    connect(m_finishButton, &QPushButton::clicked, this, &HelperWidget::accept);
    connect(m_checkpointWidget, &HelperCheckpointWidget::checkpointClicked, this,
            &HelperWidget::onCheckpointClicked);
}

QWidget *HelperWidget::contentWidget() const
{
    return m_content;
}

void HelperWidget::applyButtonPalettes()
{
    m_cancelButton->setPalette(LumekStyle::negativeButtonPalette());
    m_finishButton->setPalette(LumekStyle::positiveButtonPalette());
    // Under another style the Back button keeps the frame's ordinary palette.
    QPalette back = palette();
    if (const auto *lumek = qobject_cast<const LumekStyle *>(style())) {
        back.setColor(QPalette::Active, QPalette::Button, lumek->palette().colour(LumekStyle::Back));
        back.setColor(QPalette::Active, QPalette::ButtonText, lumek->palette().colour(LumekStyle::BackText));
    }
    m_backButton->setPalette(back);
}

void HelperWidget::addPage(HelperPageId id, HelperPage *page)
{
    if (!page)
        return;
    // An id used twice leads to the newer page, while the older one stays in the stack widget. A
    // null page is ignored and takes no id.
    m_pages[id] = page;
    m_stack->addWidget(page);
}

// Null for an unknown id as well as for a page that no longer exists; callers treat both alike.
HelperPage *HelperWidget::pageOf(HelperPageId id) const
{
    const auto found = m_pages.find(id);
    return found == m_pages.end() ? nullptr : found->second.data();
}

HelperPage *HelperWidget::currentPage() const
{
    return m_history.empty() ? nullptr : pageOf(m_history.back().id);
}

HelperPage *HelperWidget::getCurrentPage() const
{
    return currentPage();
}

// The pointer leads into m_checkpoints, so it must not be kept across setCheckpoints(), which
// rebuilds the list.
HelperCheckpoint *HelperWidget::checkpointOf(HelperPageId id)
{
    for (HelperCheckpoint &checkpoint : m_checkpoints)
        if (checkpoint.id == id)
            return &checkpoint;
    return nullptr;
}

// A page that a finish or cancel handler sends backwards is left for that pending reason, so its
// leave() sees Finish or Cancel instead of Back.
HelperLeaveReason HelperWidget::backwardReason() const
{
    return m_pendingLeave ? *m_pendingLeave : HelperLeave::Back;
}

bool HelperWidget::leaveCurrentPage(HelperLeaveReason reason)
{
    HelperPage *page = currentPage();
    if (!page)
        return true;
    // A refusal leaves the signals connected, because the page stays current and must go on
    // updating the buttons. Having no current page counts as left.
    if (!page->leave(reason))
        return false;
    disconnectPage();
    return true;
}

void HelperWidget::disconnectPage()
{
    // Without this a page left behind could still change the buttons that now belong to another
    // page.
    for (const QMetaObject::Connection &connection : m_pageConnections)
        disconnect(connection);
    m_pageConnections.clear();
}

// Moves forward by appending to the history. It refuses during another move, for the page already
// current, for a checkpoint not Ahead, and when the current page will not leave. A checkpoint
// already passed is reached with returnToPage().
bool HelperWidget::setCurrentPage(HelperPageId id)
{
    if (m_navigating)
        return false;
    if (const HelperCheckpoint *checkpoint = checkpointOf(id);
        checkpoint && checkpoint->state != HelperCheckpoint::Ahead)
        return false;
    if (!m_history.empty() && m_history.back().id == id)
        return false;
    QPointer<HelperWidget> self(this);
    Busy busy(this);
    m_navigating = true;
    const bool left = leaveCurrentPage(HelperLeave::Next);
    if (!self)
        return false;
    if (!left) {
        m_navigating = false;
        return false;
    }
    // The page left may have changed the checkpoints: look again.
    const auto target = std::find_if(m_checkpoints.begin(), m_checkpoints.end(),
                                     [id](const HelperCheckpoint &c) { return c.id == id; });
    // Jumping over checkpoints records the skipped ones as entries not shown. With checkpoints 0
    // to 3 and only 0 visited, going to 3 appends 1, 2 and 3: the first two then count as passed,
    // yet Back leads from 3 straight to 0.
    if (target != m_checkpoints.end()) {
        auto from = std::find_if(m_checkpoints.begin(), target, [](const HelperCheckpoint &c) {
            return c.state == HelperCheckpoint::Ahead;
        });
        for (; from != target; ++from)
            m_history.push_back({from->id, false});
    }
    m_history.push_back({id, false});
    showCurrentPage();
    if (self)
        m_navigating = false;
    return true;
}

bool HelperWidget::returnToPage(HelperPageId id)
{
    if (m_navigating)
        return false;
    int found = -1;
    // Searched from the end, so the latest visit counts: in the history 0, 1, 2, 1, 3 a return to
    // 1 finds index 3 and drops just the last entry. An id that is absent or already current is
    // refused.
    for (int i = int(m_history.size()) - 1; i >= 0; --i) {
        if (m_history[std::size_t(i)].id == id) {
            found = i;
            break;
        }
    }
    if (found < 0 || found == int(m_history.size()) - 1)
        return false;
    QPointer<HelperWidget> self(this);
    Busy busy(this);
    m_navigating = true;
    const bool left = leaveCurrentPage(backwardReason());
    if (!self)
        return false;
    if (!left) {
        m_navigating = false;
        return false;
    }
    // The page left may have trimmed the history itself.
    if (std::size_t(found) < m_history.size())
        m_history.erase(m_history.begin() + found + 1, m_history.end());
    showCurrentPage();
    if (self)
        m_navigating = false;
    return true;
}

// Appends the ids to the existing history and shows the last one; the ones between are not
// entered. An id equal to the one before it is dropped: with 2 current, the list 2, 3, 3, 4
// appends 3 and 4. If nothing remains, the page is not even asked to leave.
bool HelperWidget::setPageHistory(const QList<HelperPageId> &ids)
{
    if (m_navigating)
        return false;
    std::vector<HelperPageId> kept;
    std::optional<HelperPageId> previous;
    if (!m_history.empty())
        previous = m_history.back().id;
    for (HelperPageId id : ids) {
        if (previous && *previous == id)
            continue;
        kept.push_back(id);
        previous = id;
    }
    if (kept.empty())
        return false;
    QPointer<HelperWidget> self(this);
    Busy busy(this);
    m_navigating = true;
    const bool left = leaveCurrentPage(HelperLeave::Next);
    if (!self)
        return false;
    if (!left) {
        m_navigating = false;
        return false;
    }
    for (HelperPageId id : kept)
        m_history.push_back({id, false});
    showCurrentPage();
    if (self)
        m_navigating = false;
    return true;
}

HelperPage *HelperWidget::backTarget() const
{
    if (m_history.size() < 2)
        return nullptr;
    // Starts one before the current entry and passes over entries never shown, pages that are gone
    // and pages flagged NoBackTarget. onBack() and the enabled state of the button both use this
    // result.
    for (auto it = m_history.rbegin() + 1; it != m_history.rend(); ++it) {
        if (!it->shown)
            continue;
        HelperPage *page = pageOf(it->id);
        if (page && !(page->flags() & HelperPage::NoBackTarget))
            return page;
    }
    return nullptr;
}

void HelperWidget::onBack()
{
    // A custom Back steps within the page. It must leave the history and the current page as they
    // were, which the asserts check, and it is tried even while a move is running.
    if (HelperPage *const currentPage = this->currentPage(); currentPage && currentPage->hasCustomBack()) {
        const std::vector<HistoryEntry> &pageHistory = m_history;
        const std::size_t oldHistorySize = pageHistory.size();
        currentPage->back();
        TARNIX_ASSERT(oldHistorySize == pageHistory.size());
        TARNIX_ASSERT(getCurrentPage() == currentPage);
        return;
    }
    if (m_navigating)
        return;
    HelperPage *target = backTarget();
    if (!target)
        return;
    // Leaving the current page may destroy the target, so it is held by a guarded pointer until
    // the history is trimmed.
    QPointer<HelperPage> guardedTarget(target);
    QPointer<HelperWidget> self(this);
    Busy busy(this);
    m_navigating = true;
    const bool left = leaveCurrentPage(backwardReason());
    if (!self)
        return;
    if (left) {
        // The current entry and all those Back passed over are removed, so the target becomes the
        // last entry.
        while (!m_history.empty() && pageOf(m_history.back().id) != guardedTarget.data())
            m_history.pop_back();
        showCurrentPage();
    }
    if (self)
        m_navigating = false;
}

void HelperWidget::onHome()
{
    if (m_navigating || m_history.empty())
        return;
    QPointer<HelperWidget> self(this);
    Busy busy(this);
    m_navigating = true;
    const bool left = leaveCurrentPage(HelperLeave::Home);
    if (!self)
        return;
    if (left) {
        // The first entry is home. On the first page nothing is removed, but the page is still
        // left with the Home reason and entered again.
        if (!m_history.empty())
            m_history.erase(m_history.begin() + 1, m_history.end());
        showCurrentPage();
    }
    if (self)
        m_navigating = false;
}

void HelperWidget::onNext()
{
    HelperPage *page = currentPage();
    if (!page)
        return;
    // Custom Next comes before the completeness test, so an incomplete page can use it to advance
    // through its own steps.
    if (page->hasCustomNext()) {
        page->next();
        return;
    }
    if (!page->isComplete())
        return;
    // The handler is copied, so it stays valid if the call replaces the page's handler or destroys
    // the page. Without one, nextPage() decides where to go.
    if (const std::function<void()> handler = page->nextHandler())
        handler();
    else
        nextPage(m_history.back().id);
}

void HelperWidget::onCheckpointClicked(HelperPageId id)
{
    if (HelperPage *page = currentPage(); page && (page->flags() & HelperPage::CheckpointsLocked))
        return;
    const HelperCheckpoint *checkpoint = checkpointOf(id);
    if (!checkpoint)
        return;
    // Clicking the current checkpoint matches neither state and does nothing.
    if (checkpoint->state == HelperCheckpoint::Passed)
        returnToPage(id);
    else if (checkpoint->state == HelperCheckpoint::Ahead)
        setCurrentPage(id);
}

int HelperWidget::exec()
{
    // Opened before start(), so edits made there belong to the wizard's undo scope too.
    if (m_undo)
        m_undo->open();
    if (!start())
        return 0;
    // Held for the whole dialog loop, so a deleteLater() during it takes effect only after exec()
    // is done with the frame.
    Busy busy(this);
    return QDialog::exec();
}

void HelperWidget::accept()
{
    finishOrCancel(HelperLeave::Finish);
}

void HelperWidget::reject()
{
    finishOrCancel(HelperLeave::Cancel);
}

void HelperWidget::finishOrCancel(HelperLeaveReason reason)
{
    // A handler that finishes or cancels itself meets the outer call here:
    // the outer one completes, once.
    if (m_navigating || m_pendingLeave)
        return;
    const bool finishing = reason == HelperLeave::Finish;
    QPointer<HelperWidget> self(this);
    Busy busy(this);
    // Set before any handler runs. Later exits through done() clear it again, so a refused attempt
    // leaves the wizard usable.
    m_pendingLeave = reason;
    const auto done = [&] {
        if (self)
            m_pendingLeave.reset();
    };
    // The page's handler has the first say, then finish() or cancel(), then the page's leave().
    // False from any of them keeps the wizard open, and the later steps are not run.
    if (HelperPage *page = currentPage()) {
        const std::function<bool()> handler = finishing ? page->finishHandler() : page->cancelHandler();
        if (handler && !handler())
            return done();
    }
    if (!self)
        return;
    if (!(finishing ? finish() : cancel()))
        return done();
    if (!self)
        return;
    const bool left = leaveCurrentPage(reason);
    if (!self)
        return;
    if (!left)
        return done();
    // Closed after the page has left, because close() expects the wizard's stack to be the active
    // one again. Finish turns the recorded edits into one step; Cancel takes them back.
    if (m_undo)
        m_undo->close(reason);
    if (finishing)
        QDialog::accept();
    else
        QDialog::reject();
    done();
}

void HelperWidget::setCheckpoints(const QList<HelperPageId> &ids)
{
    m_checkpoints.clear();
    // New checkpoints begin as Ahead, which setCurrentPage() requires of its target, and the
    // wizard then moves to the first. An empty list moves nowhere and only hides the widget.
    for (HelperPageId id : ids)
        m_checkpoints.push_back({id, HelperCheckpoint::Ahead, QString(), QString()});
    if (!m_checkpoints.empty()) {
        fillCheckpointTexts();
        setCurrentPage(m_checkpoints.front().id);
    }
    m_checkpointWidget->updateGeometry();
    m_checkpointWidget->update();
    m_checkpointWidget->setVisible(!m_checkpoints.empty());
}

void HelperWidget::fillCheckpointTexts()
{
    for (HelperCheckpoint &checkpoint : m_checkpoints) {
        checkpoint.title = checkpointTitle(checkpoint.id);
        checkpoint.description = checkpointDescription(checkpoint.id);
    }
    // The widget prepares its texts from the list, so this follows any change to titles or
    // descriptions.
    m_checkpointWidget->prepareTexts();
}

void HelperWidget::setHeaderText(const QString &text)
{
    m_header->setText(text);
}

void HelperWidget::setContentWidthFraction(double fraction)
{
    m_layout->setHorizontalFraction(fraction);
}

void HelperWidget::showCurrentPage()
{
    if (!m_checkpoints.empty()) {
        const std::optional<HelperPageId> current =
            m_history.empty() ? std::nullopt : std::optional<HelperPageId>(m_history.back().id);
        // Walks history and checkpoints together, advancing the cursor only on a match, so other
        // pages in between do not matter. With checkpoints 0, 1, 2 and history 0, 7, 1, the first
        // is passed, the second current and the third ahead. Those beyond the cursor become Ahead
        // again after a step back.
        std::size_t cursor = 0;
        for (const HistoryEntry &entry : m_history) {
            if (cursor < m_checkpoints.size() && entry.id == m_checkpoints[cursor].id) {
                HelperCheckpoint &checkpoint = m_checkpoints[cursor];
                checkpoint.state = current && checkpoint.id == *current ? HelperCheckpoint::Current
                                                                        : HelperCheckpoint::Passed;
                ++cursor;
            }
        }
        for (; cursor < m_checkpoints.size(); ++cursor)
            m_checkpoints[cursor].state = HelperCheckpoint::Ahead;
        m_checkpointWidget->update();
    }
    if (m_history.empty())
        return;
    HelperPage *page = pageOf(m_history.back().id);
    if (!page)
        return;
    m_history.back().shown = true;
    // Copied because entering the page may change the history, while the signal has to name this
    // page.
    const HelperPageId id = m_history.back().id;
    QPointer<HelperWidget> self(this);
    QPointer<HelperPage> guardedPage(page);
    // The page is entered before it is displayed, so the buttons read the state it sets up there.
    // It may destroy itself or the frame, in which case nothing more is shown.
    page->enter();
    if (!self || !guardedPage)
        return;
    displayPage(page);
    emit pageChanged(id);
}

// Buttons outside the mask are hidden: 11, the sum of 1, 2 and 8, shows Back, Next and Cancel and
// hides Finish and Home.
void HelperWidget::setButtonVisibility(HelperNavigationMask mask)
{
    m_backButton->setVisible(mask & HelperButton::Back);
    m_nextButton->setVisible(mask & HelperButton::Next);
    m_finishButton->setVisible(mask & HelperButton::Finish);
    m_cancelButton->setVisible(mask & HelperButton::Cancel);
    m_homeButton->setVisible(mask & HelperButton::Home);
}

void HelperWidget::updateBackEnabled()
{
    HelperPage *page = currentPage();
    // A page that handles Back itself needs no earlier page to return to.
    m_backButton->setEnabled(backTarget() || (page && page->hasCustomBack()));
}

void HelperWidget::updateButtonTexts()
{
    HelperPage *page = currentPage();
    if (!page)
        return;
    m_backButton->setText(page->backText().isEmpty() ? tr("Back") : page->backText());
    m_nextButton->setText(page->nextText().isEmpty() ? tr("Next") : page->nextText());
    m_finishButton->setText(page->finishText().isEmpty() ? finishButtonText() : page->finishText());
}

void HelperWidget::updateNextAndFinish()
{
    HelperPage *page = currentPage();
    if (!page)
        return;
    // This mask governs enabling, apart from the page's buttonMask(), which governs visibility. An
    // incomplete page with a custom Next can therefore have Next enabled and Finish disabled.
    const HelperNavigationMask mask = navigationMask();
    m_nextButton->setEnabled((mask & HelperButton::Next) && (page->isComplete() || page->hasCustomNext()));
    m_finishButton->setEnabled((mask & HelperButton::Finish) && page->isComplete());
}

void HelperWidget::displayPage(HelperPage *page)
{
    disconnectPage();
    m_stack->setCurrentWidget(page);
    setButtonVisibility(page->buttonMask());
    updateBackEnabled();
    updateButtonTexts();
    updateNextAndFinish();
    m_checkpointWidget->setEnabled(!(page->flags() & HelperPage::CheckpointsLocked));

    // These keep the buttons current while the page is shown. disconnectPage() ends them when it
    // is left or another page is displayed.
    m_pageConnections = {
        connect(page, &HelperPage::buttonMaskChanged, this, &HelperWidget::setButtonVisibility),
        connect(page, &HelperPage::backButtonTextChanged, this, &HelperWidget::updateButtonTexts),
        connect(page, &HelperPage::nextButtonTextChanged, this, &HelperWidget::updateButtonTexts),
        connect(page, &HelperPage::finishButtonTextChanged, this, &HelperWidget::updateButtonTexts),
        connect(page, &HelperPage::validityChanged, this, &HelperWidget::updateNextAndFinish),
        connect(page, &HelperPage::historyChanged, this,
                [this] {
                    if (HelperPage *current = currentPage())
                        setButtonVisibility(current->buttonMask());
                    updateBackEnabled();
                    updateNextAndFinish();
                }),
    };

    // The page takes its place in the tab chain as a whole.
    const Qt::FocusPolicy policy = page->focusPolicy();
    QWidget *proxy = page->focusProxy();
    // setTabOrder() would put a focus proxy in the page's place, so it is lifted for the moment,
    // and the page is given tab focus while the chain is built. Both are restored before focus is
    // set.
    page->setFocusProxy(nullptr);
    page->setFocusPolicy(Qt::TabFocus);
    setTabOrder(m_cancelButton, m_homeButton);
    setTabOrder(m_homeButton, m_backButton);
    setTabOrder(m_backButton, page);
    setTabOrder(page, m_nextButton);
    setTabOrder(m_nextButton, m_finishButton);
    page->setFocusPolicy(policy);
    page->setFocusProxy(proxy);

    if (page->focusProxy() || page->focusPolicy() != Qt::NoFocus) {
        page->setFocus(Qt::TabFocusReason);
        return;
    }
    // A page that takes no focus passes it to the first usable button. isVisibleTo() gives the
    // right answer even before the frame itself is on screen.
    for (QPushButton *button : {m_nextButton, m_finishButton, m_cancelButton, m_homeButton, m_backButton}) {
        if (button->isVisibleTo(this) && button->isEnabled()) {
            button->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void HelperWidget::retranslateUi()
{
    m_cancelButton->setText(tr("Cancel"));
    m_homeButton->setText(tr("Home"));
    updateButtonTexts();
    fillCheckpointTexts();
}

void HelperWidget::leaveBusy()
{
    // Nested calls count up: cancelling inside exec() makes the count 2, and the postponed
    // deletion waits until both have returned. deleteLater() then posts a new request, which
    // event() lets through.
    if (--m_busy == 0 && m_deleteWhenIdle) {
        m_deleteWhenIdle = false;
        deleteLater();
    }
}

bool HelperWidget::event(QEvent *event)
{
    if (event->type() == QEvent::DeferredDelete && m_busy > 0) {
        // Deleting now would pull the frame from under its own loop.
        m_deleteWhenIdle = true;
        return true;
    }
    if (event->type() == closeRequestEventType()) {
        reject();
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::HelpContents)) {
            QPointer<HelperWidget> self(this);
            HelperPage *page = currentPage();
            // The page is asked for help first and the wizard only if the page shows none. Showing
            // it may run a loop, hence the check that the frame still exists.
            bool shown = page && page->showHelp();
            if (!self)
                return true;
            if (!shown)
                shown = showHelp();
            if (shown) {
                event->accept();
                return true;
            }
        }
    }
    return TranslatableWidget::event(event);
}

bool HelperWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            // Keeps the overlay covering the host as the host changes size.
            resize(static_cast<QResizeEvent *>(event)->size());
        } else if (event->type() == QEvent::Close && isVisible()) {
            // Closing the window cancels the wizard instead.
            event->ignore();
            // Posted rather than called, so the host finishes handling its close event before
            // handlers and leave checks run.
            QCoreApplication::postEvent(this, new QEvent(closeRequestEventType()));
            return true;
        }
    }
    return TranslatableWidget::eventFilter(watched, event);
}

void HelperWidget::keyPressEvent(QKeyEvent *event)
{
    // Escape and Return are accepted even when their button is hidden or disabled, so they neither
    // travel on to the host nor reach the dialog's own handling. Other keys stay ignored and pass
    // to the parent.
    event->ignore();
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_cancelButton->isVisibleTo(this) && m_cancelButton->isEnabled())
            reject();
        event->accept();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_finishButton->isVisibleTo(this) && m_finishButton->isEnabled() && !m_navigating)
            accept();
        event->accept();
        break;
    default:
        break;
    }
}

void HelperWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Black at an alpha of 64 out of 255 darkens the host by about a quarter while leaving it
    // visible.
    painter.fillRect(rect(), QColor(0, 0, 0, 64));
}

void HelperWidget::showEvent(QShowEvent *event)
{
    // Without checkpoints or an earlier move, the first page in m_pages opens the wizard.
    if (m_history.empty() && !m_pages.empty())
        setCurrentPage(m_pages.begin()->first);
    TranslatableWidget::showEvent(event);
}

void HelperWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange) {
        applyButtonPalettes();
        // The wizard updates its own colours, then every page that still exists, including those
        // not displayed.
        updatePalette();
        for (const auto &entry : m_pages)
            if (entry.second)
                entry.second->updatePalette();
    }
    TranslatableWidget::changeEvent(event);
}

// By default Next leads nowhere: without a handler or custom Next on the page, an override has to
// choose the following page.
void HelperWidget::nextPage(HelperPageId) {}
QSize HelperWidget::defaultSize() const
{
    return QSize();
}
QString HelperWidget::finishButtonText() const
{
    return tr("Finish");
}
QString HelperWidget::checkpointTitle(HelperPageId) const
{
    return QString();
}
QString HelperWidget::checkpointDescription(HelperPageId) const
{
    return QString();
}
// False makes exec() return 0 without running the dialog loop.
bool HelperWidget::start()
{
    return true;
}
HelperNavigationMask HelperWidget::navigationMask() const
{
    return HelperButton::Next | HelperButton::Finish;
}
bool HelperWidget::finish()
{
    return true;
}
bool HelperWidget::cancel()
{
    return true;
}
bool HelperWidget::showHelp()
{
    return false;
}
void HelperWidget::updatePalette() {}

HelperModule::HelperModule(HelperWidget *wizard) : QObject(wizard), m_wizard(wizard) {}

void HelperModule::showMessage(const QString &title, const QString &text, const QString &buttonText)
{
    if (m_wizard)
        showMessageOverlay(m_wizard, title, text, buttonText);
}

HelperPageId HelperModule::allocatePageId(int modulePage)
{
    // The wizard hands out the id, so pages of several modules do not collide. Allocating the same
    // module page again replaces its mapping.
    const HelperPageId id = m_wizard ? m_wizard->takeModulePageId() : HelperPageId(-1);
    m_pageIds[modulePage] = id;
    return id;
}

std::optional<HelperPageId> HelperModule::pageId(int modulePage) const
{
    const auto found = m_pageIds.find(modulePage);
    if (found == m_pageIds.end())
        return std::nullopt;
    return found->second;
}

bool HelperModule::setCurrentPage(int modulePage)
{
    // Module page numbers are translated to wizard ids here. A page never allocated, or a wizard
    // that is gone, gives false, just like a move the wizard refuses.
    const auto found = m_pageIds.find(modulePage);
    return m_wizard && found != m_pageIds.end() && m_wizard->setCurrentPage(found->second);
}

bool HelperModule::returnToPage(int modulePage)
{
    const auto found = m_pageIds.find(modulePage);
    return m_wizard && found != m_pageIds.end() && m_wizard->returnToPage(found->second);
}
