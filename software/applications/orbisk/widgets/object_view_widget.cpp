/*
 * Shows an item view under a titled tool bar and swaps the view for a placeholder page while its
 * model has no rows below the view's root. Clicks on Add, Edit and Delete leave as signals, the
 * last two with the current selection; the widget changes no data itself. Model signals lead to
 * choosePage(), and changes of the tool bar's actions, caught by the event filter, lead to
 * updateSeparator(). Action texts come from an ObjectViewActionInterface, which is the widget
 * itself unless the caller passes another.
 */
#include "orbisk/widgets/object_view_widget.h"

#include "orbisk/models/action_helpers.h"
#include "orbisk/widgets/lumek_header_label.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QActionEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

// The interface is kept as a plain pointer and called on every retranslateUi(), so an object
// passed in has to live as long as the widget can be retranslated.
ObjectViewWidget::ObjectViewWidget(QAbstractItemView *view, ObjectViewActionInterface *actions)
    : m_title(new QLabel), m_description(new QLabel), m_placeholderHeader(new LumekHeaderLabel), m_placeholder(new QWidget),
      m_toolBar(new QToolBar), m_stack(new QStackedWidget), m_view(view), m_interface(actions ? actions : this)
{
    for (QAction *&each : m_actions)
        each = new QAction(this);
    QAction *add = m_actions[AddAction];
    connect(add, &QAction::triggered, this, [this] { emit addNewItem(); });
    QAction *remove = m_actions[DeleteAction];
    // Delete and Edit start disabled and hidden, and nothing in this class turns them on. An owner
    // that wants them does so through action().
    remove->setEnabled(false);
    remove->setVisible(false);
    connect(remove, &QAction::triggered, this, [this] { emit deleteItems(selectedIndexes()); });
    QAction *edit = m_actions[EditAction];
    edit->setEnabled(false);
    edit->setVisible(false);
    connect(edit, &QAction::triggered, this, [this] { emit editItems(selectedIndexes()); });
    m_actions[SettingsAction]->setVisible(false);

    m_view->setMouseTracking(true);
    m_view->setFrameStyle(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // The spacer takes all the free width and so pushes the actions to the far end from the title.
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(m_title);
    m_toolBar->addWidget(spacer);
    m_toolBar->addAction(add);
    m_toolBar->addAction(edit);
    m_toolBar->addAction(remove);
    m_separator = m_toolBar->addSeparator();
    m_toolBar->addAction(m_actions[SettingsAction]);
    m_toolBar->installEventFilter(this);

    m_placeholderHeader->setFlags(LumekHeaderLabel::HideEmptyTitle | LumekHeaderLabel::HideEmptySubtitle, true);
    auto *placeholderLayout = new QVBoxLayout(m_placeholder);
    placeholderLayout->setContentsMargins(0, 0, 0, 0);
    placeholderLayout->addWidget(m_placeholderHeader);
    placeholderLayout->addStretch(1);

    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_view);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar, 0);
    m_description->setWordWrap(true);
    m_description->hide();
    layout->addWidget(m_description, 0);
    layout->addWidget(m_stack, 1);
    setTabOrder(m_toolBar, m_view);
    setFocusProxy(m_view);

    reloadIcons();
    updateSeparator();
    // A view that comes with a model goes through setModel() too, so its signals get connected and
    // the first page is chosen; its root is passed on to be kept.
    if (m_view->model())
        setModel(m_view->model(), m_view->rootIndex());
}

ObjectViewWidget *createObjectViewWidget(ObjectViewActionInterface *actions)
{
    return new ObjectViewWidget(new QListView, actions);
}

QAction *ObjectViewWidget::action(int index) const
{
    return index >= 0 && index < 4 ? m_actions[index] : nullptr;
}

void ObjectViewWidget::applyRoot(const QModelIndex &root)
{
    // An index means something only to the model that made it, so a root of another model is
    // replaced by the invalid index, the top level.
    QAbstractItemModel *model = m_view->model();
    m_view->setRootIndex(root.isValid() && root.model() == model ? root : QModelIndex());
}

