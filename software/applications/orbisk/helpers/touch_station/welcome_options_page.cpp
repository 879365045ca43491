/*
 * Lets the user pick a content kind for each welcome zone and edit the value that goes with it, in
 * a stack that shows one editor at a time. A user's change makes the zone widget emit its signal;
 * the page then reads the zone back, merges it into a copy of the coordinator's welcome settings
 * and hands over the whole. Loading settings goes the other way with the controls' signals
 * blocked, so it does not come back as an edit. Reading and loading must use the same item roles
 * for each kind.
 */
#include "orbisk/helpers/touch_station/welcome_options_page.h"

#include "orbisk/helpers/touch_station/page_model_coordinator.h"
#include "orbisk/models/cloud_site_model.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/scaled_spacer.h"

#include "lx_gui/models/tag_filter_models.h"
#include "lx_objects/interface/touch_pages.h"

#include "tarnix_widgets/file_path_widget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The editor of a content kind: text kinds share one, the rest have their own.
int editorKey(int kind)
{
    // The keys returned here must match those of m_editorByKey. Kinds without a value, such as
    // Nothing, fall to key 0, the blank page.
    switch (kind) {
    case Touch::Text:
    case Touch::TextAndTime: return 1;
    case Touch::Image: return 2;
    case Touch::TagsPanel: return 3;
    case Touch::ScenesPanel: return 4;
    default: return 0;
    }
}

// The layout makes the new row the parent of the widget and label, so they live as long as the
// row. The stretch takes up the spare width and keeps them at the left.
QWidget *leftAligned(QWidget *widget, QLabel *label = nullptr)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (label)
        layout->addWidget(label);
    layout->addWidget(widget);
    layout->addStretch(1);
    return row;
}

} // namespace

WelcomeZoneEditWidget::WelcomeZoneEditWidget(PageModelCoordinator *coordinator, QWidget *parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), m_coordinator(coordinator), m_kind(new QComboBox(this)),
      m_editors(new QStackedWidget(this)), m_text(new QLineEdit), m_file(new FilePathWidget),
      m_tagSets(new QComboBox), m_spaces(new QComboBox), m_forSpace(new QLabel)
{
    for (int kind = Touch::Nothing; kind <= Touch::ScenesPanel; ++kind)
        m_kind->addItem(Touch::welcomeZoneModeText(kind), kind);
    // Tag controls need a tag set to show.
    if (coordinator->tagSetFilter()->rowCount() > 0)
        m_kind->addItem(Touch::welcomeZoneModeText(Touch::TagsPanel), int(Touch::TagsPanel));
    // Gives the text editor a starting value, so that choosing a text kind does not begin with an
    // empty line.
    m_text->setText(PageSet::welcomeText());
    m_tagSets->setModel(coordinator->tagSetFilter());
    m_spaces->setModel(coordinator->childSpaceFilter());
    // Keys follow editorKey(). The map is walked in key order, so the blank page enters the stack
    // first and is the current one at the start; the stack becomes the parent of each page.
    m_editorByKey = {{0, new QWidget}, {1, m_text}, {2, m_file}, {3, leftAligned(m_tagSets)},
                     {4, leftAligned(m_spaces, m_forSpace)}};
    for (const auto &editor : m_editorByKey)
        m_editors->addWidget(editor.second);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_kind);
    layout->addWidget(m_editors, 1);
    setFocusProxy(m_kind);
    // Connected after the combo box is filled, because adding the first item already changes its
    // index. The editor is switched before the signal goes out, so listeners find the matching one
    // in view.
    connect(m_kind, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        showEditorOf(m_kind->currentData().toInt());
        emit zoneSettingsChanged();
    });
    // editingFinished comes on Enter or on loss of focus, so the text is not handed on with every
    // keystroke.
    connect(m_text, &QLineEdit::editingFinished, this, &WelcomeZoneEditWidget::zoneSettingsChanged);
    connect(m_file, &FilePathWidget::filePathChanged, this, &WelcomeZoneEditWidget::zoneSettingsChanged);
    // activated reports a user's choice and not an index change made by code or by the model,
    // unlike the signal used for the kind.
    for (QComboBox *combo : {m_tagSets, m_spaces})
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, &WelcomeZoneEditWidget::zoneSettingsChanged);
    retranslateUi();
}

void WelcomeZoneEditWidget::showEditorOf(int kind)
{
    // at() throws for an unknown key, so each value editorKey() can return needs an entry in the
    // map.
    m_editors->setCurrentWidget(m_editorByKey.at(editorKey(kind)));
}

WelcomePageZoneSettings WelcomeZoneEditWidget::zoneSettings() const
{
    const int kind = m_kind->currentData().toInt();
    switch (kind) {
    case Touch::Text:
    case Touch::TextAndTime: return {quint8(kind), m_text->text()};
    case Touch::Image: return {quint8(kind), m_file->filePath()};
    // The roles 257 here and 256 below must equal those given to findData() in setZoneSettings(),
    // or a saved choice would not be found again.
    case Touch::ScenesPanel: return {quint8(kind), m_spaces->currentData(257)};
    case Touch::TagsPanel: return {quint8(kind), m_tagSets->currentData(256)};
    default: return {quint8(Touch::Nothing), QVariant()};
    }
}

