/*
 * Edits transforms that map an on/off input to a scene, a tag or a level, with one independent
 * choice for each side. A segmented control picks between no change and a value, and a combo box
 * or spin box beside it holds the value. loadTransform() keeps a pointer to the editor's working
 * copy and fills the controls from it. User changes then run through onSegment() and onActivated()
 * or onValue() into that same object, and syncSide() brings the controls back in line with signals
 * blocked. Scenes and tags can only be chosen when the binding's target is a space or a tag set
 * respectively.
 */
#include "orbisk/helpers/configure_integrations/transforms/pair_transform_widgets.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/configure_integrations/integration_binding_editor.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/widgets/lumek_segmented_control.h"
#include "orbisk/widgets/scaled_spacer.h"

#include "lx_gui/models/tag_model.h"

#include "lx_objects/integrations/integration_transform_definition.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// Stands for "No change" in a definition's offId and onId, and also for a missing default or a
// target of another type.
constexpr quint32 NoObject = Archive::INVALID_OBJECT;

// The order is relied on below: index 0 means no change and index 1 means a value is set. The
// texts stay empty until retranslateUi() fills them.
LumekSegmentedControl *twoSegments(QWidget *parent)
{
    auto *control = new LumekSegmentedControl(parent);
    control->insertTextSegment(0, QString());
    control->insertTextSegment(1, QString());
    return control;
}

// Question, choice and value for off, then the same for on.
void layOutPair(QWidget *widget, QLabel *offLabel, QWidget *offControl, QWidget *offValue, QLabel *onLabel,
                QWidget *onControl, QWidget *onValue)
{
    // Passing the widget installs the layout on it, which also makes the widget own the nested
    // rows added below.
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto row = [&](QWidget *control, QWidget *value) {
        auto *line = new QHBoxLayout;
        line->addWidget(control);
        line->addWidget(value);
        // Takes up the spare width so that the control and its value stay together at the left.
        line->addStretch();
        layout->addLayout(line);
    };
    layout->addWidget(offLabel);
    row(offControl, offValue);
    layout->addItem(createScaledSpacer());
    layout->addWidget(onLabel);
    row(onControl, onValue);
    layout->addStretch(1);
    // Giving focus to the editor as a whole lands on its first control.
    widget->setFocusProxy(offControl);
}

// Shows that nothing can be chosen: index -1 selects neither segment, whereas 0 would claim that
// "No change" is set.
void clearSides(LumekSegmentedControl *a, LumekSegmentedControl *b, QComboBox *c, QComboBox *d)
{
    // The blockers matter because onSegment() takes any index but 0 as a request for a value, so
    // the -1 set here would write the default object into the definition.
    const QSignalBlocker ba(a), bb(b), bc(c), bd(d);
    a->setCurrentIndex(-1);
    b->setCurrentIndex(-1);
    c->setCurrentIndex(-1);
    d->setCurrentIndex(-1);
    c->setEnabled(false);
    d->setEnabled(false);
}

} // namespace

// Yields the object id only when the key points into the given array. A key for a tag set, asked
// for with the spaces array, gives NoObject, which is how the editors detect an unsuitable target.
Archive::ObjectId integrationKeyObject(const IntegrationPropertyKey &key, quint32 arrayId)
{
    return key.arrayId == arrayId ? Archive::ObjectId(key.objectId) : NoObject;
}

// ---- Scenes

ScenePairTransformWidget::ScenePairTransformWidget(LumekAppEngine *engine, QWidget *parent)
    : IntegrationTransformPropertiesWidget(parent), m_scenes(new SceneFilterModel(this)),
      m_offLabel(new QLabel(this)), m_onLabel(new QLabel(this)), m_offControl(twoSegments(this)),
      m_onControl(twoSegments(this)), m_offCombo(new QComboBox(this)), m_onCombo(new QComboBox(this))
{
    m_scenes->setSourceModel(engine->sceneModel());
    // No space is known before loadTransform(), so the filter starts with the -1 that is also used
    // there for a target that is not a space.
    m_scenes->setFilterObject(-1);
    // Both combos share one filter model, so a single setFilterObject() call refills both.
    m_offCombo->setModel(m_scenes);
    m_onCombo->setModel(m_scenes);
    layOutPair(this, m_offLabel, m_offControl, m_offCombo, m_onLabel, m_onControl, m_onCombo);
    connect(m_offControl, &SegmentedControl::currentIndexChanged, this, [this](int i) { onSegment(false, i); });
    connect(m_onControl, &SegmentedControl::currentIndexChanged, this, [this](int i) { onSegment(true, i); });
    // activated is emitted for user picks only, so refilling the model or setting the index from
    // code does not write to the definition.
    connect(m_offCombo, QOverload<int>::of(&QComboBox::activated), this, [this] { onActivated(false); });
    connect(m_onCombo, QOverload<int>::of(&QComboBox::activated), this, [this] { onActivated(true); });
    retranslateUi();
}

