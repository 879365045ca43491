/*
 * Edits the unlock code through a property model and the default page through the page
 * coordinator. StationSettingsWidget sends switch and code changes to the model and gets values
 * and visibility back through onValueChanged and onFlagsChanged; isAccessCodeValid() decides both
 * the error label and whether the page is complete. SelectDefaultPageWidget offers pages in one
 * box and, for a space, its kinds in a second. A choice there is written to the edited page set,
 * applied, and read back by selectCurrent(). The page box is filled by refresh(), which entered()
 * calls.
 */
#include "orbisk/helpers/touch_station/station_settings_page.h"

#include "orbisk/helpers/touch_station/page_model_coordinator.h"
#include "orbisk/helpers/touch_station/project_page_templates_model.h"
#include "orbisk/helpers/touch_station/touch_page_types.h"
#include "orbisk/helpers/touch_station/touch_station_space_model.h"
#include "orbisk/property_models/touch_station_property_model.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/password_widget.h"
#include "orbisk/widgets/scaled_spacer.h"
#include "orbisk/widgets/switch_control.h"

#include "lumek_style/lumek_style.h"

#include "lx_objects/interface/touch_pages.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>

namespace {

// QComboBox::addItem stores its user data under Qt::UserRole, so this has to stay the same role
// for the entries to be read back.
const int DefaultPageRole = Qt::UserRole;

PageIdentifier noDefaultPage()
{
    return PageIdentifier();
}

// Note the order: set() takes the kind first and the space second, the reverse of this function's
// parameters.
PageIdentifier defaultPageOf(quint32 space, quint8 kind)
{
    PageIdentifier page;
    page.set(kind, space);
    return page;
}

// A row out of range or without page data, such as -1 in an empty box, reads as no default page.
PageIdentifier defaultPageAt(const QComboBox *box, int row)
{
    const QVariant data = box->itemData(row, DefaultPageRole);
    return data.canConvert<PageIdentifier>() ? data.value<PageIdentifier>() : noDefaultPage();
}

} // namespace

StationSettingsWidget::StationSettingsWidget(QWidget *parent)
    : TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>(parent), m_question(new QLabel(this)),
      m_switch(new SwitchControl(this)), m_container(new QWidget(this)), m_codeLabel(new QLabel(m_container)),
      m_error(new QLabel(m_container)), m_code(new PasswordWidget(m_container))
{
    m_switch->setCheckable(true);
    // The validator matches the whole text: "12" is only intermediate, so typing can go on, while
    // "1234" is acceptable and a letter is refused. isAccessCodeValid() asks this same validator,
    // which keeps the rule in one place.
    m_code->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([0-9]{4,8})")), m_code->lineEdit()));
    auto *containerLayout = new QVBoxLayout(m_container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->addItem(createScaledSpacer());
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_codeLabel, 0, 0);
    grid->addWidget(m_error, 0, 1);
    grid->addWidget(m_code, 1, 0, 1, 2);
    containerLayout->addLayout(grid);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_question);
    layout->addWidget(m_switch, 0, Qt::AlignLeft);
    layout->addWidget(m_container);
    setTabOrder(m_switch, m_code->lineEdit());
    // Hidden until onFlagsChanged reports the code as visible. As a hidden container counts as
    // valid, the page starts out complete.
    m_container->hide();
    m_error->hide();
    applyErrorColour();

    // The model is told first. If it answers at once with new flags, the container is already
    // shown or hidden when the error and the page's validity are worked out.
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        sendModelValue(TouchStationPropertyModel::AccessCodeRequired, on);
        updateError();
        emit accessCodeEdited();
    });
    // The model gets the code when editing finishes, while the error label and the page's validity
    // follow each change of the text.
    connect(m_code, &PasswordWidget::editingFinished, this,
            [this] { sendModelValue(TouchStationPropertyModel::AccessCode, m_code->text()); });
    connect(m_code, &PasswordWidget::textChanged, this, [this] {
        updateError();
        emit accessCodeEdited();
    });
    retranslateUi();
}

void StationSettingsWidget::retranslateUi()
{
    m_question->setText(tr("Require an unlock code on screen wakeup?"));
    m_codeLabel->setText(tr("Access code"));
    m_error->setText(tr("Access code must be between 4 and 8 characters."));
}

bool StationSettingsWidget::isAccessCodeValid() const
{
    // isHidden() tells whether the container itself was hidden. isVisible() would also be false
    // while the page around it is not on screen, and an incomplete code would then pass as valid.
    if (m_container->isHidden())
        return true;
    // validate() takes both arguments by non-const reference and may change them, hence the local
    // copies.
    QString text = m_code->text();
    int position = 0;
    return m_code->lineEdit()->validator()->validate(text, position) == QValidator::Acceptable;
}

void StationSettingsWidget::updateError()
{
    m_error->setVisible(!isAccessCodeValid());
}