// Loads a zone without emitting zoneSettingsChanged. Equal settings return at once, which leaves
// the controls untouched.
void WelcomeZoneEditWidget::setZoneSettings(const WelcomePageZoneSettings &settings)
{
    if (settings == zoneSettings())
        return;
    {
        const QSignalBlocker blocker(m_kind);
        m_kind->setCurrentIndex(m_kind->findData(int(settings.mode), Qt::UserRole, Qt::MatchExactly));
    }
    // The blocked signal would otherwise have switched the editor, so this is done by hand.
    showEditorOf(settings.mode);
    switch (settings.mode) {
    case Touch::Text:
    case Touch::TextAndTime: {
        const QSignalBlocker blocker(m_text);
        m_text->setText(settings.data.toString());
        break;
    }
    case Touch::Image: {
        const QString path = settings.data.toString();
        const QSignalBlocker blocker(m_file);
        if (!path.isEmpty()) {
            m_file->setFilePath(path);
        } else {
            // A zone without an image offers the user's pictures folder as the default path. The
            // list of locations can be empty, and first() must not be called on an empty list.
            const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
            m_file->setDefaultPath(pictures.isEmpty() ? QString() : pictures.first());
        }
        break;
    }
    case Touch::ScenesPanel: {
        const QSignalBlocker blocker(m_spaces);
        m_spaces->setCurrentIndex(m_spaces->findData(settings.data, 257, Qt::MatchExactly));
        break;
    }
    case Touch::TagsPanel: {
        const QSignalBlocker blocker(m_tagSets);
        m_tagSets->setCurrentIndex(m_tagSets->findData(settings.data, 256, Qt::MatchExactly));
        break;
    }
    default: break;
    }
}

void WelcomeZoneEditWidget::retranslateUi()
{
    // The texts change but the kind in each row's data and the current index stay, so translating
    // does not count as a change of settings.
    for (int row = 0; row < m_kind->count(); ++row)
        m_kind->setItemText(row, Touch::welcomeZoneModeText(m_kind->itemData(row).toInt()));
    m_text->setPlaceholderText(tr("Your custom welcome text"));
    m_file->setNameFilters({tr("Image files (*.png *.jpg *.bmp)")});
    m_file->setDialogTitle(tr("Choose image to display in Welcome page"));
    m_forSpace->setText(tr("for space"));
}

WelcomeOptionsPage::WelcomeOptionsPage(QWidget *wizard, PageModelCoordinator *coordinator, LumekAppEngine *engine)
    : HelperPage(wizard), m_coordinator(coordinator), m_engine(engine), m_header(new LumekHeaderLabel(this)),
      m_questionA(new QLabel(this)), m_questionB(new QLabel(this)), m_zoneA(new WelcomeZoneEditWidget(coordinator, this)),
      m_zoneB(new WelcomeZoneEditWidget(coordinator, this))
{
    // Both zones are filled from the coordinator before their signals are connected, so opening
    // the page writes nothing back.
    m_zoneA->setZoneSettings(coordinator->editedPageSet().welcome.zoneA);
    m_zoneB->setZoneSettings(coordinator->editedPageSet().welcome.zoneB);
    connect(m_zoneA, &WelcomeZoneEditWidget::zoneSettingsChanged, this, [this] { onZoneChanged(0); });
    connect(m_zoneB, &WelcomeZoneEditWidget::zoneSettingsChanged, this, [this] { onZoneChanged(1); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_questionA);
    layout->addWidget(m_zoneA);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_questionB);
    layout->addWidget(m_zoneB);
    layout->addStretch(1);
    setFocusProxy(m_zoneA);
}

void WelcomeOptionsPage::onZoneChanged(int index)
{
    // Starts from a copy of the coordinator's settings and replaces one zone, so a change in Zone
    // B passes Zone A on as the coordinator holds it.
    WelcomePageSettings settings = m_coordinator->editedPageSet().welcome;
    WelcomePageZoneSettings &zone = index == 0 ? settings.zoneA : settings.zoneB;
    const WelcomePageZoneSettings now = (index == 0 ? m_zoneA : m_zoneB)->zoneSettings();
    // editingFinished also arrives when focus leaves an unedited text, and this keeps such calls
    // from reaching the coordinator.
    if (now == zone)
        return;
    zone = now;
    m_coordinator->setWelcomePageSettings(settings);
}

void WelcomeOptionsPage::retranslateUi()
{
    m_header->setTitle(tr("Choose options for the Welcome page"));
    m_header->setSubtitle(tr("Customise your Welcome page with text, images, and widgets."));
    m_questionA->setText(tr("What do you want to show in Zone A?"));
    m_questionB->setText(tr("What do you want to show in Zone B?"));
}
