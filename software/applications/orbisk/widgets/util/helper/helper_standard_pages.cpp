/*
 * Stacks the main control of each page kind under a shared header in one vertical layout. Calls go
 * down to the child widgets, and user input comes back as signals: activated() with the data of a
 * card or item, validityChanged() when the path changes. The menu page keeps card pointers beside
 * their data, so the layout and m_entries have to change together. The view and document pages
 * manage objects with lifetimes of their own: a selection model that changes with the model, and a
 * document the provider keeps.
 */
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "orbisk/helpers/helper_rich_text_view.h"
#include "orbisk/shell/lazily_loaded_document.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "tarnix_widgets/file_path_widget.h"
#include "tarnix_widgets/semi_scroll_area.h"

#include <QItemSelectionModel>
#include <QTextDocument>
#include <QListView>
#include <QTreeView>
#include <QVBoxLayout>

HelperHeaderedPage::HelperHeaderedPage(std::unique_ptr<HelperUndoManager> undo, QWidget *wizard,
                                       bool hideEmptyLines)
    : HelperPage(std::move(undo), wizard), m_header(new LumekHeaderLabel(this)),
      m_layout(new QVBoxLayout(this))
{
    // Without the flag the header's own settings stay untouched. The header goes in first and with
    // no stretch, so what a subclass adds with stretch takes the remaining height.
    if (hideEmptyLines)
        m_header->setFlags(LumekHeaderLabel::HideEmptyTitle | LumekHeaderLabel::HideEmptySubtitle, true);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_header, 0);
}

void HelperHeaderedPage::setTitle(const QString &title)
{
    m_header->setTitle(title);
}

void HelperHeaderedPage::setSubtitle(const QString &subtitle)
{
    m_header->setSubtitle(subtitle);
}

HelperMenuPage::HelperMenuPage(QWidget *wizard)
    : HelperHeaderedPage(nullptr, wizard, true), m_scroll(new SemiScrollArea(Qt::Vertical, this))
{
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFillViewport(true);
    auto *cards = new QWidget;
    m_column = new QVBoxLayout(cards);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The stretch holds the cards at the top and has to stay last: addItem() inserts just before
    // it, even into an empty menu.
    m_column->addStretch(1);
    m_scroll->setWidget(cards);
    pageLayout()->addWidget(m_scroll, 1);
}

void HelperMenuPage::setItems(const QList<HelperMenuItem> &items)
{
    // The lookup entries and the focus proxy are let go first, so neither still points at a card
    // when the loop deletes it.
    m_entries.clear();
    setFocusProxy(nullptr);
    // takeAt() hands over the layout item but not its widget, so both are deleted here; the
    // stretch has a null widget, which delete accepts. That stretch is gone too and must be back
    // before addItem() runs.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_column->addStretch(1);
    for (const HelperMenuItem &item : items)
        addItem(item);
}

void HelperMenuPage::addItem(const HelperMenuItem &item)
{
    auto *card = new CardButton(m_column->parentWidget());
    card->setText(item.text);
    if (!item.description.isEmpty()) {
        card->cardStyle.subtitle = item.description;
        card->cardStyle.flags |= CardStyle::ShowSubtitle;
    }
    if (item.kind == 1)
        card->cardStyle.flags |= CardStyle::ShowChevron;
    // The click handler keeps its own copy of the data, because the item belongs to the caller and
    // may be gone by then.
    const QVariant data = item.data;
    connect(card, &CardButton::clicked, this, [this, data] { emit activated(data); });
    // The last place belongs to the stretch: with two cards the count is 3, so the new card goes
    // to 2. Position 0 means the first card, which then receives the focus given to the page.
    const int position = m_column->count() - 1;
    m_column->insertWidget(position, card);
    if (position == 0)
        setFocusProxy(card);
    m_entries.emplace_back(card, item.data);
}

// Where cards share the same data, the later ones can be clicked but not reached by the setters
// below. Unknown data makes those setters do nothing.
CardButton *HelperMenuPage::findItem(const QVariant &data) const
{
    for (const auto &entry : m_entries)
        if (entry.second == data)
            return entry.first;
    return nullptr;
}

void HelperMenuPage::setItemText(const QVariant &data, const QString &text)
{
    if (CardButton *card = findItem(data)) {
        card->setText(text);
        // New text can change the size the card asks for, so the layout is told as well as the
        // card repainted.
        card->updateGeometry();
        card->update();
    }
}

void HelperMenuPage::setItemDescription(const QVariant &data, const QString &description)
{
    if (CardButton *card = findItem(data))
        card->setDescription(description);
}

void HelperMenuPage::setItem(const QVariant &data, const QString &text, const QString &description)
{
    setItemText(data, text);
    setItemDescription(data, description);
}

void HelperMenuPage::setItemEnabled(const QVariant &data, bool enabled)
{
    if (CardButton *card = findItem(data))
        card->setEnabled(enabled);
}

HelperItemViewPage::HelperItemViewPage(std::unique_ptr<HelperUndoManager> undo, QWidget *wizard,
                                       QAbstractItemView *view)
    : HelperHeaderedPage(std::move(undo), wizard, true), m_view(view)
{
    // The subclass creates the view without a parent. Becoming a direct child of the page is what
    // lets view() in the list and tree pages find it.
    view->setParent(this);
    view->setFrameShape(QFrame::NoFrame);
    view->setMouseTracking(true);
    // Rows act like buttons by default: a click is reported through the two signals below and
    // leaves nothing selected.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    setFocusProxy(view);
    pageLayout()->addWidget(view, 1);
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        emit clicked(index);
        emit activated(index.data(m_dataRole));
    });
}

