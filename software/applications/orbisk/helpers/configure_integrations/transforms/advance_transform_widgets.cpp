/*
 * Edits how an output advances through the scenes of a space or the tags of a tag set: in which
 * order, and over which entries. Both widgets work alike. loadTransform() takes the definition
 * from the binding editor and the space or tag set from the binding's target, then fills the
 * subset picker and the two segmented controls. From then on each user change is written straight
 * into the shared definition, and the picker's list is copied there while the content is Custom. A
 * null definition, as before the first load, turns these writes into no-ops.
 */
#include "orbisk/helpers/configure_integrations/transforms/advance_transform_widgets.h"

#include "orbisk/helpers/configure_integrations/integration_binding_editor.h"
#include "orbisk/helpers/configure_integrations/transforms/pair_transform_widgets.h"
#include "orbisk/widgets/lumek_segmented_control.h"
#include "orbisk/widgets/scaled_spacer.h"
#include "orbisk/widgets/util/helper/object_id_subset_widget.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/display_names.h"
#include "lx_objects/integrations/integration_transform_definition.h"
#include "lx_objects/scene.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

// The two questions with their choices and the picker of the custom list.
void layOutAdvance(QWidget *widget, QLabel *modeLabel, QWidget *mode, QLabel *contentLabel, QWidget *content,
                   QWidget *picker)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(modeLabel);
    layout->addWidget(mode, 0, Qt::AlignLeft);
    layout->addItem(createScaledSpacer());
    layout->addWidget(contentLabel);
    layout->addWidget(content, 0, Qt::AlignLeft);
    layout->addItem(createScaledSpacer());
    // The picker takes the free height; while it is hidden, the stretch after it does, so the
    // questions stay at the top.
    layout->addWidget(picker, 1);
    layout->addStretch(0);
    widget->setFocusProxy(mode);
}

LumekSegmentedControl *segments(QWidget *parent, int count)
{
    auto *control = new LumekSegmentedControl(parent);
    // Each segment's data equals its position, and that number is what the definition stores. The
    // texts start empty, as retranslateUi() fills them in.
    for (int i = 0; i < count; ++i)
        control->addSegment(QString(), i);
    return control;
}

template <class Definition>
void showChoices(const Definition &definition, LumekSegmentedControl *mode, LumekSegmentedControl *content)
{
    // Blocked so that showing a definition doesn't run the change handlers, which would write back
    // into the definition just being shown.
    const QSignalBlocker bm(mode), bc(content);
    mode->setCurrentIndex(mode->findData(int(definition.mode)));
    content->setCurrentIndex(content->findData(int(definition.content)));
}

} // namespace

// ---- Scenes

SceneAdvanceTransformWidget::SceneAdvanceTransformWidget(QWidget *parent)
    : IntegrationTransformPropertiesWidget(parent), m_modeLabel(new QLabel(this)), m_mode(segments(this, 2)),
      m_contentLabel(new QLabel(this)), m_content(segments(this, 3)),
      m_subsetWidget(new ObjectIdSubsetWidget(&m_subset, &m_names, this))
{
    // Shown once a definition with Custom content is loaded or Custom is chosen.
    m_subsetWidget->hide();
    layOutAdvance(this, m_modeLabel, m_mode, m_contentLabel, m_content, m_subsetWidget);
    connect(m_mode, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        if (m_definition && index >= 0)
            m_definition->setMode(quint8(m_mode->segmentData(index).toInt()));
    });
    connect(m_content, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        if (!m_definition || index < 0)
            return;
        // Must precede storeCustomList(), which checks the content: on a switch to Custom the
        // picker's present list is then stored at once, and on a switch away the call does
        // nothing.
        m_definition->setContent(quint8(m_content->segmentData(index).toInt()));
        storeCustomList();
        m_subsetWidget->setVisible(m_definition->content == SceneAdvanceTransformDefinition::Custom);
    });
    // Membership and order are signalled separately, and both matter for the stored list.
    connect(&m_subset, &OrderedSubsetOfObjectIds::subsetChanged, this, &SceneAdvanceTransformWidget::storeCustomList);
    connect(&m_subset, &OrderedSubsetOfObjectIds::subsetOrderChanged, this,
            &SceneAdvanceTransformWidget::storeCustomList);
    // Needed here because the labels and segments were created without text.
    retranslateUi();
}

