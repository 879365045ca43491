/*
 * Edits a list of date ranges, each a row that shows the range as text and carries the range
 * itself under Qt::UserRole. The owner fills the list with setRanges() and reads it with ranges();
 * only the user's own additions and removals emit rangeAdded and rangesRemoved. New ranges are
 * entered in a popover whose content widget is built once and used again each time. Rows are kept
 * sorted, and every change of selection, content or read-only state must end in
 * updateRemoveAction(), directly or through the selection signal.
 */
#include "orbisk/helpers/schedule/exception_date_range_list_edit.h"

#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/models/action_helpers.h"

#include "tarnix_widgets/popover_widget.h"
#include "tarnix_widgets/shrink_wrapped_views.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

void registerDateRange()
{
    // Function statics make the registration happen once. The types need to be known by name for
    // signals that carry them through queued connections.
    static const int id = qRegisterMetaType<Scheduling::DateRange>("Scheduling::DateRange");
    static const int list = qRegisterMetaType<QList<Scheduling::DateRange>>("QList<Scheduling::DateRange>");
    Q_UNUSED(list);
    Q_UNUSED(id);
}

Scheduling::DateRange rangeOfData(const QVariant &data)
{
    // Data of another type gives a default range instead of a failed conversion.
    return data.userType() == qMetaTypeId<Scheduling::DateRange>() ? data.value<Scheduling::DateRange>()
                                                                    : Scheduling::DateRange{};
}

Scheduling::DateRange rangeOf(const QModelIndex &index)
{
    return rangeOfData(index.data(Qt::UserRole));
}

QString rangeText(const Scheduling::DateRange &range)
{
    return range.toString(QLocale::ShortFormat);
}

} // namespace

ExceptionDateRangeListEdit::ExceptionDateRangeListEdit(QWidget *parent)
    : TranslatableWidget(parent), m_title(new QLabel(this)), m_toolBar(new QToolBar(this)),
      m_add(new QAction(this)), m_remove(new QAction(this)), m_view(new Tarnix::ShrinkWrappedListView(this)),
      m_model(new QStandardItemModel(this)), m_content(std::make_unique<QWidget>())
{
    registerDateRange();
    m_model->setSortRole(Qt::UserRole);
    auto *view = static_cast<Tarnix::ShrinkWrappedListView *>(m_view);
    // m_view is used through its base type elsewhere; the cast is needed for this one call.
    view->setShrinkWrapDirections(1);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setItemDelegate(new LumekItemDelegate(m_view));
    m_view->setModel(m_model);

    m_toolBar->addWidget(m_title);
    m_toolBar->addAction(m_add);
    m_toolBar->addAction(m_remove);
    m_remove->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view);

    m_prompt = new QLabel(m_content.get());
    m_startLabel = new QLabel(m_content.get());
    m_endLabel = new QLabel(m_content.get());
    m_startDate = new QDateEdit(m_content.get());
    m_endDate = new QDateEdit(m_content.get());
    m_commit = new QToolButton(m_content.get());
    for (QDateEdit *edit : {m_startDate, m_endDate}) {
        // UTC has no daylight saving changes, so midnight exists on every date the edits can hold.
        edit->setTimeSpec(Qt::UTC);
        // Lets eventFilter() see Return and Enter in either date field.
        edit->installEventFilter(this);
    }
    const int iconSize = style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    m_commit->setIconSize(QSize(iconSize, iconSize));
    auto *grid = new QGridLayout(m_content.get());
    grid->addWidget(m_prompt, 0, 0, 1, 3, Qt::AlignLeft);
    grid->addWidget(m_startLabel, 1, 0, Qt::AlignRight);
    grid->addWidget(m_startDate, 1, 1, Qt::AlignLeft);
    grid->addWidget(m_endLabel, 2, 0, Qt::AlignRight);
    grid->addWidget(m_endDate, 2, 1, Qt::AlignLeft);
    grid->addWidget(m_commit, 3, 2, Qt::AlignRight);
    grid->setColumnStretch(2, 1);

    // The range never runs backwards while it is edited.
    connect(m_startDate, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        if (date > m_endDate->date())
            m_endDate->setDate(date);
    });
    connect(m_endDate, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        if (date < m_startDate->date())
            m_startDate->setDate(date);
    });
    connect(m_add, &QAction::triggered, this, &ExceptionDateRangeListEdit::showAddPopover);
    connect(m_remove, &QAction::triggered, this, &ExceptionDateRangeListEdit::removeSelected);
    connect(m_commit, &QToolButton::clicked, this, &ExceptionDateRangeListEdit::commitNewRange);
    // setModel() gives the view a new selection model, so this connection has to be made after it.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ExceptionDateRangeListEdit::updateRemoveAction);

    // Sets the flag that retranslateUi() reads, so it comes first.
    resetAddToolTip();
    retranslateUi();
    updateIcons();
}

