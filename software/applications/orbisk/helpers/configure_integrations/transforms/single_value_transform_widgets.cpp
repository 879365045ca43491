/*
 * Implements four small editors that each change one transform: a threshold, a step, a scene to
 * match and a tag to match. They share one pattern: loadTransform casts the editor's transform to
 * the expected definition and shows its values, and the controls' handlers then write user changes
 * straight into that definition. When the cast fails the definition is null and the handlers do
 * nothing. Levels are shown in percent but stored as fractions, so values are multiplied by 100 on
 * load and divided by 100 on change.
 */
#include "orbisk/helpers/configure_integrations/transforms/single_value_transform_widgets.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/configure_integrations/integration_binding_editor.h"
#include "orbisk/helpers/configure_integrations/transforms/pair_transform_widgets.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/widgets/lumek_segmented_control.h"
#include "orbisk/widgets/scaled_spacer.h"

#include "lx_gui/models/tag_model.h"

#include "lx_objects/integrations/integration_transform_definition.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// Constructing the layout with the widget installs it there, and the widget then owns it.
QVBoxLayout *formLayout(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Looks texts up under the base class's name, so they are not found under the context that tr
// would use in this class.
QString thresholdTr(const char *text)
{
    return QCoreApplication::translate("IntegrationTransformPropertiesWidget", text);
}

} // namespace

// ---- Threshold

FractionThresholdTransformWidget::FractionThresholdTransformWidget(QWidget *parent)
    : IntegrationTransformPropertiesWidget(parent), m_levelLabel(new QLabel(this)), m_level(createPercentSpinBox(0, this)),
      m_sideLabel(new QLabel(this)), m_side(new LumekSegmentedControl(this))
{
    // Segments are told apart by their bool, not by position, so the code below finds them with
    // findData. Their texts stay empty until retranslateUi, which therefore has to run after both
    // are added.
    m_side->addSegment(QString(), false);
    m_side->addSegment(QString(), true);
    QVBoxLayout *layout = formLayout(this);
    layout->addWidget(m_levelLabel);
    layout->addWidget(m_level, 0, Qt::AlignLeft);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_sideLabel);
    layout->addWidget(m_side, 0, Qt::AlignLeft);
    layout->addStretch(1);
    setFocusProxy(m_level);
    // Percent to fraction: 37.5 in the spin box is stored as 0.375.
    QObject::connect(m_level, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double v) {
        if (m_definition)
            m_definition->threshold = v / 100;
    });
    // A negative index means no segment is selected, and the stored side is then kept.
    QObject::connect(m_side, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        if (m_definition && index >= 0)
            m_definition->above = m_side->segmentData(index).toBool();
    });
    retranslateUi();
}

void FractionThresholdTransformWidget::loadTransform(IntegrationBindingEditor *editor)
{
    m_definition = std::dynamic_pointer_cast<FractionThresholdTransformDefinition>(editor->transform());
    if (!m_definition)
        return;
    // Without the blockers, showing a value would also store it, rounded by the spin box: 0.123456
    // appears as 12.35 and would come back as 0.1235.
    const QSignalBlocker bl(m_level), bs(m_side);
    m_level->setValue(m_definition->threshold * 100);
    m_side->setCurrentIndex(m_side->findData(m_definition->above));
}

void FractionThresholdTransformWidget::retranslateUi()
{
    m_levelLabel->setText(thresholdTr("At what level would you like the threshold?"));
    m_sideLabel->setText(thresholdTr("On which side of the threshold will the output turn on?"));
    m_side->setSegmentText(m_side->findData(false), thresholdTr("Below the threshold"));
    m_side->setSegmentText(m_side->findData(true), thresholdTr("Above the threshold"));
}

// ---- Step

FractionRaiseLowerTransformWidget::FractionRaiseLowerTransformWidget(QWidget *parent)
    : IntegrationTransformPropertiesWidget(parent), m_label(new QLabel(this)), m_step(createPercentSpinBox(-100, this))
{
    QVBoxLayout *layout = formLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_step);
    layout->addStretch(1);
    setFocusProxy(m_step);
    connect(m_step, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double v) {
        if (m_definition)
            m_definition->step = v / 100;
    });
    retranslateUi();
}

void FractionRaiseLowerTransformWidget::loadTransform(IntegrationBindingEditor *editor)
{
    m_definition = std::dynamic_pointer_cast<FractionRaiseLowerTransformDefinition>(editor->transform());
    if (!m_definition)
        return;
    // The spin box limits what it shows, but with signals blocked the definition is untouched: a
    // stored step of 1.5 appears as 100 and stays 1.5 until the user changes it.
    const QSignalBlocker b(m_step);
    m_step->setValue(m_definition->step * 100);
}