std::vector<Archive::ObjectId> SceneAdvanceTransformWidget::spaceScenes() const
{
    std::vector<std::tuple<quint32, Archive::ObjectId>> numbered;
    // Without a space there is nothing to look up, and the list stays empty.
    if (m_space == Archive::INVALID_OBJECT)
        return {};
    const uint32_t db = Archive::currentDatabaseId();
    const bitvector &scenes = UsageTracker::scenesInSpace(m_space, db);
    // The position of a set bit is the scene's object id; ids for which the database returns no
    // scene are skipped.
    for (auto bit = scenes.find_first(); bit != bitvector::npos; bit = scenes.find_next(bit))
        if (const auto scene = Archive::findObject<Scene>(Archive::ObjectId(bit), db))
            numbered.emplace_back(scene->id.number(), Archive::ObjectId(bit));
    // Tuples sort by number and then by id, so the first of equal numbers has the lowest id. For
    // example (3,20), (1,12), (3,15) become (1,12), (3,15), (3,20), and the loop below returns the
    // ids 12 and 15.
    std::sort(numbered.begin(), numbered.end());
    std::vector<Archive::ObjectId> ids;
    ids.reserve(numbered.size());
    for (size_t i = 0; i < numbered.size(); ++i)
        if (i == 0 || std::get<0>(numbered[i]) != std::get<0>(numbered[i - 1]))
            ids.push_back(std::get<1>(numbered[i]));
    return ids;
}

void SceneAdvanceTransformWidget::loadTransform(IntegrationBindingEditor *editor)
{
    // Drops names looked up for an earlier load, so they are fetched afresh.
    m_names.clear();
    // Null when the transform is missing or of another kind; the picker is then emptied and later
    // edits are ignored.
    m_definition = std::dynamic_pointer_cast<SceneAdvanceTransformDefinition>(editor->transform());
    m_space = integrationKeyObject(editor->binding().target, IntegrationSpacesArray);
    const bool custom = m_definition && m_definition->content == SceneAdvanceTransformDefinition::Custom;
    if (m_space == Archive::INVALID_OBJECT || !m_definition) {
        m_subset.clear();
    } else {
        // Unless the content is Custom, the chosen list starts as all candidates, so a later
        // switch to Custom begins with the full space. With candidates 12, 15 and 18, content All
        // gives 12, 15, 18, while Custom with the ids 18, 12 keeps that order.
        const auto candidates = spaceScenes();
        m_subset.setLists(candidates, custom ? OrderedSubsetOfObjectIds::Ids(m_definition->ids.begin(),
                                                                             m_definition->ids.end())
                                             : candidates);
    }
    if (m_definition)
        showChoices(*m_definition, m_mode, m_content);
    m_subsetWidget->setVisible(custom);
    // Without a space the picker has no candidates and is disabled, even if it is visible.
    m_subsetWidget->setEnabled(m_space != Archive::INVALID_OBJECT);
    m_subsetWidget->scrollToTop();
    // Comes after m_space is set, because the segment texts contain the space's name.
    updateContentTexts();
}

void SceneAdvanceTransformWidget::updateContentTexts()
{
    // The first two segments name the space, so they change on a load as well as on a change of
    // language; without a space the name is empty.
    const QString space = m_space == Archive::INVALID_OBJECT ? QString() : DisplayNames::spaceName(qint32(m_space));
    m_content->setSegmentText(0, tr("All scenes in %1").arg(space));
    m_content->setSegmentText(1, tr("All scenes in %1 except Off").arg(space));
}

void SceneAdvanceTransformWidget::storeCustomList()
{
    // Outside Custom the picker's list isn't a choice of the user, so the definition's ids are
    // left alone.
    if (!m_definition || m_definition->content != SceneAdvanceTransformDefinition::Custom)
        return;
    const auto &chosen = m_subset.subset();
    // Copied in the picker's order, which is the order the user arranged.
    m_definition->ids = QVector<quint32>(chosen.begin(), chosen.end());
}

void SceneAdvanceTransformWidget::retranslateUi()
{
    m_modeLabel->setText(tr("In what order should the scenes be activated?"));
    m_mode->setSegmentText(0, tr("Sequential"));
    m_mode->setSegmentText(1, tr("Random"));
    m_contentLabel->setText(tr("Which scenes should be activated?"));
    m_content->setSegmentText(2, tr("Custom"));
    m_subsetWidget->setSubsetTitle(tr("Scenes"));
    m_subsetWidget->setOthersTitle(tr("Unused scenes"));
    // Refreshes the two texts that depend on the space; the fixed third one is set above.
    updateContentTexts();
}

// ---- Tags

