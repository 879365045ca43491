/*
 * Selecting spaces in the tree yields a set of space ids, which the page hands to the property
 * model; the editor beside the tree then shows and changes the page switches for that set. Clicks
 * in the editor write to the model by property id, and values and flags come back from it through
 * onValueChanged and onFlagsChanged. A property id names either a page kind or one option of a
 * kind. While the page is entered, its own undo stack is pushed on the undo manager, and leaving
 * pops it again.
 */
#include "orbisk/helpers/touch_station/select_pages_for_space_page.h"

#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/helpers/touch_station/page_model_coordinator.h"
#include "orbisk/helpers/touch_station/pages_for_space_property_model.h"
#include "orbisk/helpers/touch_station/touch_station_space_model.h"
#include "orbisk/widgets/information_popup_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_segmented_control.h"
#include "orbisk/widgets/scaled_spacer.h"

#include "lx_objects/interface/touch_pages.h"

#include "tarnix_widgets/semi_scroll_area.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

SelectSpaceWidget::SelectSpaceWidget(PageModelCoordinator *coordinator, QWidget *parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), m_view(new QTreeView(this))
{
    auto *delegate = new SpaceItemDelegate(m_view);
    delegate->setSubtitleRole(TouchStationSpaceModel::PageNamesRole);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHeaderHidden(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Several spaces can be selected at once and are then edited together.
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setModel(coordinator->spaceModel());
    m_view->setItemDelegate(delegate);
    m_view->expandAll();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SelectSpaceWidget::onSelectionChanged);
    connect(m_view, &QTreeView::collapsed, this, &SelectSpaceWidget::onCollapsed);
}

void SelectSpaceWidget::onSelectionChanged()
{
    // Built afresh from the whole selection instead of from the change, so no earlier state can
    // drift. An empty selection sends a set with no bits.
    bitvector spaces(30);
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
        spaces.setBit(index.data(TouchStationSpaceModel::SpaceIdRole).toUInt(), true);
    emit selectionChanged(spaces);
}

void SelectSpaceWidget::onCollapsed(const QModelIndex &index)
{
    // No hidden row stays selected.
    QItemSelection hidden;
    // Walks the collapsed branch with a stack instead of recursion. If A is collapsed and holds B,
    // which holds C, then A is popped and B marked, B is popped and C marked. A itself is not
    // marked and keeps its selection, as it is still visible.
    std::vector<QModelIndex> pending{index};
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        for (int row = 0; row < m_view->model()->rowCount(parent); ++row) {
            const QModelIndex child = m_view->model()->index(row, 0, parent);
            hidden.select(child, child);
            pending.push_back(child);
        }
    }
    // Deselects the whole branch in one call, so the space set is rebuilt once and not per row. If
    // none of these rows was selected, nothing is emitted.
    m_view->selectionModel()->select(hidden, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

namespace {

// Indexed directly by kind number, so the order must follow the kinds' values and a new kind needs
// its own entry; with five entries, kind 5 would read past the end. The macro only marks the
// texts, and the lookup happens in retranslateUi.
const char *const kindInformation[] = {
    QT_TRANSLATE_NOOP("QWidget", "This page shows the state of the scenes in the space and allows them to be activated manually."),
    QT_TRANSLATE_NOOP("QWidget", "This page allows the light level in a space to be mastered."),
    QT_TRANSLATE_NOOP("QWidget", "This page allows the light level in a space to be overridden."),
    QT_TRANSLATE_NOOP("QWidget", "This page allows the white balance in a space to be overridden."),
    QT_TRANSLATE_NOOP("QWidget", "This page allows the colour in a space to be overridden."),
};

// The same option number means different things by kind: option 1 is the intensity master for
// SceneRecall but child spaces elsewhere. Numbers other than 1 share the second text.
QString optionText(int kind, int option)
{
    if (kind == Touch::SceneRecall)
        return option == 1 ? QCoreApplication::translate("QWidget", "Show Intensity Master")
                           : QCoreApplication::translate("QWidget", "Show Off Scene");
    return option == 1 ? QCoreApplication::translate("QWidget", "Include Child Spaces")
                       : QCoreApplication::translate("QWidget", "Always Show Master");
}

} // namespace

ConfigurePagePropertiesForSpaceWidget::ConfigurePagePropertiesForSpaceWidget(QWidget *parent)
    : TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>(parent)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QWidget *previous = nullptr;
    for (int kind = Touch::FirstStationTemplate; kind < Touch::StationTemplatesEnd; ++kind) {
        // The reference stays valid while later kinds are added, because a std::map does not move
        // its entries.
        Section &section = m_sections[kind];
        section.label = new QLabel(content);
        section.information = new InformationPopupButton(content);
        section.control = new LumekSegmentedControl(content);
        // Segment 0 carries false and segment 1 true; retranslateUi relies on this order for Off
        // and On. The texts stay empty until then.
        section.control->addSegment(QString(), false);
        section.control->addSegment(QString(), true);
        section.container = new QWidget(content);
        // Options stay hidden until onValueChanged reports the kind as switched on.
        section.container->hide();
        auto *options = new QVBoxLayout(section.container);
        options->setContentsMargins(0, 0, 0, 0);
        for (const qint32 option : Touch::pageTemplateOptions(kind)) {
            auto *box = new QCheckBox(section.container);
            section.options[option] = box;
            options->addWidget(box);
            // Listens to clicked, not toggled: a box that code sets from the model does not emit
            // it, so the value is not written back as a new edit.
            connect(box, &QCheckBox::clicked, this, [this, kind, option, box] {
                setModelValue(pagePropertyId(Touch::PageTemplateType(kind), option), box->isChecked());
            });
        }
        connect(section.control, &SegmentedControl::clicked, this, [this, kind](int index) {
            // The kind number alone is the property id of the on/off switch; a click on segment 1
            // writes true to it.
            setModelValue(kind, m_sections.at(kind).control->segmentData(index));
        });
        auto *title = new QHBoxLayout;
        title->addWidget(section.label);
        title->addWidget(section.information);
        title->addStretch(1);
        if (kind > 0)
            column->addItem(createScaledSpacer());
        column->addLayout(title);
        column->addWidget(section.control, 0, Qt::AlignLeft);
        column->addWidget(section.container);
        // Tab order runs from a kind's switch through its options to the next kind's switch. The
        // first kind has no predecessor to link to.
        if (previous)
            setTabOrder(previous, section.control);
        previous = section.control;
        for (const auto &option : section.options) {
            setTabOrder(previous, option.second);
            previous = option.second;
        }
    }
    column->addStretch(1);
    auto *scroll = new Tarnix::SemiScrollArea(Qt::Vertical, this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFillViewport(true);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // Must come last, as it fills in texts for the sections built above.
    retranslateUi();
}

void ConfigurePagePropertiesForSpaceWidget::retranslateUi()
{
    for (auto &entry : m_sections) {
        Section &section = entry.second;
        section.label->setText(Touch::pageTemplateTypeText(entry.first));
        section.information->setText(QCoreApplication::translate("QWidget", kindInformation[entry.first]));
        section.control->setSegmentText(0, QCoreApplication::translate("QWidget", "Off"));
        section.control->setSegmentText(1, QCoreApplication::translate("QWidget", "On"));
        for (const auto &option : section.options)
            option.second->setText(optionText(entry.first, option.first));
    }
}

QWidget *ConfigurePagePropertiesForSpaceWidget::widgetOf(int32_t propertyId) const
{
    const auto split = splitPagePropertyId(propertyId);
    const auto section = m_sections.find(int(split.first));
    if (section == m_sections.end())
        return nullptr;
    // An id without an option part means the switch itself. Unknown kinds and options give null,
    // which callers have to check.
    if (!split.second)
        return section->second.control;
    const auto box = section->second.options.find(*split.second);
    return box == section->second.options.end() ? nullptr : box->second;
}

void ConfigurePagePropertiesForSpaceWidget::onValueChanged(int32_t propertyId, const QVariant &value)
{
    const auto split = splitPagePropertyId(propertyId);
    const auto section = m_sections.find(int(split.first));
    if (section == m_sections.end())
        return;
    if (!split.second) {
        updateSegmentedControl(section->second.control, value);
        // The options follow their kind's switch: true shows them, while false or an invalid value
        // hides them.
        section->second.container->setVisible(value.isValid() && value.toBool());
        return;
    }
    const auto box = section->second.options.find(*split.second);
    if (box != section->second.options.end())
        updateCheckBox(box->second, value);
}

void ConfigurePagePropertiesForSpaceWidget::onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags)
{
    // Ids without a widget here are ignored.
    if (QWidget *widget = widgetOf(propertyId)) {
        widget->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
        widget->setVisible(flags.testFlag(AbstractPropertyModel::Visible));
    }
}

