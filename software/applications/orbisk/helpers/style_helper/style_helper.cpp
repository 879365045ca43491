/*
 * Builds a gallery in which the application's widgets can be looked at in various states. A menu
 * page leads to one StyleHelperPage per group; the build methods create the sample widgets and
 * register them with their page, which shows the size of the one under the mouse and can paint
 * their backgrounds red. The item views share one CardTestItemDelegate, whose public fields the
 * controls beside them change. Icons that depend on the palette are loaded by updatePalette, which
 * therefore runs after the pages are built.
 */
#include "orbisk/helpers/style_helper/style_helper.h"

#include "orbisk/models/action_helpers.h"
#include "orbisk/models/card_button_events.h"
#include "orbisk/models/lumek_item_colour_model.h"
#include "orbisk/shell/future_variant.h"
#include "orbisk/widgets/walkthrough_tool_tip.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/information_popup_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_message_overlay_dialog.h"
#include "orbisk/widgets/lumek_progress_overlay_widget.h"
#include "orbisk/widgets/lumek_segmented_control.h"
#include "orbisk/widgets/password_widget.h"
#include "orbisk/widgets/switch_control.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "lumek_style/lumek_style.h"
#include "tarnix_widgets/semi_scroll_area.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGradient>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>

namespace {

// Looks the text up in the HelperWidget context at run time, and gives back the source text when
// no translation is found. The text is translated once, when the widget is built.
QString galleryTr(const char *text)
{
    return QCoreApplication::translate("HelperWidget", text);
}

QLabel *sectionLabel(const char *text)
{
    auto *label = new QLabel(galleryTr(text));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QIcon addIcon()
{
    return QIcon(QStringLiteral("tnrl:/icons/add.svg"));
}

QIcon gradientIcon()
{
    QPixmap pixmap(100, 100);
    QPainter painter(&pixmap);
    const auto preset = QGradient::Preset(std::rand() % 180 + 1);
    QGradient gradient(preset);
    // Object mode measures the gradient from 0 to 1 across the painted shape, so it spans the
    // whole 100 by 100 pixmap.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    painter.fillRect(pixmap.rect(), QBrush(gradient));
    // The painter has to let go of the pixmap before the icon takes a copy of it.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

// ---- CardTestItemDelegate

CardTestItemDelegate::CardTestItemDelegate(QObject *parent) : AbstractLumekItemDelegate(parent)
{
    // Role 256 holds the detail text, 257 the tag colour and 258 the on state of the add button;
    // buildItemViews fills them, so a change of number has to be made in both places.
    setSubtitleRole(256);
    reloadIcons();
}

// The icons are cached here and not looked up while a card is set up, so they have to be loaded
// again when the palette changes; updatePalette does that.
void CardTestItemDelegate::reloadIcons()
{
    m_add = themeIcon(QStringLiteral("add"));
    m_edit = themeIcon(QStringLiteral("edit"));
    m_delete = themeIcon(QStringLiteral("delete"));
}

// Reads the delegate's public fields afresh for the item at hand, which is why a check box can
// change the look of the cards without touching the models. The tag colour comes from the item,
// while leftTag and rightTag decide whether it is used.
void CardTestItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    card.flags = cardFlags;
    card.layout = CardStyle::Layout(sizeMode);
    const QColor colour = index.data(257).value<QColor>();
    if (leftTag)
        card.accentColour = colour;
    if (rightTag)
        card.patternBrush = QBrush(colour);
    if (actions) {
        const bool enabled = index.flags().testFlag(Qt::ItemIsEnabled);
        // The add button acts as a toggle: State_On mirrors role 258, which actionPressed flips.
        QStyle::State add = enabled ? QStyle::State_Enabled : QStyle::State_None;
        if (index.data(258).toBool())
            add |= QStyle::State_On;
        card.buttons.append({0, m_add, add});
        card.buttons.append({1, m_edit, enabled ? QStyle::State_Enabled : QStyle::State_None});
        // Delete stays without State_Enabled even on an enabled item, so a disabled button can be
        // seen next to the others.
        card.buttons.append({2, m_delete, QStyle::State_None});
    }
}

bool CardTestItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (!model)
        return false;
    // An empty result counts as not handled, so the view goes on with its own handling, such as
    // selection.
    return dispatchCardButtonEvent(event, cardLayout(option, index), [&](qint32 id, bool released) {
               return released ? actionReleased(id, *model, index) : actionPressed(id, *model, index);
           }).value_or(false);
}

// A press on button 0 flips role 258 through the model, which makes the views redraw the item:
// false becomes true, and the next press turns it back. Button 1 is reported as handled without an
// effect, and other ids are refused.
bool CardTestItemDelegate::actionPressed(int id, QAbstractItemModel &model, const QModelIndex &index)
{
    if (id == 0) {
        model.setData(index, !index.data(258).toBool(), 258);
        return true;
    }
    return id == 1;
}

// ---- TestNonBlockingOverlayDialog

TestNonBlockingOverlayDialog::TestNonBlockingOverlayDialog(QWidget *host) : LumekOverlayDialog(host)
{
    auto *header = new LumekHeaderLabel(frame());
    header->setTitle(QCoreApplication::translate("LumekOverlayDialog", "This is a non-blocking overlay dialog"));
    header->setSubtitle(QCoreApplication::translate("LumekOverlayDialog", "Press any button."));
    auto *buttons = new QDialogButtonBox(frame());
    buttons->addButton(QCoreApplication::translate("LumekOverlayDialog", "Accept"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QCoreApplication::translate("LumekOverlayDialog", "Reject"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    auto *layout = new QVBoxLayout(frame());
    layout->addWidget(header);
    layout->addStretch(1);
    layout->addWidget(buttons);
    setFocusProxy(buttons);
}

// ---- StyleHelperPage

StyleHelperPage::StyleHelperPage(QWidget *wizard)
    : HelperPage(wizard), m_content(new QWidget), m_title(new LumekTitleLabel(this)), m_sizeLabel(new QLabel(this))
{
    // The content widget starts without a layout; the build method of a page installs one on
    // content(). The size label and the check box lie outside the scroll area and stay in view
    // while the samples scroll.
    auto *scroll = new Tarnix::SemiScrollArea(Qt::Vertical, this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFillViewport(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_content);
    auto *autoFill = new QCheckBox(QCoreApplication::translate("HelperPage", "Auto-fill backgrounds"), this);
    connect(autoFill, &QCheckBox::toggled, this, &StyleHelperPage::setAutoFillBackgrounds);
    auto *form = new QFormLayout;
    form->addRow(QCoreApplication::translate("HelperPage", "Size"), m_sizeLabel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(scroll, 1);
    layout->addLayout(form);
    layout->addWidget(autoFill);
}

// Puts a sample under the page's hover and background tools. Register a widget once: a second call
// would list it twice. Samples made with plain new are handed over explicitly, as buildButtons
// does with its tool bar.
void StyleHelperPage::registerWidget(QWidget *widget)
{
    widget->installEventFilter(this);
    m_widgets.append(widget);
}

bool StyleHelperPage::eventFilter(QObject *watched, QEvent *event)
{
    // The label takes the size at the moment the mouse enters, such as 120x24, and keeps it until
    // another registered widget is entered. A resize under a resting mouse is not followed.
    if (event->type() == QEvent::Enter)
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && m_widgets.contains(widget))
            m_sizeLabel->setText(QStringLiteral("%1x%2").arg(widget->width()).arg(widget->height()));
    return HelperPage::eventFilter(watched, event);
}

void StyleHelperPage::setAutoFillBackgrounds(bool on)
{
    // Each widget's extent shows in red.
    for (QWidget *widget : m_widgets) {
        // Just the Window brush is replaced in the widget's own palette, so the other colours,
        // such as those set on the Confirm and Cancel buttons, survive. Switching off puts the
        // page's brush and background role in their place, not the values the widget had before.
        QPalette palette = widget->palette();
        palette.setBrush(QPalette::All, QPalette::Window, on ? QBrush(Qt::red) : this->palette().brush(QPalette::Window));
        widget->setPalette(palette);
        widget->setBackgroundRole(on ? QPalette::Window : backgroundRole());
        widget->setAutoFillBackground(on);
    }
}

// ---- StyleHelper

StyleHelper::StyleHelper(QWidget *parent) : HelperWidget(parent)
{
    setHeaderText(galleryTr("Widget Gallery"));
    buildMenu();
    buildButtons();
    buildInputs();
    buildItemViews();
    buildBars();
    buildContainers();
    buildWalkthrough();
    buildOverlays();
    // Has to come last: it fills icons into the segmented controls made by buildButtons and into
    // the delegate made by buildItemViews, so both have to be there.
    updatePalette();
}

QSize StyleHelper::defaultSize() const
{
    return QSize(400, 400);
}

StyleHelperPage *StyleHelper::addGalleryPage(HelperPageId id)
{
    auto *page = new StyleHelperPage(this);
    page->setButtonMask(5);
    addPage(id, page);
    return page;
}

void StyleHelper::buildMenu()
{
    auto *menu = new HelperMenuPage(this);
    menu->setTitle(galleryTr("Menu"));
    menu->setButtonMask(4);
    // Each entry carries the id of its page as data, and the activated handler hands that straight
    // to setCurrentPage. A new page therefore needs an entry here and a build method, called from
    // the constructor, that uses the same id.
    menu->setItems({
        {galleryTr("Buttons"), galleryTr("Push buttons, toolbars, check boxes, radio buttons, etc"), 0, ButtonsPage},
        {galleryTr("Inputs"), galleryTr("Line edits, spinboxes, comboboxes, etc"), 0, InputsPage},
        {galleryTr("Item views"), galleryTr("Lists, trees, cards, etc"), 0, ItemViewsPage},
        {galleryTr("Bars"), galleryTr("Scrollbars and progress bars, etc"), 0, BarsPage},
        {galleryTr("Containers"), galleryTr("Tab widgets, etc"), 0, ContainersPage},
        {galleryTr("Walkthroughs"), galleryTr("The walkthrough tooltip"), 0, WalkthroughPage},
        {galleryTr("Overlays"), galleryTr("Modal overlay widgets"), 0, OverlaysPage},
    });
    connect(menu, &HelperMenuPage::activated, this, [this](const QVariant &value) { setCurrentPage(value.toInt()); });
    addPage(MenuPage, menu);
}

void StyleHelper::buildButtons()
{
    StyleHelperPage *page = addGalleryPage(ButtonsPage);
    page->title()->setText(galleryTr("Buttons"));
    auto *layout = new QVBoxLayout(page->content());

    layout->addWidget(sectionLabel("Push buttons"));
    auto *button = page->createWidget<QPushButton>(galleryTr("Button"));
    page->setFocusProxy(button);
    layout->addWidget(button);
    auto *icon = page->createWidget<QPushButton>(addIcon(), galleryTr("Icon Button"));
    layout->addWidget(icon);
    auto *disabled = page->createWidget<QPushButton>(galleryTr("Disabled"));
    disabled->setEnabled(false);
    layout->addWidget(disabled);
    auto *confirm = page->createWidget<QPushButton>(galleryTr("Confirm"));
    confirm->setPalette(LumekStyle::positiveButtonPalette());
    layout->addWidget(confirm);
    auto *cancel = page->createWidget<QPushButton>(galleryTr("Cancel"));
    cancel->setPalette(LumekStyle::negativeButtonPalette());
    layout->addWidget(cancel);

    layout->addWidget(sectionLabel("Tool buttons"));
    const auto toolButton = [page, layout](const char *text) {
        auto *tool = page->createWidget<QToolButton>();
        tool->setText(galleryTr(text));
        layout->addWidget(tool);
        return tool;
    };
    toolButton("Button");
    toolButton("Toggle Button")->setCheckable(true);
    toolButton("Icon Button")->setIcon(addIcon());
    toolButton("Disabled")->setEnabled(false);
    toolButton("Auto-Raise Button")->setAutoRaise(true);

    layout->addWidget(sectionLabel("Toolbar"));
    auto *toolBar = new QToolBar;
    page->registerWidget(toolBar);
    toolBar->addAction(galleryTr("Action"));
    toolBar->addAction(galleryTr("Toggle Action"))->setCheckable(true);
    toolBar->addSeparator();
    toolBar->addAction(addIcon(), galleryTr("Icon Action"));
    toolBar->addAction(galleryTr("Disabled"))->setEnabled(false);
    layout->addWidget(toolBar);

    layout->addWidget(sectionLabel("Information popup buttons"));
    // A text for trying out the popup with far more than one line: untranslated it has 37 + 44 * 7
    // + 1 = 346 characters.
    QString longText = galleryTr("Here is some information that goes on");
    for (int i = 0; i < 44; ++i)
        longText += galleryTr(" and on");
    longText += QLatin1Char('.');
    for (const QString &text : {galleryTr("Here is some information."),
                                galleryTr("Here is some information\nwith two lines."), longText, QString()}) {
        auto *info = page->createWidget<InformationPopupButton>();
        info->setText(text);
        // Nothing to show: nothing to press.
        info->setEnabled(!text.isEmpty());
        layout->addWidget(info);
    }

    layout->addWidget(sectionLabel("Checkboxes"));
    const auto checkBox = [page, layout](const char *text, Qt::CheckState state, bool enabled) {
        auto *box = page->createWidget<QCheckBox>(galleryTr(text));
        // A box starting half checked can be clicked through three states; the others know two.
        box->setTristate(state == Qt::PartiallyChecked);
        box->setCheckState(state);
        box->setEnabled(enabled);
        layout->addWidget(box);
    };
    checkBox("Enabled", Qt::Unchecked, true);
    checkBox("Tristate", Qt::PartiallyChecked, true);
    checkBox("Disabled Unchecked", Qt::Unchecked, false);
    checkBox("Disabled Checked", Qt::Checked, false);
    checkBox("Disabled Partially Checked", Qt::PartiallyChecked, false);

    layout->addWidget(sectionLabel("Radio buttons"));
    auto *group = new QButtonGroup(page);
    group->setExclusive(true);
    int choice = 0;
    for (const char *text : {"Choice 1", "Choice 2", "Choice 3"}) {
        auto *radio = page->createWidget<QRadioButton>(galleryTr(text));
        group->addButton(radio);
        // The counter gives one sample of each kind: choice 0 is checked, 1 can be picked and 2 is
        // disabled.
        radio->setChecked(choice == 0);
        radio->setEnabled(choice != 2);
        layout->addWidget(radio);
        ++choice;
    }

    layout->addWidget(sectionLabel("Segmented controls"));
    const auto textSegments = [page, layout]() {
        auto *control = page->createWidget<LumekSegmentedControl>();
        for (const char *text : {"A segment", "TBD", "Third thing here"})
            control->addSegment(galleryTr(text));
        layout->addWidget(control, 0, Qt::AlignLeft);
        return control;
    };
    textSegments()->setSegmentEnabled(2, false);
    LumekSegmentedControl *off = textSegments();
    off->setCurrentIndex(0);
    off->setEnabled(false);
    auto *stretched = page->createWidget<LumekSegmentedControl>();
    for (const char *text : {"Stretched", "as far as", "possible"})
        stretched->addSegment(galleryTr(text));
    stretched->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(stretched);
    for (int i = 0; i < 2; ++i) {
        auto *icons = page->createWidget<LumekSegmentedControl>();
        // The segments are made with empty icons, which updatePalette fills in by position through
        // m_iconSegments; a control left out of that list would stay without icons.
        for (int segment = 0; segment < 3; ++segment)
            icons->addIconSegment(QIcon());
        icons->setIconSize(QSize(16, 16));
        if (i == 1) {
            icons->setCurrentIndex(0);
            icons->setEnabled(false);
        }
        m_iconSegments.append(icons);
        layout->addWidget(icons, 0, Qt::AlignLeft);
    }
    auto *named = page->createWidget<LumekSegmentedControl>();
    // Inserting at count() appends, so the order add, edit, delete matches the icon names in
    // updatePalette.
    for (const char *text : {"Add", "Edit", "Delete"})
        named->insertSegment(named->count(), QIcon(), galleryTr(text));
    named->setSegmentEnabled(2, false);
    named->setIconSize(QSize(16, 16));
    m_iconSegments.append(named);
    layout->addWidget(named, 0, Qt::AlignLeft);

    layout->addWidget(sectionLabel("Switches"));
    page->createWidget<SwitchControl>();
    // registerWidget appends, so back() is the widget registered last; no other registration may
    // come between these two statements.
    auto *switchOn = page->registeredWidgets().back();
    layout->addWidget(switchOn, 0, Qt::AlignLeft);
    auto *switchOff = page->createWidget<SwitchControl>();
    switchOff->setEnabled(false);
    layout->addWidget(switchOff, 0, Qt::AlignLeft);
    auto *switchChecked = page->createWidget<SwitchControl>();
    switchChecked->setChecked(true);
    switchChecked->setEnabled(false);
    layout->addWidget(switchChecked, 0, Qt::AlignLeft);

    layout->addWidget(sectionLabel("Cards"));
    auto *card = page->createWidget<CardButton>();
    card->setText(galleryTr("Card button"));
    layout->addWidget(card);
    auto *detailed = page->createWidget<CardButton>();
    detailed->setText(galleryTr("Card button"));
    detailed->setDescription(galleryTr("Detailed card button text"));
    layout->addWidget(detailed);
    auto *compact = page->createWidget<CardButton>();
    compact->setObjectName(QStringLiteral("compactCardButton"));
    compact->setText(galleryTr("Compact card button"));
    compact->cardStyle.layout = CardStyle::CompactRow;
    layout->addWidget(compact);
    auto *label = new CardLabel;
    page->registerWidget(label);
    label->setText(galleryTr("Card label"));
    layout->addWidget(label);
    layout->addStretch(1);
}

void StyleHelper::buildInputs()
{
    StyleHelperPage *page = addGalleryPage(InputsPage);
    page->title()->setText(galleryTr("Input Widgets"));
    auto *layout = new QVBoxLayout(page->content());
    const auto form = [layout](const char *section) {
        layout->addWidget(sectionLabel(section));
        auto *rows = new QFormLayout;
        rows->setLabelAlignment(Qt::AlignRight);
        layout->addLayout(rows);
        return rows;
    };

    QFormLayout *lines = form("Line edits");
    auto *normal = page->createWidget<QLineEdit>(galleryTr("Text entry"));
    page->setFocusProxy(normal);
    lines->addRow(galleryTr("Normal"), normal);
    auto *disabled = page->createWidget<QLineEdit>();
    disabled->setEnabled(false);
    lines->addRow(galleryTr("Disabled"), disabled);
    auto *placeholder = page->createWidget<QLineEdit>();
    placeholder->setPlaceholderText(galleryTr("Placeholder"));
    lines->addRow(galleryTr("Placeholder"), placeholder);
    auto *password = new PasswordWidget;
    page->registerWidget(password);
    password->setText(QStringLiteral("password"));
    connect(password, &PasswordWidget::returnPressed, password, &PasswordWidget::selectAll);
    lines->addRow(galleryTr("Password"), password);
    auto *clearable = page->createWidget<QLineEdit>(galleryTr("Clearable"));
    clearable->setClearButtonEnabled(true);
    lines->addRow(galleryTr("Clearable"), clearable);

    QFormLayout *spins = form("Spinboxes");
    // INT_MIN to INT_MAX is the widest range a QSpinBox has; without setRange it would stop at 0
    // and 99.
    const auto spin = [page](int minimum, int maximum) {
        auto *box = page->createWidget<QSpinBox>();
        box->setRange(minimum, maximum);
        return box;
    };
    spins->addRow(galleryTr("Normal"), spin(INT_MIN, INT_MAX));
    QSpinBox *spinOff = spin(INT_MIN, INT_MAX);
    spinOff->setEnabled(false);
    spins->addRow(galleryTr("Disabled"), spinOff);
    QSpinBox *units = spin(0, 100);
    units->setSuffix(QStringLiteral("%"));
    spins->addRow(galleryTr("With Units"), units);
    QSpinBox *noButtons = spin(INT_MIN, INT_MAX);
    noButtons->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spins->addRow(galleryTr("No Buttons"), noButtons);

    QFormLayout *combos = form("Comboboxes");
    // One model serves the three combo boxes, each of which keeps its own current row. A text
    // entered in the editable one is by Qt's default appended to the model and so turns up in the
    // others too.
    auto *colours = new QStandardItemModel(page);
    const LumekItemColourModel itemColours;
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    // At most ten colours are taken over, fewer if the colour model is shorter. Icon and name are
    // copied into the new items, so the local colour model may go at the end of the method.
    for (int row = 0; row < itemColours.rowCount() && row < 10; ++row) {
        const QColor colour = itemColours.index(row, 0).data(LumekItemColourModel::ColourRole).value<QColor>();
        colours->appendRow(new QStandardItem(LumekStyle::colourIcon(colour, iconSize), colour.name()));
    }
    const auto combo = [page, colours](bool enabled, bool editable) {
        auto *box = page->createWidget<QComboBox>();
        box->setModel(colours);
        box->setEnabled(enabled);
        box->setEditable(editable);
        return box;
    };
    combos->addRow(galleryTr("Normal"), combo(true, false));
    combos->addRow(galleryTr("Disabled"), combo(false, false));
    combos->addRow(galleryTr("Editable"), combo(true, true));
    layout->addStretch(1);
}

// Index 0 is skipped in both loops, so the first item of the list and of the tree stays without an
// icon. setIcon reports the change through the model, so the views redraw without a further call.
void StyleHelper::refreshDecorations()
{
    for (int i = 1; i < m_listItems.size(); ++i)
        m_listItems.at(i)->setIcon(gradientIcon());
    for (int i = 1; i < m_treeItems.size(); ++i)
        m_treeItems.at(i)->setIcon(gradientIcon());
}

void StyleHelper::buildItemViews()
{
    StyleHelperPage *page = addGalleryPage(ItemViewsPage);
    page->title()->setText(galleryTr("Item Views"));
    m_delegate = new CardTestItemDelegate(this);
    m_listModel = new QStandardItemModel(this);
    m_treeModel = new QStandardItemModel(this);
    const LumekItemColourModel itemColours;
    QString text = galleryTr("Some text");
    QString detail = galleryTr("Some detailed text");
    // The list gets ten rows side by side, the tree a single chain ten levels deep, because
    // treeParent moves down to the item just added.
    QStandardItem *treeParent = m_treeModel->invisibleRootItem();
    for (int i = 0; i < 10; ++i) {
        // The texts grow with the row: "Some text", "Some text getting longer", "Some text getting
        // longer and longer" and so on, which shows how the cards cope with width.
        if (i == 1) {
            text += galleryTr(" getting longer");
            detail += galleryTr(" getting longer");
        } else if (i > 1) {
            text += galleryTr(" and longer");
            detail += galleryTr(" and longer");
        }
        // The row wraps round when there are fewer colours than items: with 4 colours, item 5
        // takes colour 1. qMax keeps the divisor at 1 for an empty model, which would otherwise
        // mean a division by zero; the colour is then an invalid QColor.
        const QColor colour =
            itemColours.index(i % qMax(1, itemColours.rowCount()), 0).data(LumekItemColourModel::ColourRole).value<QColor>();
        // A QStandardItem can belong to one model alone, so the same content is built twice. The
        // pair of parents is fixed when the inner loop starts; moving treeParent inside it takes
        // effect for the next i.
        for (QStandardItem *parent : {m_listModel->invisibleRootItem(), treeParent}) {
            auto *item = new QStandardItem(text);
            item->setData(detail, 256);
            item->setData(colour, 257);
            item->setData(false, 258);
            parent->appendRow(item);
            if (parent == treeParent) {
                m_treeItems.append(item);
                treeParent = item;
            } else {
                m_listItems.append(item);
            }
        }
    }
    refreshDecorations();

    auto *list = page->createWidget<QListView>();
    auto *tree = page->createWidget<QTreeView>();
    list->setModel(m_listModel);
    tree->setModel(m_treeModel);
    tree->setHeaderHidden(true);
    // One delegate drives both views, so a display option below changes the list and the tree
    // together. The views do not own it; it belongs to this wizard. Mouse tracking lets hover
    // reach the items without a pressed button.
    for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *>{list, tree}) {
        view->setMouseTracking(true);
        view->setFrameShape(QFrame::NoFrame);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setItemDelegate(m_delegate);
    }
    // Changed delegate fields raise no model signal, so the views are told by hand. doItemsLayout
    // is needed besides update because a flag or size mode may change the height of the items.
    const auto repaint = [list, tree] {
        list->viewport()->update();
        tree->viewport()->update();
        list->doItemsLayout();
        tree->doItemsLayout();
    };

    auto *controls = new QVBoxLayout;
    const auto option = [this, page, controls, repaint](const char *text, std::function<void(bool)> apply) {
        auto *box = page->createWidget<QCheckBox>(galleryTr(text));
        connect(box, &QCheckBox::toggled, this, [apply, repaint](bool on) {
            apply(on);
            repaint();
        });
        controls->addWidget(box);
        return box;
    };
    const auto flag = [this](quint32 bit) {
        // Sets or clears one bit and leaves the rest alone: with 2 and 8 on, cardFlags is 10, and
        // switching 2 off gives 10 & ~2 = 8.
        return [this, bit](bool on) { m_delegate->cardFlags = on ? (m_delegate->cardFlags | bit) : (m_delegate->cardFlags & ~bit); };
    };
    option("Show Detailed Text", flag(2));
    // The tag has two parts: the bit in cardFlags and the leftTag field, without which
    // initCardStyle sets no accent colour.
    option("Show Left Colour Tag", [this, f = flag(8)](bool on) {
        f(on);
        m_delegate->leftTag = on;
    });
    option("Show Right Colour Tag", [this, f = flag(16)](bool on) {
        f(on);
        m_delegate->rightTag = on;
    });
    option("Show Decoration", flag(1));
    option("Show Hotspot", flag(32));
    option("Show Actions", [this](bool on) { m_delegate->actions = on; });
    option("Show Arrow", flag(4));
    QCheckBox *enabled = option("Enabled", [this](bool on) {
        for (QStandardItem *item : m_listItems)
            item->setEnabled(on);
    });
    // The box starts unchecked, so this emits toggled and runs the handler once; the items were
    // enabled already and stay so.
    enabled->setChecked(true);
    auto *size = page->createWidget<QComboBox>();
    int mode = 0;
    for (const char *text : {"Compact", "Normal", "Large", "Vertical"})
        size->addItem(galleryTr(text), mode++);
    // Set before the connection below, so the delegate is not touched until the user picks another
    // size. The item data is the counter value, thus Large hands 2 to sizeMode.
    size->setCurrentIndex(1);
    connect(size, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, size, repaint](int index) {
        m_delegate->sizeMode = size->itemData(index).toInt();
        repaint();
    });
    controls->addWidget(size);
    auto *refresh = page->createWidget<QPushButton>(galleryTr("Refresh Decorations"));
    connect(refresh, &QPushButton::clicked, this, &StyleHelper::refreshDecorations);
    controls->addWidget(refresh);
    controls->addStretch(1);

    auto *tabs = new QTabWidget;
    page->registerWidget(tabs);
    tabs->addTab(list, galleryTr("List"));
    tabs->addTab(tree, galleryTr("Tree"));
    auto *layout = new QHBoxLayout(page->content());
    layout->addLayout(controls);
    layout->addWidget(tabs, 1);
}

void StyleHelper::buildBars()
{
    StyleHelperPage *page = addGalleryPage(BarsPage);
    page->title()->setText(galleryTr("Bar Widgets"));
    auto *layout = new QVBoxLayout(page->content());
    layout->addWidget(sectionLabel("Scroll Bars"));
    auto *scroll = new QScrollArea;
    page->registerWidget(scroll);
    auto *large = new QWidget;
    large->setFixedSize(1000, 1000);
    scroll->setWidget(large);
    layout->addWidget(scroll, 1);
    layout->addWidget(sectionLabel("Progress Bars"));
    auto *first = page->createWidget<LumekProgressBar>();
    first->setRange(0, 500);
    first->setTextVisible(false);
    auto *second = page->createWidget<LumekProgressBar>();
    second->setRange(0, 500);
    second->setTextVisible(true);
    auto *busy = page->createWidget<LumekProgressBar>();
    busy->setRange(0, 0);
    for (QWidget *bar : {static_cast<QWidget *>(first), static_cast<QWidget *>(second), static_cast<QWidget *>(busy)})
        layout->addWidget(bar);
    auto *timer = new QTimer(this);
    timer->setInterval(10);
    // Shared ownership keeps the counter alive after this method returns and lets a lambda that is
    // not mutable change it.
    auto counter = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, this, [first, second, busy, counter] {
        ++*counter;
        // The value runs from 0 to 499 and starts over: tick 499 gives 499, tick 500 gives 0. At
        // 10 ms a tick, one sweep takes about five seconds. The third bar has the range 0 to 0,
        // Qt's sign for a busy indicator, and gets the plain count.
        first->setValue(*counter % 500);
        second->setValue(*counter % 500);
        busy->setValue(*counter);
    });
    timer->start();
}

void StyleHelper::buildContainers()
{
    StyleHelperPage *page = addGalleryPage(ContainersPage);
    page->title()->setText(galleryTr("Containers"));
    auto *layout = new QVBoxLayout(page->content());
    layout->addWidget(sectionLabel("Tab widget"));
    auto *tabs = new QTabWidget;
    page->registerWidget(tabs);
    tabs->addTab(page->createWidget<QPushButton>(galleryTr("Button")), galleryTr("Tab 1"));
    tabs->addTab(page->createWidget<QSpinBox>(), galleryTr("Tab 2"));
    tabs->addTab(page->createWidget<QLineEdit>(), galleryTr("Tab 3"));
    layout->addWidget(tabs);
    layout->addStretch(1);
}

void StyleHelper::buildWalkthrough()
{
    StyleHelperPage *page = addGalleryPage(WalkthroughPage);
    page->title()->setText(galleryTr("Walkthrough"));
    auto *layout = new QVBoxLayout(page->content());
    auto *title = page->createWidget<QLineEdit>(galleryTr("Walkthrough title"));
    auto *step = page->createWidget<QLineEdit>(galleryTr("Walkthrough step text"));
    auto *description = page->createWidget<QLineEdit>(galleryTr("Walkthrough step description text"));
    auto *count = page->createWidget<QSpinBox>();
    count->setRange(1, 10);
    count->setValue(5);
    auto *navigation = page->createWidget<QCheckBox>(galleryTr("Show navigation"));
    auto *tip = new WalkthroughToolTip;
    page->registerWidget(tip);
    for (QWidget *widget : std::initializer_list<QWidget *>{title, step, description, count, navigation, tip})
        layout->addWidget(widget);
    layout->addStretch(1);
    // The signals fire on changes alone, so the starting values are passed on by hand below;
    // without that the tooltip would not match the fields until the first edit.
    connect(title, &QLineEdit::textChanged, tip, &WalkthroughToolTip::setTitle);
    connect(step, &QLineEdit::textChanged, tip, &WalkthroughToolTip::setPrompt);
    connect(description, &QLineEdit::textChanged, tip, &WalkthroughToolTip::setDescription);
    // The step count lies between 1 and 10, so the cast to an unsigned type cannot meet a negative
    // number. The first argument stays 0, whatever the count.
    connect(count, QOverload<int>::of(&QSpinBox::valueChanged), tip, [tip](int steps) { tip->setStep(0, quint64(steps)); });
    connect(navigation, &QCheckBox::toggled, tip, &WalkthroughToolTip::setNavigable);
    tip->setTitle(title->text());
    tip->setPrompt(step->text());
    tip->setDescription(description->text());
    tip->setStep(0, quint64(count->value()));
    tip->setNavigable(navigation->isChecked());
}

void StyleHelper::buildOverlays()
{
    StyleHelperPage *page = addGalleryPage(OverlaysPage);
    page->title()->setText(galleryTr("Overlays"));
    auto *grid = new QGridLayout(page->content());

    // This dialog is built once and shown again on each click, unlike the next sample, which makes
    // a new one per click.
    auto *hidden = new TestNonBlockingOverlayDialog(this);
    hidden->hide();
    auto *show = page->createWidget<QPushButton>(galleryTr("Show non-blocking overlay dialog"));
    connect(show, &QPushButton::clicked, hidden, &QWidget::show);
    grid->addWidget(show, 0, 0);

    auto *future = page->createWidget<QPushButton>(galleryTr("Show non-blocking overlay dialog for future"));
    connect(future, &QPushButton::clicked, this, [this] {
        auto *dialog = new TestNonBlockingOverlayDialog(this);
        dialog->show();
        // The handler's own hold on the promise ends with the click, while the timer's lambda
        // keeps the future for 3 seconds more.
        auto promise = std::make_shared<OverlayDialogVariantPromise>(dialog);
        std::shared_ptr<FutureVariant> held(promise->future());
        // Kept for a while, also past the gallery's own end.
        QTimer::singleShot(3000, QCoreApplication::instance(), [held]() mutable { held.reset(); });
    });
    grid->addWidget(future, 1, 0);

    auto *blocking = page->createWidget<QPushButton>(galleryTr("Show blocking message box"));
    auto *blockingResult = new QLabel(galleryTr("Message box not shown yet"));
    blockingResult->setObjectName(QStringLiteral("blockingResult"));
    connect(blocking, &QPushButton::clicked, this, [this, blockingResult] {
        LumekMessageOverlayDialog dialog(this);
        dialog.setTitle(galleryTr("Press any button."));
        dialog.setText(galleryTr("This is a blocking message overlay dialog"));
        dialog.setStandardButtons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        // exec returns once the dialog is done, with the outcome as a QVariant. An invalid one is
        // told apart first; a valid one of another type becomes -1, which matches no button and
        // ends in the default branch.
        const QVariant result = dialog.exec();
        if (!result.isValid()) {
            blockingResult->setText(galleryTr("No result"));
            return;
        }
        const int standard = result.userType() == qMetaTypeId<QDialogButtonBox::StandardButton>()
                                 ? int(result.value<QDialogButtonBox::StandardButton>())
                                 : -1;
        switch (standard) {
        case QDialogButtonBox::Yes: blockingResult->setText(galleryTr("Yes")); break;
        case QDialogButtonBox::No: blockingResult->setText(galleryTr("No")); break;
        case QDialogButtonBox::Cancel: blockingResult->setText(galleryTr("Cancel")); break;
        default: blockingResult->setText(galleryTr("Unknown result")); break;
        }
    });
    grid->addWidget(blocking, 2, 0);
    grid->addWidget(blockingResult, 2, 1);

    auto *custom = page->createWidget<QPushButton>(galleryTr("Show blocking custom message box"));
    auto *customResult = new QLabel(galleryTr("Message box not shown yet"));
    customResult->setObjectName(QStringLiteral("customResult"));
    connect(custom, &QPushButton::clicked, this, [this, customResult] {
        LumekMessageOverlayDialog dialog(this);
        dialog.setTitle(galleryTr("Press any button."));
        dialog.setText(galleryTr("This is a blocking custom message overlay dialog"));
        // Three kinds of button for three kinds of answer: one with the value 1, one without a
        // value, and a standard button. The checks below tell them apart by type.
        dialog.addButton(QStringLiteral("1"), QDialogButtonBox::AcceptRole, 1);
        dialog.addButton(QStringLiteral("2"), QDialogButtonBox::AcceptRole);
        dialog.addButton(QDialogButtonBox::Cancel);
        const QVariant result = dialog.exec();
        // The exact type is compared, not convertibility, because an enum value can be converted
        // to int as well and would land in this branch.
        if (result.userType() == QMetaType::Int)
            customResult->setText(QString::number(result.toInt()));
        else if (result.userType() == qMetaTypeId<QDialogButtonBox::StandardButton>())
            customResult->setText(galleryTr("Standard button pressed"));
        else if (auto *button = result.value<QAbstractButton *>())
            customResult->setText(galleryTr("Custom button pressed: %1").arg(button->text()));
        else
            customResult->setText(galleryTr("No result"));
    });
    grid->addWidget(custom, 3, 0);
    grid->addWidget(customResult, 3, 1);
    grid->setRowStretch(4, 1);
}

void StyleHelper::updatePalette()
{
    // The icons are made for the current palette and do not follow a later change by themselves,
    // so this has to run again after one.
    if (m_delegate)
        m_delegate->reloadIcons();
    // The position in this list is the segment index: 0 add, 1 edit, 2 delete. The loop stops at
    // three names or at the control's segment count, whichever is smaller, so names.at stays in
    // range.
    const QStringList names = {QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("delete")};
    for (LumekSegmentedControl *control : m_iconSegments)
        for (int segment = 0; segment < 3 && segment < control->count(); ++segment)
            control->setSegmentIcon(segment, LumekStyle::themedIcon(themeIconPath(names.at(segment)), palette(), 16));
}