// Shows one side's stored id. The blockers stop setCurrentIndex() from calling onSegment(), which
// would replace the stored scene with the default one.
void ScenePairTransformWidget::syncSide(quint32 sceneId, LumekSegmentedControl *control, QComboBox *combo)
{
    const QSignalBlocker bc(control), bo(combo);
    control->setCurrentIndex(sceneId != NoObject ? 1 : 0);
    // Looks up the id and not a row, as rows shift with the filter. A scene that is not in the
    // list gives -1: the combo is blank but enabled, and the definition keeps its id until the
    // user picks another.
    combo->setCurrentIndex(sceneId != NoObject ? combo->findData(sceneId, ArchiveObjectModel::ObjectIdRole) : -1);
    combo->setEnabled(sceneId != NoObject);
}

void ScenePairTransformWidget::loadTransform(IntegrationBindingEditor *editor)
{
    // Null when the working copy is of another kind; the handlers then return without writing.
    m_definition = std::dynamic_pointer_cast<ScenePairTransformDefinition>(editor->transform());
    const Archive::ObjectId space = integrationKeyObject(editor->binding().target, IntegrationSpacesArray);
    const bool isSpace = space != NoObject;
    // Must come before the default scene is read and before syncSide() searches the combos, since
    // both depend on the rows of the new space.
    m_scenes->setFilterObject(isSpace ? qint32(space) : -1);
    // The first scene the filter lets through becomes the default, or NoObject when the space has
    // none.
    m_defaultScene = isSpace && m_scenes->rowCount() > 0
                         ? m_scenes->index(0, 0).data(ArchiveObjectModel::ObjectIdRole).toUInt()
                         : NoObject;
    if (isSpace && m_definition) {
        syncSide(m_definition->offId, m_offControl, m_offCombo);
        syncSide(m_definition->onId, m_onControl, m_onCombo);
    } else {
        clearSides(m_offControl, m_onControl, m_offCombo, m_onCombo);
    }
    m_offControl->setEnabled(isSpace);
    m_onControl->setEnabled(isSpace);
}

// Writes a side's new choice into the definition, then shows it. A scene picked earlier is not
// remembered: going to "No change" and back yields the default scene.
void ScenePairTransformWidget::onSegment(bool on, int index)
{
    if (!m_definition)
        return;
    quint32 &scene = on ? m_definition->onId : m_definition->offId;
    // In a space without scenes the default is NoObject, so choosing segment 1 stores NoObject and
    // syncSide() moves the control back to segment 0.
    scene = index != 0 ? m_defaultScene : NoObject;
    QComboBox *combo = on ? m_onCombo : m_offCombo;
    syncSide(scene, on ? m_onControl : m_offControl, combo);
    if (index != 0)
        combo->setFocus(Qt::OtherFocusReason);
}

// Runs for a pick in the combo, which syncSide() enables only while its side holds a scene, so the
// segment already stands at 1.
void ScenePairTransformWidget::onActivated(bool on)
{
    if (!m_definition)
        return;
    QComboBox *combo = on ? m_onCombo : m_offCombo;
    (on ? m_definition->onId : m_definition->offId) = combo->currentData(ArchiveObjectModel::ObjectIdRole).toUInt();
}

void ScenePairTransformWidget::retranslateUi()
{
    m_offLabel->setText(tr("When the input is off, which scene should be activated?"));
    m_onLabel->setText(tr("When the input is on, which scene should be activated?"));
    for (LumekSegmentedControl *control : {m_offControl, m_onControl}) {
        control->setSegmentText(0, tr("No change"));
        control->setSegmentText(1, tr("Activate scene"));
    }
}

// ---- Tags

