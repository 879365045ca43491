/*
 * A combo box of preset templates that opens its own popup with a tag filter. A pick in the popup
 * becomes a row of the library model, setting that row as current raises onCurrentIndexChanged,
 * and that emits presetActivated. setPresetTemplate moves the same current row with signals
 * blocked, so only choices are announced. Around insertions and removals in the model, holdShown
 * and restoreShown keep the shown template by its id. The popup sorts and filters the same model,
 * so its indices map back to combo box rows.
 */
#include "orbisk/widgets/presets/preset_template_library_widget.h"

#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/models/checked_item_delegate.h"

#include "lx_gui/presets/preset_library.h"
#include "lx_gui/presets/preset_library_models.h"

#include "tarnix_widgets/shrink_wrapped_views.h"
#include "tarnix_widgets/smooth_resizing_stacked_widget.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

PresetTemplateLibraryWidget::PresetTemplateLibraryWidget(PresetTemplates::Library *library, QWidget *parent)
    : QComboBox(parent), m_library(library), m_model(new PresetTemplates::LibraryModel(library, this))
{
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PresetTemplateLibraryWidget::onCurrentIndexChanged);
    // Setting a filled model makes the combo box select its first enabled row by itself. This
    // happens during construction, before anything can be connected to presetActivated.
    setModel(m_model);
    // Templates that come and go shift the rows, and the combo box then moves
    // its current row itself: that is no choice of the user's, and the
    // template it showed stays shown (or none, when it went). Connected after
    // setModel, so these run after the combo box's own handlers.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, &PresetTemplateLibraryWidget::holdShown);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &PresetTemplateLibraryWidget::holdShown);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &PresetTemplateLibraryWidget::restoreShown);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &PresetTemplateLibraryWidget::restoreShown);
    // Created after setModel, because the popup takes the combo box's model as the source of its
    // filter.
    m_popup = new Popup(library, this);
    connect(m_popup, &Popup::itemSelected, this, &PresetTemplateLibraryWidget::onItemSelected);
}

PresetTemplateLibraryWidget::~PresetTemplateLibraryWidget() = default;

void PresetTemplateLibraryWidget::setPresetTemplate(PresetTemplates::PresetTemplateId id)
{
    // Stays -1 when no row has the id, which leaves the combo box showing nothing.
    int row = -1;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        // Both sides are compared as 16 bits, so the -1 that restoreShown passes for "none" looks
        // for 65535.
        if (quint16(m_model->index(r).data(PresetTemplates::LibraryModel::IndexRole).toInt()) == quint16(id)) {
            row = r;
            break;
        }
    }
    // Showing the editor's template must not hand it back as a choice: for
    // the element editor that would be a "Set preset" edit of every selected
    // element.
    const QSignalBlocker blocker(this);
    setCurrentIndex(row);
}

void PresetTemplateLibraryWidget::holdShown()
{
    // The id is held and not the row, as rows shift. If id 12 is shown in row 3 and two rows come
    // in above it, restoreShown finds it again in row 5.
    m_held = currentData(PresetTemplates::LibraryModel::IndexRole);
    m_rowsMoving = true;
}

void PresetTemplateLibraryWidget::restoreShown()
{
    m_rowsMoving = false;
    setPresetTemplate(PresetTemplates::PresetTemplateId(m_held.isValid() ? m_held.toInt() : -1));
}

void PresetTemplateLibraryWidget::onCurrentIndexChanged(int row)
{
    // The combo box moves its current row while the model changes; those moves must not be emitted
    // as choices.
    if (m_rowsMoving)
        return;
    const QVariant data = itemData(row, PresetTemplates::LibraryModel::IndexRole);
    // Row -1 has no data, so losing the selection activates no template.
    if (!data.isValid())
        return;
    bool ok = false;
    const uint id = data.toUInt(&ok);
    emit presetActivated(PresetTemplates::PresetTemplateId(ok ? quint16(id) : quint16(0)));
}

