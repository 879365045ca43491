/*
 * Offers a combo box whose popup opens with a short list and a button that reveals the rest. The
 * combo box owns a filter model over its own model and creates the popup on first use; each
 * opening attaches the current model, refilters, selects the current item and places the popup.
 * The popup turns clicks and keys into itemSelected with a source index, which the combo box turns
 * into a new current index and the activated signal. Hiding the popup resets the filter to the
 * short list.
 */
#include "tarnix_widgets/show_more_combo_box.h"

#include "tarnix_widgets/shrink_wrapped_views.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace Tarnix {

void ShowMoreComboBoxFilterModel::setShowAll(bool showAll)
{
    if (showAll == m_showAll)
        return;
    m_showAll = showAll;
    invalidateFilter();
}

bool ShowMoreComboBoxFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!sourceModel())
        return false;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!index.isValid())
        return false;
    if (m_showAll)
        return true;
    // Without a predicate the short list is empty, and rows appear once everything is shown.
    return m_predicate ? m_predicate(index) : false;
}

ShowMoreComboBoxPopup::ShowMoreComboBoxPopup(ShowMoreComboBox *comboBox)
    : QFrame(comboBox, Qt::Popup), m_view(new ShrinkWrappedListView(this)), m_layout(new QVBoxLayout(this)),
      m_moreButton(new QToolButton(this)), m_comboBox(comboBox)
{
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Keys arrive at the view and mouse events at its viewport, so the filter has to watch both.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_view->setMouseTracking(true);
    m_moreButton->setAutoRaise(true);
    m_moreButton->setText(QCoreApplication::translate("ShowMoreComboBoxPopup", "More..."));
    connect(m_moreButton, &QToolButton::clicked, this, &ShowMoreComboBoxPopup::showMore);
    setFrameStyle(comboBox->style()->styleHint(QStyle::SH_ComboBox_PopupFrameStyle, nullptr, comboBox));
    setLineWidth(1);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_view, 1);
    m_layout->addWidget(m_moreButton, 0, Qt::AlignHCenter);
}

void ShowMoreComboBoxPopup::place()
{
    // Forces the layout to take in a button just hidden or shown, or the size hint would be stale.
    m_layout->activate();
    const QPoint topLeft = m_comboBox->mapToGlobal(m_comboBox->rect().bottomLeft());
    QSize size = m_layout->sizeHint();
    size.rheight() += contentsMargins().top() + contentsMargins().bottom() + m_view->contentsMargins().top() +
                      m_view->contentsMargins().bottom();
    QRect rect(topLeft, size);
    const QScreen *screen = m_comboBox->screen();
    const QRect available = screen ? screen->availableGeometry() : QApplication::desktop()->availableGeometry(m_comboBox);
    // Too far right, the popup moves left at full width; too low, it is cut instead, so it stays
    // below the box. With its top at 800, height 400 and the available bottom at 1079, it ends up
    // 280 high.
    if (rect.right() > available.right())
        rect.moveRight(available.right());
    if (rect.bottom() > available.bottom())
        rect.setBottom(available.bottom());
    setGeometry(rect);
}

void ShowMoreComboBoxPopup::showMore()
{
    // The button goes and the filter opens before place(), which measures the result.
    m_moreButton->hide();
    if (m_filterModel)
        m_filterModel->setShowAll(true);
    place();
}

void ShowMoreComboBoxPopup::hideEvent(QHideEvent *event)
{
    // Runs however the popup was closed, so the button is back for the next opening too.
    m_moreButton->show();
    // Every opening starts from the short list.
    if (m_filterModel && m_filterModel->showAll())
        m_filterModel->setShowAll(false);
    QFrame::hideEvent(event);
}

// Rows in the popup differ from rows in the model: if source rows 2 and 5 pass the filter, popup
// row 1 stands for source row 5. An invalid index means there is nothing to select.
QModelIndex ShowMoreComboBoxPopup::currentSourceIndex() const
{
    const QModelIndex current = m_view->currentIndex();
    return m_filterModel && current.isValid() ? m_filterModel->mapToSource(current) : QModelIndex();
}

bool ShowMoreComboBoxPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const QModelIndex index = currentSourceIndex();
            if (index.isValid() && (index.flags() & Qt::ItemIsEnabled) && (index.flags() & Qt::ItemIsSelectable)) {
                // The source index is taken before hiding, because hideEvent restores the short
                // list and may drop the chosen row from the view.
                m_comboBox->hidePopup();
                emit itemSelected(index);
            }
            return true;
        }
        if (event->type() == QEvent::MouseMove && isVisible()) {
            const QModelIndex under = m_view->indexAt(static_cast<QMouseEvent *>(event)->pos());
            // Hovering makes a row current, and the release handler reads the current row.
            if (under.isValid())
                m_view->setCurrentIndex(under);
        }
    } else if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Enter || key->key() == Qt::Key_Return) {
            const QModelIndex index = currentSourceIndex();
            if (index.isValid() && (index.flags() & Qt::ItemIsEnabled)) {
                m_comboBox->hidePopup();
                emit itemSelected(index);
            }
            return true;
        }
        // These keys close the popup without emitting itemSelected, so the selection stays.
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) ||
            key->matches(QKeySequence::Cancel)) {
            m_comboBox->hidePopup();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

ShowMoreComboBox::ShowMoreComboBox(QWidget *parent)
    : QComboBox(parent), m_filterModel(new ShowMoreComboBoxFilterModel(this))
{
}

void ShowMoreComboBox::setShortListFilter(ShowMoreComboBoxFilterModel::Predicate predicate)
{
    // An unchanged predicate needs no work; showPopup refilters at each opening, so a new one is
    // in force by then.
    if (predicate == m_filterModel->predicate())
        return;
    m_filterModel->setPredicate(predicate);
}

ShowMoreComboBoxPopup *ShowMoreComboBox::createPopup()
{
    return new ShowMoreComboBoxPopup(this);
}

void ShowMoreComboBox::showPopup()
{
    if (count() == 0)
        return;
    if (!m_popup) {
        m_popup = createPopup();
        m_popup->setFilterModel(m_filterModel);
        m_popup->view()->setModel(m_filterModel);
        // The index is set before activated is emitted, so slots already read the new value.
        // Choosing the current item again still emits activated.
        connect(m_popup, &ShowMoreComboBoxPopup::itemSelected, this, [this](const QModelIndex &index) {
            if (index.row() != currentIndex())
                setCurrentIndex(index.row());
            if (index.isValid())
                emit activated(index.row());
        });
    }
    // Done at every opening, as the combo box may have been given another model and the predicate
    // may answer differently by now. It must precede mapFromSource, which needs the matching
    // source.
    m_filterModel->setSourceModel(model());
    m_filterModel->refilter();
    const bool centre = style()->styleHint(QStyle::SH_ComboBox_Popup, nullptr, this) != 0;
    const QModelIndex shown = m_filterModel->mapFromSource(model()->index(currentIndex(), modelColumn(), rootModelIndex()));
    ShrinkWrappedListView *view = m_popup->view();
    // The current item may be missing from the short list; it then has no index here and the view
    // is not moved.
    if (shown.isValid()) {
        view->setCurrentIndex(shown);
        view->selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
        view->scrollTo(shown, centre ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
    }
    m_popup->place();
    m_popup->show();
    // Without focus the view would get no key events, and the popup's filter would see no Enter or
    // Escape.
    view->setFocus();
}

void ShowMoreComboBox::hidePopup()
{
    if (m_popup)
        m_popup->hide();
    QComboBox::hidePopup();
}

} // namespace Tarnix
