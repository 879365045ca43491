/*
 * Edits one tag set through a name and colour row and two stacks of editors, one for tags and one
 * for properties. Editors are registered by kind first; setTagSet() then picks those matching the
 * set's type, makes them current and shows or hides the switch between the areas. Changes from the
 * tag model go to the titles, the colour and the current editors. canLeave() deactivates these
 * editors and clears the pointers to them, so setTagSet() has to run again before the page edits
 * another set.
 */
#include "orbisk/helpers/configure_tags/configure_tag_set_page.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/configure_tags/configure_tag_set_widget.h"
#include "orbisk/helpers/configure_tags/form_component.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/scaled_spacer.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/models/tag_model.h"
#include "lx_objects/display_names.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_widgets/input/segmented_control.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Turns both an invalid id and an archive_exception into an empty pointer, so callers need only
// one test. Other exceptions pass through.
Archive::ObjectPtr<TagSet> tagSetOf(Archive::ObjectId id)
{
    if (id == Archive::INVALID_OBJECT)
        return {};
    try {
        return Archive::getObject<TagSet>(id, 0);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

} // namespace

ConfigureTagSetPage::ConfigureTagSetPage(QWidget *wizard, LumekAppEngine *engine)
    : ConfigureTagOrTagSetPage(wizard, engine), m_title(new LumekTitleLabel),
      m_name(std::make_unique<TagSetNameComponent>()), m_colour(std::make_unique<TagSetColourComponent>()),
      m_switch(new SegmentedControl), m_areaStack(new QStackedWidget), m_tagsStack(new QStackedWidget),
      m_propertiesStack(new QStackedWidget)
{
    LumekUndoManager *undo = engine ? engine->undoManager() : nullptr;
    auto *nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(0, 0, 0, 0);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (FormComponent *component : {static_cast<FormComponent *>(m_name.get()), static_cast<FormComponent *>(m_colour.get())}) {
        component->addToRow(nameRow);
        component->undoManager = undo;
        component->retranslateUi();
    }
    // Two segments without text, in the order of the Area values. retranslateUi() fills in the
    // texts by index, so they must exist before it is called at the end.
    m_switch->addSegment(QString());
    m_switch->addSegment(QString());
    // Added in the order of the Area values, tags at 0 and properties at 1. This lets the switch's
    // index drive the stack directly in the connection below.
    m_areaStack->addWidget(m_tagsStack);
    m_areaStack->addWidget(m_propertiesStack);
    auto *switchRow = new QHBoxLayout;
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->addStretch(1);
    switchRow->addWidget(m_switch, 1);
    switchRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addLayout(nameRow);
    layout->addItem(createScaledSpacer());
    layout->addLayout(switchRow);
    layout->addWidget(m_areaStack, 1);
    setFocusProxy(m_name->control());
    connect(m_switch, &SegmentedControl::currentIndexChanged, m_areaStack, &QStackedWidget::setCurrentIndex);
    if (engine)
        connectTagModel(this, engine->tagModel());
    retranslateUi();
}

ConfigureTagSetPage::~ConfigureTagSetPage() = default;

void ConfigureTagSetPage::addTagsWidget(std::unique_ptr<ConfigureTagSetWidget> editor)
{
    addEditor(std::move(editor), m_tagsStack, m_tagsEditors, m_currentTags);
}

void ConfigureTagSetPage::addPropertiesWidget(std::unique_ptr<ConfigureTagSetWidget> editor)
{
    addEditor(std::move(editor), m_propertiesStack, m_propertiesEditors, m_currentProperties);
}

// Registers an editor for its kind and replaces an earlier one of that kind. The map and the
// current pointer are passed by reference, so the same code updates the members of either area.
void ConfigureTagSetPage::addEditor(std::unique_ptr<ConfigureTagSetWidget> editor, QStackedWidget *stack,
                                    std::map<quint8, ConfigureTagSetWidget *> &editors,
                                    ConfigureTagSetWidget *&current)
{
    if (!editor)
        return;
    const quint8 kind = quint8(editor->tagSetKind());
    const auto found = editors.find(kind);
    if (found != editors.end()) {
        ConfigureTagSetWidget *old = found->second;
        stack->removeWidget(old);
        // The old editor is about to be deleted, so the current pointer must not keep it. It moves
        // to the widget the stack shows now, or becomes null if the stack is empty.
        if (current == old)
            current = qobject_cast<ConfigureTagSetWidget *>(stack->currentWidget());
        // Later: it may be the sender of what runs now.
        old->deleteLater();
        editors.erase(found);
    }
    // The stack becomes the parent of the widget and so its owner; the map keeps only a plain
    // pointer.
    ConfigureTagSetWidget *added = editor.release();
    // The kind is just a wish for the position: Qt appends when the index is out of range, so kind
    // 3 in an empty stack lands at index 0. Find editors through the map and not by stack index.
    stack->insertWidget(kind, added);
    editors.emplace(kind, added);
    connect(added, &ConfigureTagSetWidget::validityChanged, this, &HelperPage::validityChanged);
}

void ConfigureTagSetPage::setTagSet(Archive::ObjectId id)
{
    // The id is stored first because showColour() and updateTitles() read it from the member
    // further down.
    m_tagSetId = id;
    m_name->objectId = id;
    m_colour->objectId = id;
    const auto set = tagSetOf(id);
    if (set) {
        const quint8 kind = quint8(set->getType());
        // The members are references, so writing area.current in the loop sets m_currentTags or
        // m_currentProperties although the array is const.
        const struct
        {
            std::map<quint8, ConfigureTagSetWidget *> &editors;
            QStackedWidget *stack;
            ConfigureTagSetWidget *&current;
        } areas[] = {{m_tagsEditors, m_tagsStack, m_currentTags},
                     {m_propertiesEditors, m_propertiesStack, m_currentProperties}};
        for (const auto &area : areas) {
            const auto found = area.editors.find(kind);
            if (found == area.editors.end())
                continue;
            area.current = found->second;
            // The editor gets its set before it is brought to the front.
            area.current->assignTagSet(id);
            area.stack->setCurrentWidget(area.current);
            area.stack->setFocusProxy(area.current);
        }
        const bool tags = m_tagsEditors.count(kind) > 0;
        const bool properties = m_propertiesEditors.count(kind) > 0;
        // Tags win when both areas have an editor. A kind with only a properties editor opens on
        // Properties, and the switch is hidden, as there is nothing to choose.
        if (tags || properties)
            m_switch->setCurrentIndex(tags ? TagsArea : PropertiesArea);
        m_switch->setVisible(tags && properties);
    }
    showColour();
    retranslateUi();
    // The new editors may differ in validity from the previous ones, so listeners must ask
    // isComplete() again.
    emit validityChanged();
}

void ConfigureTagSetPage::showColour()
{
    if (const auto set = tagSetOf(m_tagSetId))
        m_colour->setValue(uint(set->colour));
}

void ConfigureTagSetPage::updateTitles()
{
    const auto set = tagSetOf(m_tagSetId);
    if (!set)
        return;
    m_title->setText(tr("Configure the %1 tag set").arg(DisplayNames::tagSetKindName(set->getType()).toLower()));
    bool unnamed = false;
    const QString display = DisplayNames::tagSetName(qint32(m_tagSetId), &unnamed);
    if (HelperUndoManager *scope = undoManager())
        scope->undoText = tr("Configure %1").arg(display.toLower());
    if (QLineEdit *edit = m_name->control()) {
        // Filling the field must not look like typing, so its signals are blocked. The earlier
        // state is put back afterwards instead of false, in case a caller had already blocked
        // them.
        const bool blocked = edit->blockSignals(true);
        // A set without a name keeps an empty field and shows its display name only as a
        // placeholder, so that name is not taken for one the user entered.
        if (set->id.name().isEmpty()) {
            m_name->setValue(QString());
            m_name->setPlaceholderText(display);
        } else {
            m_name->setValue(set->id.name());
        }
        edit->blockSignals(blocked);
    }
}

void ConfigureTagSetPage::retranslateUi()
{
    updateTitles();
    m_name->retranslateUi();
    m_colour->retranslateUi();
    m_switch->setSegmentText(TagsArea, tr("Tags"));
    m_switch->setSegmentText(PropertiesArea, tr("Properties"));
    setFinishButtonText(tr("Commit"));
}

// An area without a current editor counts as valid, so a page with no editors at all is complete.
bool ConfigureTagSetPage::isComplete() const
{
    return (!m_currentTags || m_currentTags->isValid()) && (!m_currentProperties || m_currentProperties->isValid());
}

void ConfigureTagSetPage::entered()
{
    if (HelperUndoManager *scope = undoManager())
        scope->resume();
}

// Back may ask about discarding, and Finish checks the tags before the properties. All refusals
// come before the editors are deactivated, so a page that stays open still has working editors.
bool ConfigureTagSetPage::canLeave(HelperLeaveReason reason)
{
    if (reason == HelperLeave::Back && undoManager() && undoManager()->hasUndoableChanges() &&
        !confirmDiscardChanges())
        return false;
    if (reason == HelperLeave::Finish) {
        if (m_currentTags && !m_currentTags->validateForCommit()) {
            const QPair<QString, QString> message = m_currentTags->validationMessage();
            if (!message.first.isEmpty())
                showMessage(message.first, message.second, tr("Ok"));
            return false;
        }
        if (m_currentProperties && !m_currentProperties->validateForCommit())
            return false;
    }
    // Either pointer may be null, since a kind can lack an editor in one area.
    for (ConfigureTagSetWidget *editor : {m_currentTags, m_currentProperties})
        if (editor)
            editor->deactivate();
    // From here on, model changes no longer reach the editors. The set's id is kept, so the title
    // and colour still follow it.
    m_currentTags = nullptr;
    m_currentProperties = nullptr;
    return true;
}

void ConfigureTagSetPage::tagSetChanged(Archive::ObjectId tagSetId)
{
    if (tagSetId != m_tagSetId || m_tagSetId == Archive::INVALID_OBJECT)
        return;
    updateTitles();
    showColour();
    for (ConfigureTagSetWidget *editor : {m_currentTags, m_currentProperties})
        if (editor)
            editor->refresh();
}

void ConfigureTagSetPage::tagChanged(Archive::ObjectId tagId)
{
    // The notification carries only the tag's id, so its set is looked up, and tags of other sets
    // are ignored.
    if (m_tagSetId == Archive::INVALID_OBJECT || UsageTracker::tagSetOfTag(tagId, 0) != m_tagSetId)
        return;
    for (ConfigureTagSetWidget *editor : {m_currentTags, m_currentProperties})
        if (editor)
            editor->tagChanged(tagId);
}