// The property model is given the address of m_stack, which is already constructed because it is
// declared before m_model.
SelectPagesForSpacePage::SelectPagesForSpacePage(QWidget *wizard, PageModelCoordinator *coordinator,
                                                 LumekUndoManager *undo)
    : HelperPage(wizard), m_coordinator(coordinator), m_undo(undo),
      m_model(new PagesForSpacePropertyModel(coordinator, &m_stack, this)), m_header(new LumekHeaderLabel(this)),
      m_spaces(new SelectSpaceWidget(coordinator, this)), m_properties(new ConfigurePagePropertiesForSpaceWidget(this))
{
    m_properties->setModel(m_model);
    // Hidden, the editor keeps its place beside the tree.
    QSizePolicy keep = m_properties->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_properties->setSizePolicy(keep);
    m_properties->hide();
    connect(m_spaces, &SelectSpaceWidget::selectionChanged, this, [this](const bitvector &spaces) {
        // The model gets the new spaces before the editor is shown, so it does not appear with the
        // previous selection's values. With no space selected the editor is hidden.
        m_model->setSpaceIds(spaces);
        m_properties->setVisible(!spaces.none());
    });
    auto *row = new QHBoxLayout;
    row->addWidget(m_spaces);
    row->addWidget(m_properties);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addLayout(row, 1);
    setFinishButtonText(QCoreApplication::translate("HelperPage", "Commit"));
}

SelectPagesForSpacePage::~SelectPagesForSpacePage()
{
    // Covers a page destroyed while still entered: the manager would otherwise hold a pointer to a
    // stack that is about to be destroyed with the page.
    if (m_stackPushed && m_undo)
        m_undo->popStack();
}

void SelectPagesForSpacePage::retranslateUi()
{
    m_header->setTitle(tr("Configure pages for spaces"));
    m_header->setSubtitle(tr("The enabled pages will be displayed on this station for the selected pages."));
}

void SelectPagesForSpacePage::entered()
{
    // The flag keeps a second entry without a leave from pushing the stack twice, since a leave
    // pops just once. Without an undo manager the edits still go to the local stack.
    if (m_undo && !m_stackPushed) {
        m_undo->pushStack(&m_stack);
        m_stackPushed = true;
    }
}

bool SelectPagesForSpacePage::canLeave(HelperLeaveReason reason)
{
    if (m_undo && m_stackPushed) {
        m_undo->popStack();
        m_stackPushed = false;
    }
    // Drops the undo history without undoing anything, so the edits made here stay in place.
    m_stack.clear();
    return HelperPage::canLeave(reason);
}