ExceptionDateRangeListEdit::~ExceptionDateRangeListEdit()
{
    // The popover shows m_content, which this object owns, so it is closed while the content still
    // exists.
    closePopover();
}

void ExceptionDateRangeListEdit::appendItem(const Scheduling::DateRange &range)
{
    auto *item = new QStandardItem(rangeText(range));
    // The range stored here is what ranges() returns; the text is for display and is never parsed
    // back.
    item->setData(QVariant::fromValue(range), Qt::UserRole);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    m_model->appendRow(item);
}

void ExceptionDateRangeListEdit::setRanges(const QList<Scheduling::DateRange> &ranges)
{
    // Replaces everything without emitting rangeAdded or rangesRemoved, so an owner can load
    // values without hearing its own change. Equal ranges in the input are all kept.
    m_model->clear();
    for (const Scheduling::DateRange &range : ranges)
        appendItem(range);
    sortItems();
    // Clearing the model drops the selection without a selectionChanged signal, so the action is
    // updated by hand.
    updateRemoveAction();
}

void ExceptionDateRangeListEdit::sortItems()
{
    // QVariant cannot order a range, so the rows are ordered by the ranges themselves.
    QList<QList<QStandardItem *>> rows;
    // takeRow() passes the items to the local list and appendRow() gives them back, so the same
    // items return in a new order. The selection does not survive, as the rows leave the model in
    // between.
    while (m_model->rowCount() > 0)
        rows.append(m_model->takeRow(0));
    std::stable_sort(rows.begin(), rows.end(), [](const QList<QStandardItem *> &a, const QList<QStandardItem *> &b) {
        return rangeOfData(a.first()->data(Qt::UserRole)) < rangeOfData(b.first()->data(Qt::UserRole));
    });
    for (const auto &row : rows)
        m_model->appendRow(row);
}

QList<Scheduling::DateRange> ExceptionDateRangeListEdit::ranges() const
{
    // The result follows the row order, which is sorted.
    QList<Scheduling::DateRange> ranges;
    for (int row = 0; row < m_model->rowCount(); ++row)
        ranges.append(rangeOf(m_model->index(row, 0)));
    return ranges;
}

void ExceptionDateRangeListEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_add->setEnabled(!readOnly);
    // Leaving the read-only state enables removal only if something is selected.
    updateRemoveAction();
}

void ExceptionDateRangeListEdit::setAddToolTip(const QString &text)
{
    // Marks the tip as the owner's, so a language change does not overwrite it; resetAddToolTip()
    // undoes this.
    m_add->setToolTip(text);
    m_addToolTipIsCustom = true;
}

void ExceptionDateRangeListEdit::resetAddToolTip()
{
    m_add->setToolTip(tr("Add a new exception"));
    m_addToolTipIsCustom = false;
}

void ExceptionDateRangeListEdit::setTitle(const QString &title)
{
    m_title->setText(title);
}

void ExceptionDateRangeListEdit::retranslateUi()
{
    m_prompt->setText(tr("Range of dates on which this event shall not begin:"));
    m_startLabel->setText(tr("Start"));
    m_endLabel->setText(tr("End"));
    if (!m_addToolTipIsCustom)
        setActionTexts(m_add, tr("Add a new exception"), QString());
    setActionTexts(m_remove, tr("Delete"), tr("Remove the selected exception"));
    m_commit->setToolTip(actionToolTip(tr("Commit"), QKeySequence(), QString()));
    // The texts follow the current locale.
    const QList<Scheduling::DateRange> current = ranges();
    // Selection signals are held back during the rebuild; setRanges() updates the remove action
    // itself at the end.
    const QSignalBlocker block(m_view->selectionModel());
    setRanges(current);
}