void HelperItemViewPage::setModel(QAbstractItemModel *model)
{
    // A view given another model makes a new selection model and leaves the old one alive, so the
    // old one is deleted here. If the selection model stays the same, it is neither deleted nor
    // connected again, which would report each change twice.
    QItemSelectionModel *old = m_view->selectionModel();
    m_view->setModel(model);
    if (QItemSelectionModel *selection = m_view->selectionModel(); selection && selection != old)
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                [this] { emit selectionChanged(m_view->selectionModel()->selectedIndexes()); });
    if (old != m_view->selectionModel())
        delete old;
}

void HelperItemViewPage::setItemDelegate(QAbstractItemDelegate *delegate)
{
    m_view->setItemDelegate(delegate);
}

void HelperItemViewPage::setModelColumn(int column)
{
    // A list shows a single column, so this picks it. A tree shows its columns side by side, so
    // there it only moves the branch indicators.
    if (auto *list = qobject_cast<QListView *>(m_view))
        list->setModelColumn(column);
    else if (auto *tree = qobject_cast<QTreeView *>(m_view))
        tree->setTreePosition(column);
}

void HelperItemViewPage::setRootIndex(const QModelIndex &index)
{
    m_view->setRootIndex(index);
}

void HelperItemViewPage::insertWidget(int position, QWidget *widget)
{
    QVBoxLayout *layout = pageLayout();
    // Places are looked up on each call because earlier insertions shift them. With the header at
    // 0 and the view at 1, position 1 pushes the view to 2, and position 2 then inserts at 3.
    // Repeated insertions at 1 or 2 land nearest the view.
    const int view = layout->indexOf(m_view);
    switch (position) {
    case 0:
        layout->insertWidget(layout->indexOf(header()), widget);
        break;
    case 1:
        layout->insertWidget(view, widget);
        break;
    case 2:
        layout->insertWidget(view + 1, widget);
        break;
    case 3:
        layout->addWidget(widget);
        break;
    default:
        break;
    }
}

HelperListPage::HelperListPage(QWidget *wizard) : HelperListPage(nullptr, wizard) {}

HelperListPage::HelperListPage(std::unique_ptr<HelperUndoManager> undo, QWidget *wizard)
    : HelperItemViewPage(std::move(undo), wizard, new QListView)
{}

QListView *HelperListPage::view() const
{
    return findChild<QListView *>(QString(), Qt::FindDirectChildrenOnly);
}

HelperTreePage::HelperTreePage(QWidget *wizard) : HelperItemViewPage(nullptr, wizard, new QTreeView)
{
    QTreeView *tree = view();
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setHeaderHidden(true);
}

QTreeView *HelperTreePage::view() const
{
    return findChild<QTreeView *>(QString(), Qt::FindDirectChildrenOnly);
}

HelperInfoPage::HelperInfoPage(QWidget *wizard) : HelperHeaderedPage(nullptr, wizard, false)
{
    pageLayout()->addStretch(1);
}

HelperDocumentPage::HelperDocumentPage(QWidget *wizard, AbstractDocumentProvider *provider)
    : HelperHeaderedPage(nullptr, wizard, true), m_provider(provider), m_view(new HelperRichTextView(this))
{
    pageLayout()->addWidget(m_view, 1);
}

void HelperDocumentPage::retranslateUi()
{
    if (m_provider)
        setTitle(m_provider->title());
}

void HelperDocumentPage::entered()
{
    if (!m_provider)
        return;
    QTextDocument *document = m_provider->document();
    // The link to the previous document has to go, or its later destruction would clear the newer
    // document from the browser.
    QObject::disconnect(m_documentGone);
    m_view->textBrowser()->setDocument(document);
    // The provider keeps the document: a view that outlives it must not
    // hold it, or its last focus change reads freed text.
    if (document)
        m_documentGone = connect(document, &QObject::destroyed, m_view,
                                 [view = m_view] { view->textBrowser()->setDocument(nullptr); });
}

HelperFileBrowserPage::HelperFileBrowserPage(QWidget *wizard)
    : HelperHeaderedPage(nullptr, wizard, true), m_path(new FilePathWidget(this))
{
    pageLayout()->addWidget(m_path);
    pageLayout()->addStretch(0);
    setFocusProxy(m_path);
    // The frame answers this signal by asking isComplete() again, which is how editing the path
    // enables Next and Finish.
    connect(m_path, &FilePathWidget::filePathChanged, this, &HelperPage::validityChanged);
}

bool HelperFileBrowserPage::isComplete() const
{
    return m_path->hasValidPath();
}
QString HelperFileBrowserPage::filePath() const
{
    return m_path->filePath();
}
void HelperFileBrowserPage::setFilePath(const QString &path)
{
    m_path->setFilePath(path);
}
void HelperFileBrowserPage::setMode(int mode)
{
    m_path->setMode(mode);
}
void HelperFileBrowserPage::setNameFilters(const QStringList &filters)
{
    m_path->setNameFilters(filters);
}
void HelperFileBrowserPage::setDialogTitle(const QString &title)
{
    m_path->setDialogTitle(title);
}
void HelperFileBrowserPage::setDefaultPath(const QString &path)
{
    m_path->setDefaultPath(path);
}