void StationSettingsWidget::applyErrorColour()
{
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, LumekStyle::installedPalette().colour(LumekStyle::Negative));
    m_error->setPalette(palette);
}

// The error colour is set explicitly on the label, so it would not follow a new palette by itself.
// Setting it sends a palette change to the label and not to this widget, so this does not call
// itself again.
void StationSettingsWidget::changeEvent(QEvent *event)
{
    TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyErrorColour();
}

// An invalid value leaves the switch as it is but empties the code field. The error is updated at
// the end because the blocked field does not report its new text.
void StationSettingsWidget::onValueChanged(int32_t propertyId, const QVariant &value)
{
    if (propertyId == TouchStationPropertyModel::AccessCodeRequired) {
        if (value.isValid())
            updateButton(m_switch, value);
    } else if (propertyId == TouchStationPropertyModel::AccessCode) {
        // Without the blocker a value coming from the model would look like an edit and emit
        // accessCodeEdited.
        const QSignalBlocker blocker(m_code);
        if (value.isValid())
            m_code->setText(value.toString());
        else
            m_code->clear();
    }
    updateError();
}

// The AccessCode property's Visible flag, not the switch, decides whether the code field shows.
// When it appears it takes the focus with its text selected, so typing replaces the old code.
// updateError comes last because the validity depends on whether the container is hidden.
void StationSettingsWidget::onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags)
{
    if (propertyId != TouchStationPropertyModel::AccessCode)
        return;
    const bool visible = flags & AbstractPropertyModel::Visible;
    m_container->setVisible(visible);
    if (visible) {
        m_code->lineEdit()->setFocus();
        m_code->selectAll();
    }
    updateError();
}

SelectDefaultPageWidget::SelectDefaultPageWidget(PageModelCoordinator *coordinator, QWidget *parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), m_coordinator(coordinator), m_label(new QLabel(this)),
      m_pages(new QComboBox(this)), m_kinds(new QComboBox(this))
{
    TouchStationTypes::registerMetaTypes();
    for (QComboBox *box : {m_pages, m_kinds})
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The second box keeps its room while hidden, so the layout does not jump when it comes and
    // goes.
    QSizePolicy keepPlace = m_kinds->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_kinds->setSizePolicy(keepPlace);
    m_kinds->hide();
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_label, 0, 0, 1, 3);
    grid->addWidget(m_pages, 1, 0);
    grid->addWidget(m_kinds, 1, 1);
    // The empty third column takes the spare width, which keeps both boxes together on the left.
    grid->setColumnStretch(2, 1);
    // activated comes from the user's choice only, not from setCurrentIndex, so selectCurrent()
    // can move the boxes without starting another write.
    connect(m_pages, QOverload<int>::of(&QComboBox::activated), this, &SelectDefaultPageWidget::onPageChosen);
    connect(m_kinds, QOverload<int>::of(&QComboBox::activated), this, &SelectDefaultPageWidget::onKindChosen);
    retranslateUi();
}

// Rebuilds the page box in a fixed order: no default page in row 0, then the project pages, then
// one row per space that has pages. Entries are added without text and named afterwards.
// selectCurrent() runs last, as it searches the finished list.
void SelectDefaultPageWidget::refresh()
{
    const QSignalBlocker pagesBlocker(m_pages);
    const QSignalBlocker kindsBlocker(m_kinds);
    m_pages->clear();
    m_pages->addItem(QString(), QVariant::fromValue(noDefaultPage()));
    const PageSet &working = m_coordinator->editedPageSet();
    for (const PageSet::PageEntry &entry : working.projectPages)
        m_pages->addItem(QString(), QVariant::fromValue(defaultPageOf(Touch::NO_SPACE, entry.type)));
    const QAbstractItemModel *spaces = m_coordinator->spaceModel();
    // Walks the space tree depth first, a parent before its children; a std::function is used
    // because the lambda calls itself.
    const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int row = 0; row < spaces->rowCount(parent); ++row) {
            const QModelIndex index = spaces->index(row, 0, parent);
            const quint32 space = index.data(TouchStationSpaceModel::SpaceIdRole).toUInt();
            const std::set<Touch::PageTemplateType> kinds = m_coordinator->spacePages(space);
            // One row stands for the whole space and holds its lowest kind, the first in the
            // sorted set. Space 7 with kinds 2 and 5 gives a single row with kind 2; the second
            // box then offers both.
            if (!kinds.empty())
                m_pages->addItem(QString(), QVariant::fromValue(defaultPageOf(space, *kinds.begin())));
            walk(index);
        }
    };
    walk(QModelIndex());
    nameEntries();
    selectCurrent();
}