TagPairTransformWidget::TagPairTransformWidget(LumekAppEngine *engine, QWidget *parent)
    : IntegrationTransformPropertiesWidget(parent), m_tags(engine->tagModel()), m_noTags(new QStandardItemModel(this)),
      m_offLabel(new QLabel(this)), m_onLabel(new QLabel(this)), m_offControl(twoSegments(this)),
      m_onControl(twoSegments(this)), m_offCombo(new QComboBox(this)), m_onCombo(new QComboBox(this))
{
    m_offCombo->setModel(m_tags);
    m_onCombo->setModel(m_tags);
    layOutPair(this, m_offLabel, m_offControl, m_offCombo, m_onLabel, m_onControl, m_onCombo);
    connect(m_offControl, &SegmentedControl::currentIndexChanged, this, [this](int i) { onSegment(false, i); });
    connect(m_onControl, &SegmentedControl::currentIndexChanged, this, [this](int i) { onSegment(true, i); });
    connect(m_offCombo, QOverload<int>::of(&QComboBox::activated), this, [this] { onActivated(false); });
    connect(m_onCombo, QOverload<int>::of(&QComboBox::activated), this, [this] { onActivated(true); });
    retranslateUi();
}

// Does the same as for scenes, but the tag model is a tree, so the tag is located by index and not
// by searching the combo's rows.
void TagPairTransformWidget::syncSide(quint32 tagId, LumekSegmentedControl *control, QComboBox *combo)
{
    const QSignalBlocker bc(control), bo(combo);
    control->setCurrentIndex(tagId != NoObject ? 1 : 0);
    const QModelIndex tag = tagId != NoObject && combo->model() == m_tags ? m_tags->indexForTag(tagId) : QModelIndex();
    // A combo's index counts rows below its root. Without the parent check, a tag at row 2 of
    // another set would select the unrelated tag at row 2 of this one.
    combo->setCurrentIndex(tag.isValid() && tag.parent() == combo->rootModelIndex() ? tag.row() : -1);
    combo->setEnabled(tagId != NoObject);
}

void TagPairTransformWidget::loadTransform(IntegrationBindingEditor *editor)
{
    m_definition = std::dynamic_pointer_cast<TagPairTransformDefinition>(editor->transform());
    const Archive::ObjectId setId = integrationKeyObject(editor->binding().target, IntegrationTagSetsArray);
    const QModelIndex setIndex = setId != NoObject ? m_tags->indexForTagSet(setId) : QModelIndex();
    const bool isSet = setIndex.isValid();
    {
        // Swapping the model or root changes the current index, so the combos are silenced
        // together with the segments until the new content is in place.
        const QSignalBlocker b1(m_offControl), b2(m_onControl), b3(m_offCombo), b4(m_onCombo);
        m_defaultTag = NoObject;
        if (isSet) {
            const auto set = Archive::findObject<TagSet>(setId, Archive::currentDatabaseId());
            if (set) {
                const qint32 preferred = set->getDefaultTag();
                // A negative preferred id means the set names no default, and the first tag steps
                // in: -1 with tags 12 and 15 gives 12. An empty set leaves NoObject, so segment 1
                // falls back to "No change".
                m_defaultTag = preferred >= 0 ? quint32(preferred) : set->tagIds.empty() ? NoObject : set->tagIds.front();
            }
        }
        for (QComboBox *combo : {m_offCombo, m_onCombo}) {
            // An invalid root on the tag model would list its top-level rows, so the empty model
            // is used when there is no set to show.
            QAbstractItemModel *model = isSet ? static_cast<QAbstractItemModel *>(m_tags) : m_noTags;
            if (combo->model() != model)
                combo->setModel(model);
            // Has to follow setModel(), because a root index is only valid for the model it came
            // from.
            combo->setRootModelIndex(isSet ? setIndex : QModelIndex());
        }
    }
    if (isSet && m_definition) {
        syncSide(m_definition->offId, m_offControl, m_offCombo);
        syncSide(m_definition->onId, m_onControl, m_onCombo);
    } else {
        clearSides(m_offControl, m_onControl, m_offCombo, m_onCombo);
    }
    m_offControl->setEnabled(isSet);
    m_onControl->setEnabled(isSet);
}

// As with scenes, choosing segment 1 starts from the default tag and moves the focus to the combo,
// so that another tag can be picked at once.
void TagPairTransformWidget::onSegment(bool on, int index)
{
    if (!m_definition)
        return;
    quint32 &tag = on ? m_definition->onId : m_definition->offId;
    tag = index != 0 ? m_defaultTag : NoObject;
    QComboBox *combo = on ? m_onCombo : m_offCombo;
    syncSide(tag, on ? m_onControl : m_offControl, combo);
    if (index != 0)
        combo->setFocus(Qt::OtherFocusReason);
}

void TagPairTransformWidget::onActivated(bool on)
{
    if (!m_definition)
        return;
    QComboBox *combo = on ? m_onCombo : m_offCombo;
    (on ? m_definition->onId : m_definition->offId) = combo->currentData(TagModel::ObjectIdRole).toUInt();
}