TagAdvanceTransformWidget::TagAdvanceTransformWidget(QWidget *parent)
    : IntegrationTransformPropertiesWidget(parent), m_modeLabel(new QLabel(this)), m_mode(segments(this, 2)),
      m_contentLabel(new QLabel(this)), m_content(segments(this, 2)),
      m_subsetWidget(new ObjectIdSubsetWidget(&m_subset, &m_names, this))
{
    m_subsetWidget->hide();
    layOutAdvance(this, m_modeLabel, m_mode, m_contentLabel, m_content, m_subsetWidget);
    connect(m_mode, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        if (m_definition && index >= 0)
            m_definition->setMode(quint8(m_mode->segmentData(index).toInt()));
    });
    connect(m_content, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        if (!m_definition || index < 0)
            return;
        // Same order as for scenes: the content first, since storeCustomList() tests it.
        m_definition->setContent(quint8(m_content->segmentData(index).toInt()));
        storeCustomList();
        m_subsetWidget->setVisible(m_definition->content == TagAdvanceTransformDefinition::Custom);
    });
    connect(&m_subset, &OrderedSubsetOfObjectIds::subsetChanged, this, &TagAdvanceTransformWidget::storeCustomList);
    connect(&m_subset, &OrderedSubsetOfObjectIds::subsetOrderChanged, this,
            &TagAdvanceTransformWidget::storeCustomList);
    retranslateUi();
}

void TagAdvanceTransformWidget::loadTransform(IntegrationBindingEditor *editor)
{
    m_names.clear();
    // A transform that is missing or of another kind gives null, which makes the handlers above do
    // nothing.
    m_definition = std::dynamic_pointer_cast<TagAdvanceTransformDefinition>(editor->transform());
    m_tagSet = integrationKeyObject(editor->binding().target, IntegrationTagSetsArray);
    // A tag set deleted meanwhile offers nothing; the definition keeps its list.
    const auto set = m_tagSet == Archive::INVALID_OBJECT
                         ? Archive::ObjectPtr<TagSet>()
                         : Archive::findObject<TagSet>(m_tagSet, Archive::currentDatabaseId());
    // Forgetting the id keeps updateContentTexts() from asking for the name of a tag set that
    // can't be found.
    if (!set)
        m_tagSet = Archive::INVALID_OBJECT;
    const bool custom = m_definition && m_definition->content == TagAdvanceTransformDefinition::Custom;
    if (!set || !m_definition) {
        m_subset.clear();
    } else {
        // Taken in the tag set's own order, with no sorting or dropping of duplicates as in
        // spaceScenes().
        const OrderedSubsetOfObjectIds::Ids candidates(set->tagIds.begin(), set->tagIds.end());
        // As with scenes, a list that isn't Custom starts out complete: tags 4, 7, 9 are then all
        // chosen, while Custom ids 9, 4 are shown in that order.
        m_subset.setLists(candidates, custom ? OrderedSubsetOfObjectIds::Ids(m_definition->ids.begin(),
                                                                             m_definition->ids.end())
                                             : candidates);
    }
    if (m_definition)
        showChoices(*m_definition, m_mode, m_content);
    m_subsetWidget->setVisible(custom);
    // Follows the set that was found and not just its id, so a deleted tag set disables the
    // picker.
    m_subsetWidget->setEnabled(bool(set));
    m_subsetWidget->scrollToTop();
    updateContentTexts();
}

void TagAdvanceTransformWidget::updateContentTexts()
{
    const QString set = m_tagSet == Archive::INVALID_OBJECT ? QString() : DisplayNames::tagSetName(qint32(m_tagSet));
    m_content->setSegmentText(0, tr("All tags in %1").arg(set));
}

void TagAdvanceTransformWidget::storeCustomList()
{
    // Keeps the definition's ids untouched while all tags take part.
    if (!m_definition || m_definition->content != TagAdvanceTransformDefinition::Custom)
        return;
    const auto &chosen = m_subset.subset();
    m_definition->ids = QVector<quint32>(chosen.begin(), chosen.end());
}

void TagAdvanceTransformWidget::retranslateUi()
{
    m_modeLabel->setText(tr("In what order should the tags be activated?"));
    m_mode->setSegmentText(0, tr("Sequential"));
    m_mode->setSegmentText(1, tr("Random"));
    m_contentLabel->setText(tr("Which tags should be activated?"));
    // There are two segments here, so Custom is at 1 and not at 2 as for scenes.
    m_content->setSegmentText(1, tr("Custom"));
    m_subsetWidget->setSubsetTitle(tr("Tags"));
    m_subsetWidget->setOthersTitle(tr("Unused tags"));
    updateContentTexts();
}