void PresetTemplateLibraryWidget::onItemSelected(const QModelIndex &index)
{
    hidePopup();
    // This raises onCurrentIndexChanged and so presetActivated. Picking the row that is already
    // current changes no index and emits nothing.
    setCurrentIndex(index.row());
}

void PresetTemplateLibraryWidget::showPopup()
{
    // The index is taken from the library model; with no current row it is invalid, and the popup
    // opens without a selection.
    m_popup->remember(m_model->index(currentIndex()));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect rect = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, this);
    const QPoint below = mapToGlobal(rect.bottomLeft());
    const QRect available = screen() ? screen()->availableGeometry() : QRect();
    const int spaceBelow = available.bottom() - below.y();
    m_popup->setFixedWidth(width());
    // Near the bottom of the screen the list would be cut to nothing: open
    // above instead, within the space there.
    if (spaceBelow < m_popup->minimumSizeHint().height()) {
        const QPoint above = mapToGlobal(rect.topLeft());
        m_popup->setMaximumHeight(std::max(0, above.y() - available.top()));
        // With the combo box's top at 976, a popup 300 high goes to 676. The anchor lets the popup
        // keep its bottom edge at 976 when its height changes later.
        m_popup->anchorBottomAt(above.y());
        m_popup->move(below.x(), above.y() - m_popup->height());
    } else {
        m_popup->setMaximumHeight(spaceBelow);
        // Any negative value means no anchor, so the popup keeps its top edge and grows downwards.
        m_popup->anchorBottomAt(-1);
        m_popup->move(below);
    }
    // Drops the layout's cached sizes, so the popup is measured by its present contents.
    m_popup->layout()->invalidate();
    m_popup->show();
    m_popup->setFocus(Qt::OtherFocusReason);
}

void PresetTemplateLibraryWidget::hidePopup()
{
    m_popup->hide();
    QComboBox::hidePopup();
}

PresetTemplateLibraryWidget::Popup::Popup(PresetTemplates::Library *library, PresetTemplateLibraryWidget *comboBox)
    : TranslatableWidget(comboBox), m_library(library), m_comboBox(comboBox)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    m_tags = new PresetTemplates::TagModel(this);
    m_sortFilter = new PresetTemplates::LibrarySortFilterModel(this);
    m_sortFilter->setTagModel(m_tags);
    m_sortFilter->setSourceModel(comboBox->model());
    // After the sort filter model took the source's change: clearing a
    // filter re-filters, which before then would map rows the source no
    // longer has.
    connect(comboBox->model(), &QAbstractItemModel::rowsRemoved, this, &Popup::refreshTags);
    connect(comboBox->model(), &QAbstractItemModel::rowsInserted, this, &Popup::refreshTags);
    // The filter model's rows change with the library and with the filter itself, so the selection
    // and the hidden count are brought up to date in both cases.
    connect(m_sortFilter, &QAbstractItemModel::rowsRemoved, this, &Popup::updateFilter);
    connect(m_sortFilter, &QAbstractItemModel::rowsInserted, this, &Popup::updateFilter);

    m_back = new QAction(this);
    connect(m_back, &QAction::triggered, this, [this] { showPage(PresetList); });
    m_filter = new QAction(this);
    connect(m_filter, &QAction::triggered, this, [this] { showPage(TagFilter); });
    m_reset = new QAction(this);
    connect(m_reset, &QAction::triggered, m_tags, &PresetTemplates::TagModel::clearChecks);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addAction(m_back);
    toolBar->addAction(m_filter);
    toolBar->addAction(m_reset);
    layout->addWidget(toolBar);

    m_pages = new SmoothResizingStackedWidget(this);
    // The lists are created as children of m_pages, which must therefore exist by now.
    auto makeList = [this] {
        auto *list = new ShrinkWrappedListView(m_pages);
        list->setShrinkWrapDirections(2);
        list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        list->setFrameShape(QFrame::NoFrame);
        list->setMouseTracking(true);
        return list;
    };
    m_presetList = makeList();
    m_presetList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_presetList->setItemDelegate(new LumekItemDelegate(m_presetList));
    m_presetList->setModel(m_sortFilter);
    // Key events go to the list itself and mouse events to its viewport, so the filter is needed
    // on both.
    m_presetList->installEventFilter(this);
    m_presetList->viewport()->installEventFilter(this);
    m_tagList = makeList();
    m_tagList->setSelectionMode(QAbstractItemView::NoSelection);
    m_tagList->setModel(m_tags);
    m_tagDelegate = new CheckedItemDelegate(m_tagList);
    m_tagList->setItemDelegate(m_tagDelegate);
    m_pages->addWidget(m_presetList);
    m_pages->addWidget(m_tagList);
    layout->addWidget(m_pages, 1);

    m_status = new QLabel(this);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setMargin(2);
    QFont font = m_status->font();
    font.setPointSizeF(11.25);
    m_status->setFont(font);
    layout->addWidget(m_status);

    setFocusProxy(m_presetList);
    // These two calls use the actions, the status label, the filter model and the tag delegate, so
    // they come after all of them are created.
    updateControls();
    loadIcons();
}