void TagPairTransformWidget::retranslateUi()
{
    m_offLabel->setText(tr("When the input is off, which tag should be activated?"));
    m_onLabel->setText(tr("When the input is on, which tag should be activated?"));
    for (LumekSegmentedControl *control : {m_offControl, m_onControl}) {
        control->setSegmentText(0, tr("No change"));
        control->setSegmentText(1, tr("Activate tag"));
    }
}

// ---- Levels

QDoubleSpinBox *createPercentSpinBox(double minimum, QWidget *parent)
{
    // Works in percent while definitions store fractions, so callers multiply or divide by 100.
    // Two decimals make the finest step 0.01%, or 0.0001 as a fraction.
    auto *spin = new QDoubleSpinBox(parent);
    spin->setRange(minimum, 100);
    spin->setSingleStep(1);
    spin->setDecimals(2);
    spin->setSuffix(QStringLiteral("%"));
    return spin;
}

FractionPairTransformWidget::FractionPairTransformWidget(QWidget *parent)
    : IntegrationTransformPropertiesWidget(parent), m_offLabel(new QLabel(this)), m_onLabel(new QLabel(this)),
      m_offControl(twoSegments(this)), m_onControl(twoSegments(this)), m_offSpin(createPercentSpinBox(0, this)),
      m_onSpin(createPercentSpinBox(0, this))
{
    layOutPair(this, m_offLabel, m_offControl, m_offSpin, m_onLabel, m_onControl, m_onSpin);
    connect(m_offControl, &SegmentedControl::currentIndexChanged, this, [this](int i) { onSegment(false, i); });
    connect(m_onControl, &SegmentedControl::currentIndexChanged, this, [this](int i) { onSegment(true, i); });
    // Unlike a combo's activated, valueChanged is also emitted when code sets the value, so
    // syncSide() has to block the spin box.
    connect(m_offSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double v) { onValue(false, v); });
    connect(m_onSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double v) { onValue(true, v); });
    retranslateUi();
}

// Shows a stored fraction as percent, so 0.45 appears as 45%. Unblocked, setValue() would send the
// value, rounded to two decimals, back into the definition through onValue().
void FractionPairTransformWidget::syncSide(double level, LumekSegmentedControl *control, QDoubleSpinBox *spin)
{
    const QSignalBlocker bc(control), bs(spin);
    // An exact comparison works because the marker is stored as it is and does not come out of a
    // calculation.
    const bool noChange = level == FractionPairTransformDefinition::NO_CHANGE;
    control->setCurrentIndex(noChange ? 0 : 1);
    if (noChange)
        spin->clear();
    else
        spin->setValue(level * 100);
    spin->setEnabled(!noChange);
}

void FractionPairTransformWidget::loadTransform(IntegrationBindingEditor *editor)
{
    m_definition = std::dynamic_pointer_cast<FractionPairTransformDefinition>(editor->transform());
    // With another kind of definition the controls keep their previous state, and the handlers
    // ignore input because the pointer is null.
    if (!m_definition)
        return;
    syncSide(m_definition->offLevel, m_offControl, m_offSpin);
    syncSide(m_definition->onLevel, m_onControl, m_onSpin);
}

void FractionPairTransformWidget::onSegment(bool on, int index)
{
    if (!m_definition)
        return;
    double &level = on ? m_definition->onLevel : m_definition->offLevel;
    // Choosing "Set level" starts at full for the on side and at zero for the off side, shown as
    // 100% and 0%. A level typed before is not restored.
    level = index == 0 ? FractionPairTransformDefinition::NO_CHANGE : on ? 1.0 : 0.0;
    syncSide(level, on ? m_onControl : m_offControl, on ? m_onSpin : m_offSpin);
}

// Stores typed percent as a fraction, so 12.5 becomes 0.125. The spin box's range keeps the result
// between 0 and 1.
void FractionPairTransformWidget::onValue(bool on, double value)
{
    if (!m_definition)
        return;
    (on ? m_definition->onLevel : m_definition->offLevel) = value / 100;
}

// Also called at the end of the constructor, which gives the segments their first texts; the
// indexes match the order set in twoSegments().
void FractionPairTransformWidget::retranslateUi()
{
    m_offLabel->setText(tr("When the input is off, what level should be set?"));
    m_onLabel->setText(tr("When the input is on, what level should be set?"));
    for (LumekSegmentedControl *control : {m_offControl, m_onControl}) {
        control->setSegmentText(0, tr("No change"));
        control->setSegmentText(1, tr("Set level"));
    }
}