void ObjectViewWidget::setModel(QAbstractItemModel *model, const QModelIndex &root)
{
    // The old connections go first. Otherwise a replaced model would go on switching pages, and
    // setting the same model twice would run choosePage() twice per change.
    for (const QMetaObject::Connection &connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    m_view->setModel(model);
    // The root follows the model, because applyRoot() compares it with the model the view holds by
    // then.
    applyRoot(root);
    if (model) {
        m_modelConnections = {
            connect(model, &QAbstractItemModel::rowsInserted, this, &ObjectViewWidget::choosePage),
            connect(model, &QAbstractItemModel::rowsRemoved, this, &ObjectViewWidget::choosePage),
            connect(model, &QAbstractItemModel::modelReset, this, &ObjectViewWidget::choosePage),
        };
    }
    choosePage();
}

void ObjectViewWidget::setRootIndex(const QModelIndex &root) { applyRoot(root); }

QModelIndex ObjectViewWidget::rootIndex() const { return m_view->rootIndex(); }

QModelIndexList ObjectViewWidget::selectedIndexes() const
{
    // A view without a model has no selection model; that reads as an empty selection.
    QItemSelectionModel *selection = m_view->selectionModel();
    return selection ? selection->selectedIndexes() : QModelIndexList();
}

void ObjectViewWidget::setItemDelegate(QAbstractItemDelegate *delegate) { m_view->setItemDelegate(delegate); }

void ObjectViewWidget::setTitle(const QString &title) { m_title->setText(title); }

void ObjectViewWidget::setDescription(const QString &text)
{
    m_description->setText(text);
    m_description->setVisible(!text.isEmpty());
}

void ObjectViewWidget::setPlaceholderText(const QString &text) { m_placeholderHeader->setSubtitle(text); }

bool ObjectViewWidget::showsPlaceholder() const { return m_stack->currentWidget() == m_placeholder; }

void ObjectViewWidget::choosePage()
{
    QAbstractItemModel *model = m_view->model();
    // Only rows directly below the root count: a model with rows elsewhere still gives the
    // placeholder, as does no model.
    const bool rows = model && model->rowCount(m_view->rootIndex()) > 0;
    m_stack->setCurrentWidget(rows ? static_cast<QWidget *>(m_view) : m_placeholder);
}

void ObjectViewWidget::updateSeparator()
{
    if (!m_separator)
        return;
    // The separator has to divide two groups. With Settings shown but Add, Edit and Delete all
    // hidden it would stand alone, so it is hidden.
    const bool listActions = m_actions[AddAction]->isVisible() || m_actions[DeleteAction]->isVisible() ||
                             m_actions[EditAction]->isVisible();
    m_separator->setVisible(m_actions[SettingsAction]->isVisible() && listActions);
}

void ObjectViewWidget::reloadIcons()
{
    // The order has to match ActionIndex: 0 add, 1 delete, 2 edit, 3 settings.
    static const char *const names[4] = {"add", "delete", "edit", "settings"};
    for (int index = 0; index < 4; ++index)
        m_actions[index]->setIcon(themeIcon(QLatin1String(names[index])));
}

void ObjectViewWidget::retranslateUi()
{
    m_interface->retranslateAddAction(m_actions[AddAction]);
    m_interface->retranslateEditAction(m_actions[EditAction]);
    m_interface->retranslateDeleteAction(m_actions[DeleteAction]);
    m_interface->retranslateSettingsAction(m_actions[SettingsAction]);
}

void ObjectViewWidget::retranslateAddAction(QAction *action) { action->setText(tr("Add")); }
void ObjectViewWidget::retranslateEditAction(QAction *action) { action->setText(tr("Edit")); }
void ObjectViewWidget::retranslateDeleteAction(QAction *action) { action->setText(tr("Delete")); }
void ObjectViewWidget::retranslateSettingsAction(QAction *action) { action->setText(tr("Settings")); }

bool ObjectViewWidget::event(QEvent *event)
{
    if (event->type() == QEvent::StyleChange)
        reloadIcons();
    return TranslatableWidget<QWidget, Ui::NoForm>::event(event);
}

bool ObjectViewWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The separator's own changes are left out: updateSeparator() sets its visibility, which sends
    // this event again.
    if (watched == m_toolBar && event->type() == QEvent::ActionChanged &&
        static_cast<QActionEvent *>(event)->action() != m_separator)
        updateSeparator();
    return TranslatableWidget<QWidget, Ui::NoForm>::eventFilter(watched, event);
}