void PresetTemplateLibraryWidget::Popup::remember(const QModelIndex &libraryIndex)
{
    // A persistent index follows its row through insertions and removals, and turns invalid when
    // the row itself is removed.
    m_remembered = QPersistentModelIndex(libraryIndex);
    selectRemembered();
}

void PresetTemplateLibraryWidget::Popup::selectRemembered()
{
    // A row the filter hides maps to an invalid index and the selection is cleared. m_remembered
    // stays, so updateFilter selects the row again once the filter lets it through.
    const QModelIndex mapped = m_sortFilter->mapFromSource(m_remembered);
    if (mapped.isValid()) {
        m_presetList->selectionModel()->setCurrentIndex(mapped, QItemSelectionModel::ClearAndSelect);
        m_presetList->scrollTo(mapped, QAbstractItemView::EnsureVisible);
    } else {
        m_presetList->clearSelection();
    }
}

void PresetTemplateLibraryWidget::Popup::showPage(int mode)
{
    // Set before updateControls, which chooses the buttons and the status text by it.
    m_mode = mode;
    m_pages->setCurrentWidget(mode == TagFilter ? m_tagList : m_presetList);
    updateControls();
}

void PresetTemplateLibraryWidget::Popup::updateControls()
{
    m_back->setVisible(m_mode == TagFilter);
    m_filter->setVisible(m_mode != TagFilter);
    m_reset->setVisible(m_hiddenCount > 0);
    // The tag page always shows its result count; the preset list shows a status only while
    // something is hidden.
    m_status->setVisible(m_mode == TagFilter || m_hiddenCount > 0);
    if (m_mode == TagFilter)
        m_status->setText(tr("%n result(s)", nullptr, m_sortFilter->rowCount()));
    else
        m_status->setText(tr("%n preset(s) hidden", nullptr, m_hiddenCount));
}

void PresetTemplateLibraryWidget::Popup::refreshTags()
{
    m_tags->setTags(m_library->allTags());
}

void PresetTemplateLibraryWidget::Popup::updateFilter()
{
    if (m_remembered.isValid())
        selectRemembered();
    // With 40 entries in the library and 12 rows passing the filter, 28 are hidden. The count also
    // decides whether the reset button shows.
    m_hiddenCount = int(m_library->entries().size()) - m_sortFilter->rowCount();
    updateControls();
}