void ExceptionDateRangeListEdit::updateIcons()
{
    m_add->setIcon(themeIcon(QStringLiteral("add")));
    m_remove->setIcon(themeIcon(QStringLiteral("delete")));
    m_commit->setIcon(themeIcon(QStringLiteral("commit")));
}

void ExceptionDateRangeListEdit::updateRemoveAction()
{
    m_remove->setEnabled(!m_readOnly && m_view->selectionModel()->hasSelection());
}

void ExceptionDateRangeListEdit::showAddPopover()
{
    // Whatever range was left from last time, both fields end on today: if the old end lies before
    // today, setting the start already pulls it along, and otherwise the second call sets it.
    m_startDate->setDate(QDate::currentDate());
    m_endDate->setDate(QDate::currentDate());
    QWidget *anchor = m_toolBar->widgetForAction(m_add);
    // The toolbar may have no widget for the action; the popover is then anchored to the whole
    // bar.
    if (!anchor)
        anchor = m_toolBar;
    m_popover = PopoverWidget::showPopover(m_content.get(), anchor, anchor->rect(), Qt::Edge(8));
    m_startDate->setFocus(Qt::OtherFocusReason);
}

void ExceptionDateRangeListEdit::closePopover()
{
    // Can be called with no popover open, as the destructor and commitNewRange() may do.
    if (m_popover)
        PopoverWidget::closePopover(m_popover);
    m_popover = nullptr;
}

void ExceptionDateRangeListEdit::commitNewRange()
{
    const Scheduling::DateRange range{m_startDate->date(), m_endDate->date()};
    const QList<Scheduling::DateRange> current = ranges();
    // An identical range is dropped without a signal. Only exact equality counts: the 1st to 5th
    // and the 3rd to 8th are both kept and are not merged.
    if (current.contains(range)) {
        closePopover();
        return;
    }
    appendItem(range);
    sortItems();
    // Sent after the row is in place, so a receiver that calls ranges() already sees the new one.
    emit rangeAdded(range);
    closePopover();
}

void ExceptionDateRangeListEdit::removeSelected()
{
    // The ranges are copied before any row goes, because each removal shifts the rows below it and
    // would make the collected indexes point elsewhere.
    QList<Scheduling::DateRange> removed;
    for (const QModelIndex &index : m_view->selectionModel()->selectedIndexes())
        removed.append(rangeOf(index));
    for (const Scheduling::DateRange &range : removed) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (rangeOf(m_model->index(row, 0)) == range) {
                m_model->removeRow(row);
                // One row goes per selected range, so of two equal rows with only one selected,
                // one stays.
                break;
            }
        }
    }
    // A single signal reports the whole batch, after all rows are gone.
    emit rangesRemoved(removed);
}

bool ExceptionDateRangeListEdit::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete) {
            // Accepting the override makes Delete arrive as an ordinary key press in
            // keyPressEvent() instead of setting off a shortcut elsewhere in the window.
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::StyleChange)
        updateIcons();
    return TranslatableWidget::event(event);
}

void ExceptionDateRangeListEdit::keyPressEvent(QKeyEvent *event)
{
    // Going through the action's enabled state applies the read-only and selection rules to the
    // keyboard too.
    if (event->key() == Qt::Key_Delete && m_remove->isEnabled())
        m_remove->trigger();
    // Keys end here, so that they never reach the wizard's buttons.
    event->accept();
}

bool ExceptionDateRangeListEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Return or Enter in a date field does the same as the commit button. The key is not swallowed
    // here; the base class decides what happens to it next.
    if ((watched == m_startDate || watched == m_endDate) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            commitNewRange();
    }
    return TranslatableWidget::eventFilter(watched, event);
}
