#pragma once

// Editors of the on/off pairs: for each state of the input either no change
// or a scene, tag or level to send.

#include "orbisk/helpers/configure_integrations/transforms/integration_transform_properties_widget.h"

#include "tarnix_core/archive/object_base.h"

#include <memory>

class FractionPairTransformDefinition;
class LumekSegmentedControl;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QStandardItemModel;
class SceneFilterModel;
class ScenePairTransformDefinition;
class TagModel;
class TagPairTransformDefinition;
struct IntegrationPropertyKey;

// The arrays the transform editors look for in a binding's keys.
constexpr quint32 IntegrationSpacesArray = 45;
constexpr quint32 IntegrationTagSetsArray = 46;

// The object a key names when it is of that array; -1 otherwise.
Archive::ObjectId integrationKeyObject(const IntegrationPropertyKey &key, quint32 arrayId);
// A level in percent, two decimals, from minimum to 100.
QDoubleSpinBox *createPercentSpinBox(double minimum, QWidget *parent);

class ScenePairTransformWidget : public IntegrationTransformPropertiesWidget
{
    Q_OBJECT
public:
    ScenePairTransformWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    void loadTransform(IntegrationBindingEditor *editor) override;
    void retranslateUi() override;

    void syncSide(quint32 sceneId, LumekSegmentedControl *control, QComboBox *combo);

private:
    void onSegment(bool on, int index);
    void onActivated(bool on);

    std::shared_ptr<ScenePairTransformDefinition> m_definition;
    SceneFilterModel *m_scenes;
    quint32 m_defaultScene = Archive::INVALID_OBJECT;
    QLabel *m_offLabel;
    QLabel *m_onLabel;
    LumekSegmentedControl *m_offControl;
    LumekSegmentedControl *m_onControl;
    QComboBox *m_offCombo;
    QComboBox *m_onCombo;
};

class TagPairTransformWidget : public IntegrationTransformPropertiesWidget
{
    Q_OBJECT
public:
    TagPairTransformWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    void loadTransform(IntegrationBindingEditor *editor) override;
    void retranslateUi() override;

    void syncSide(quint32 tagId, LumekSegmentedControl *control, QComboBox *combo);

private:
    void onSegment(bool on, int index);
    void onActivated(bool on);

    std::shared_ptr<TagPairTransformDefinition> m_definition;
    TagModel *m_tags;
    // What the combo boxes list while the output names no tag set.
    QStandardItemModel *m_noTags;
    quint32 m_defaultTag = Archive::INVALID_OBJECT;
    QLabel *m_offLabel;
    QLabel *m_onLabel;
    LumekSegmentedControl *m_offControl;
    LumekSegmentedControl *m_onControl;
    QComboBox *m_offCombo;
    QComboBox *m_onCombo;
};

class FractionPairTransformWidget : public IntegrationTransformPropertiesWidget
{
    Q_OBJECT
public:
    explicit FractionPairTransformWidget(QWidget *parent = nullptr);

    void loadTransform(IntegrationBindingEditor *editor) override;
    void retranslateUi() override;

    void syncSide(double level, LumekSegmentedControl *control, QDoubleSpinBox *spin);

private:
    void onSegment(bool on, int index);
    void onValue(bool on, double value);

    std::shared_ptr<FractionPairTransformDefinition> m_definition;
    QLabel *m_offLabel;
    QLabel *m_onLabel;
    LumekSegmentedControl *m_offControl;
    LumekSegmentedControl *m_onControl;
    QDoubleSpinBox *m_offSpin;
    QDoubleSpinBox *m_onSpin;
};