void PresetTemplateLibraryWidget::Popup::pick()
{
    const QModelIndex index = m_presetList->currentIndex();
    if (!index.isValid())
        return;
    const Qt::ItemFlags flags = index.flags();
    // Return can arrive with a current row that is disabled or not selectable; such a row is not
    // picked and the popup stays open.
    if (!(flags & Qt::ItemIsEnabled) || !(flags & Qt::ItemIsSelectable))
        return;
    // Mapped before the popup hides, since its hide event resets the selection. The receiver needs
    // a row of the library model, not of the filtered list.
    const QModelIndex source = m_sortFilter->mapToSource(index);
    m_comboBox->hidePopup();
    emit itemSelected(source);
}

void PresetTemplateLibraryWidget::Popup::anchorBottomAt(int y)
{
    m_anchorBottom = y;
}

bool PresetTemplateLibraryWidget::Popup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_presetList || watched == m_presetList->viewport()) {
        // A release picks the list's current row, and the view does not get to handle the event as
        // well.
        if (event->type() == QEvent::MouseButtonRelease) {
            pick();
            return true;
        }
        // Qt sends this event before a shortcut can take the key; accepting it keeps Return and
        // Enter for the list.
        if (event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                event->accept();
                pick();
                return true;
            }
        }
    }
    return TranslatableWidget::eventFilter(watched, event);
}

bool PresetTemplateLibraryWidget::Popup::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A popup window also receives presses made outside it, with positions relative to itself,
        // so a point outside rect() means the user clicked elsewhere.
        if (!rect().contains(static_cast<QMouseEvent *>(event)->pos())) {
            // Without this the press would reach the combo box again and reopen the list.
            setAttribute(Qt::WA_NoMouseReplay);
            m_comboBox->hidePopup();
            return true;
        }
        break;
    case QEvent::LayoutRequest: {
        // The popup follows its contents up to the maximum showPopup set from the space on the
        // screen.
        const int height = std::min(maximumHeight(), layout()->sizeHint().height());
        resize(width(), height);
        // Anchored at 976, a popup that grows from 300 to 400 moves its top from 676 to 576, so it
        // does not run over the combo box.
        if (m_anchorBottom >= 0)
            move(x(), m_anchorBottom - height);
        break;
    }
    case QEvent::StyleChange:
        loadIcons();
        break;
    default:
        break;
    }
    return TranslatableWidget::event(event);
}

void PresetTemplateLibraryWidget::Popup::hideEvent(QHideEvent *event)
{
    // The next opening starts on the preset list. The tag checks are not touched here, so a filter
    // outlasts closing the popup.
    showPage(PresetList);
    // Without a remembered row, updateFilter leaves the selection alone while the popup is closed.
    m_remembered = QPersistentModelIndex();
    m_presetList->clearSelection();
    TranslatableWidget::hideEvent(event);
}

void PresetTemplateLibraryWidget::Popup::paintEvent(QPaintEvent *)
{
    // The window background is translucent, so the popup draws its own frame.
    QStylePainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.frameShape = QFrame::Box;
    const QBrush highlight = option.palette.highlight();
    // The brush is set for all three groups, so the frame option carries the same colour whichever
    // group the style reads.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        option.palette.setBrush(group, QPalette::AlternateBase, highlight);
    painter.drawControl(QStyle::CE_ShapedFrame, option);
}

void PresetTemplateLibraryWidget::Popup::retranslateUi()
{
    setActionTexts(m_back, tr("Back"), tr("Return to preset selection"));
    setActionTexts(m_filter, tr("Filter..."), tr("Filter presets by effect style"));
    setActionTexts(m_reset, tr("Reset"), tr("Clear all filters"));
    // A language change also drops the filter: the checks are cleared before the tags are read
    // again from the library.
    m_tags->clearChecks();
    refreshTags();
    updateControls();
}

// Runs at the end of construction and again on each style change, as the icons come from the
// theme.
void PresetTemplateLibraryWidget::Popup::loadIcons()
{
    m_back->setIcon(themeIcon(QStringLiteral("finish")));
    m_filter->setIcon(themeIcon(QStringLiteral("filter")));
    m_reset->setIcon(themeIcon(QStringLiteral("reset")));
    m_tagDelegate->reloadIcon();
}