// Sets texts only and leaves data and selection alone, so a language change can rename the entries
// in place. It does nothing visible while the boxes are empty, as on the first call from the
// constructor.
void SelectDefaultPageWidget::nameEntries()
{
    const QAbstractItemModel *spaces = m_coordinator->spaceModel();
    const ProjectPageTemplatesModel *templates = m_coordinator->templatesModel();
    for (int row = 0; row < m_pages->count(); ++row) {
        const PageIdentifier page = defaultPageAt(m_pages, row);
        QString name;
        if (page.isNoPage())
            name = tr("Theme's default page");
        else if (page.isProjectTemplatePage())
            name = templates->displayName(Touch::PageTemplateType(page.pageType));
        else if (const auto *model = qobject_cast<const TouchStationSpaceModel *>(spaces))
            name = model->indexOfSpace(page.spaceId).data().toString();
        m_pages->setItemText(row, name);
    }
    for (int row = 0; row < m_kinds->count(); ++row)
        m_kinds->setItemText(row, Touch::pageTemplateTypeText(m_kinds->itemData(row, DefaultPageRole).toInt()));
}

// Makes both boxes show the edited page set's default page. A default that is no longer on offer
// is replaced by none.
void SelectDefaultPageWidget::selectCurrent()
{
    const QSignalBlocker pagesBlocker(m_pages);
    const QSignalBlocker kindsBlocker(m_kinds);
    m_kinds->hide();
    const PageIdentifier current = m_coordinator->editedPageSet().defaultPage;
    int match = -1;
    for (int row = 0; row < m_pages->count() && match < 0; ++row) {
        const PageIdentifier entry = defaultPageAt(m_pages, row);
        if (entry.isNoPage())
            continue;
        // A space's row matches on the space alone, since the row carries just one of its kinds.
        // With space 7, kind 5 as the default, the row holding space 7, kind 2 matches and the
        // second box selects 5. Project pages have no space and match on the kind.
        if (entry.isStationTemplatePage() ? entry.spaceId == current.spaceId
                                          : entry.pageType == current.pageType && current.isProjectTemplatePage())
            match = row;
    }
    if (match < 0) {
        m_pages->setCurrentIndex(0);
        // The page set is applied only when it really changes, so an already empty default causes
        // no write.
        if (!current.isNoPage()) {
            m_coordinator->editedPageSet().defaultPage = noDefaultPage();
            m_coordinator->applyEditedPageSet();
        }
        return;
    }
    m_pages->setCurrentIndex(match);
    if (!current.isStationTemplatePage())
        return;
    m_kinds->clear();
    for (Touch::PageTemplateType kind : m_coordinator->spacePages(current.spaceId))
        m_kinds->addItem(Touch::pageTemplateTypeText(kind), int(kind));
    const int kindRow = m_kinds->findData(int(current.pageType), DefaultPageRole);
    if (kindRow >= 0) {
        m_kinds->setCurrentIndex(kindRow);
        m_kinds->show();
    }
}

// For a space this first stores the kind held by the row, its lowest; selectCurrent() then fills
// the second box so that another kind can be picked.
void SelectDefaultPageWidget::onPageChosen(int row)
{
    m_coordinator->editedPageSet().defaultPage = defaultPageAt(m_pages, row);
    m_coordinator->applyEditedPageSet();
    selectCurrent();
}

// Keeps the current space and replaces its kind. It relies on the default being a space's page,
// the only case in which selectCurrent() shows this box.
void SelectDefaultPageWidget::onKindChosen(int row)
{
    const PageIdentifier current = m_coordinator->editedPageSet().defaultPage;
    m_coordinator->editedPageSet().defaultPage = defaultPageOf(current.spaceId, quint8(m_kinds->itemData(row, DefaultPageRole).toInt()));
    m_coordinator->applyEditedPageSet();
    selectCurrent();
}

void SelectDefaultPageWidget::retranslateUi()
{
    m_label->setText(tr("What is the default page?"));
    nameEntries();
}

StationSettingsPage::StationSettingsPage(QWidget *wizard, TouchStationPropertyModel *stations,
                                         PageModelCoordinator *coordinator)
    : HelperPage(wizard), m_stations(stations), m_title(new LumekTitleLabel(this)),
      m_settings(new StationSettingsWidget(this)), m_defaultPage(new SelectDefaultPageWidget(coordinator, this))
{
    m_settings->setModel(stations);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_settings);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_defaultPage);
    layout->addStretch(1);
    // Passes edits on as a validity change, after which isComplete() gives the new answer.
    connect(m_settings, &StationSettingsWidget::accessCodeEdited, this, &HelperPage::validityChanged);
    retranslateUi();
}

void StationSettingsPage::retranslateUi()
{
    m_title->setText(tr("Choose your touch station's settings"));
}

bool StationSettingsPage::isComplete() const
{
    return m_settings->isAccessCodeValid();
}

// Project pages and spaces may have changed on earlier steps, so the list is rebuilt at each
// entry.
void StationSettingsPage::entered()
{
    m_defaultPage->refresh();
}