void FractionRaiseLowerTransformWidget::retranslateUi()
{
    m_label->setText(tr("What is the step size? A negative step will decrease the value."));
}

// ---- Scene match

SceneEqualityTransformWidget::SceneEqualityTransformWidget(LumekAppEngine *engine, QWidget *parent)
    : IntegrationTransformPropertiesWidget(parent), m_scenes(new SceneFilterModel(this)), m_label(new QLabel(this)),
      m_scene(new QComboBox(this))
{
    m_scenes->setSourceModel(engine->sceneModel());
    m_scenes->setFilterObject(-1);
    m_scene->setModel(m_scenes);
    QVBoxLayout *layout = formLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_scene);
    layout->addStretch(1);
    setFocusProxy(m_scene);
    // activated comes only from a choice by the user, so setting the index in loadTransform does
    // not write an id.
    connect(m_scene, QOverload<int>::of(&QComboBox::activated), this, [this] {
        if (m_definition)
            m_definition->id = m_scene->currentData(ArchiveObjectModel::ObjectIdRole).toUInt();
    });
    retranslateUi();
}

void SceneEqualityTransformWidget::loadTransform(IntegrationBindingEditor *editor)
{
    m_definition = std::dynamic_pointer_cast<SceneEqualityTransformDefinition>(editor->transform());
    // The scene to match comes in from the binding's source, so its space is read there and not
    // from the target.
    const Archive::ObjectId space = integrationKeyObject(editor->binding().source, IntegrationSpacesArray);
    // Includes the check for a definition, which the lookup of its id below depends on.
    const bool isSpace = space != Archive::INVALID_OBJECT && m_definition;
    const QSignalBlocker b(m_scene);
    // The filter has to be set before the search, because the row found is used as a row of the
    // filtered list.
    m_scenes->setFilterObject(isSpace ? qint32(space) : -1);
    const QModelIndex current = isSpace ? ArchiveObjectModel::findIndex(m_scenes, m_definition->id) : QModelIndex();
    // A scene that is not in this space shows as no selection; the stored id stays until the user
    // picks another.
    m_scene->setCurrentIndex(current.isValid() ? current.row() : -1);
    m_scene->setEnabled(isSpace);
}

void SceneEqualityTransformWidget::retranslateUi()
{
    m_label->setText(tr("Which scene do you want to match?"));
}

// ---- Tag match

TagEqualityTransformWidget::TagEqualityTransformWidget(LumekAppEngine *engine, QWidget *parent)
    : IntegrationTransformPropertiesWidget(parent), m_tags(engine->tagModel()), m_noTags(new QStandardItemModel(this)),
      m_label(new QLabel(this)), m_tag(new QComboBox(this))
{
    // The tag model belongs to the engine, and m_noTags is a child of this widget. Neither is a
    // child of the combo box, which would delete such a model when switching to the other.
    m_tag->setModel(m_tags);
    QVBoxLayout *layout = formLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_tag);
    layout->addStretch(1);
    setFocusProxy(m_tag);
    connect(m_tag, QOverload<int>::of(&QComboBox::activated), this, [this] {
        if (m_definition)
            m_definition->id = m_tag->currentData(TagModel::ObjectIdRole).toUInt();
    });
    retranslateUi();
}

void TagEqualityTransformWidget::loadTransform(IntegrationBindingEditor *editor)
{
    m_definition = std::dynamic_pointer_cast<TagEqualityTransformDefinition>(editor->transform());
    const Archive::ObjectId setId = integrationKeyObject(editor->binding().source, IntegrationTagSetsArray);
    // In the tag model a tag set is a parent row with its tags below it, so its index can serve as
    // the root of the combo box.
    const QModelIndex setIndex = setId != Archive::INVALID_OBJECT ? m_tags->indexForTagSet(setId) : QModelIndex();
    const bool isSet = setIndex.isValid() && m_definition;
    const QSignalBlocker b(m_tag);
    QAbstractItemModel *model = isSet ? static_cast<QAbstractItemModel *>(m_tags) : m_noTags;
    // The model is switched before the root is set, since a root index must belong to the model in
    // use.
    if (m_tag->model() != model)
        m_tag->setModel(model);
    m_tag->setRootModelIndex(isSet ? setIndex : QModelIndex());
    const QModelIndex tag = isSet ? m_tags->indexForTag(m_definition->id) : QModelIndex();
    // The row counts only within its own parent, hence the parent check: a tag at row 2 of another
    // set would otherwise select row 2 of this one.
    m_tag->setCurrentIndex(tag.isValid() && tag.parent() == setIndex ? tag.row() : -1);
    m_tag->setEnabled(isSet);
}

void TagEqualityTransformWidget::retranslateUi()
{
    m_label->setText(tr("Which tag do you want to match?"));
}
