/*
 * Four editor widgets override the same two virtual methods of their base: loadTransform(), which
 * receives the binding editor, and retranslateUi(). Each keeps a shared_ptr to a transform
 * definition next to the controls that show it. The scene and tag editors are also constructed
 * with the app engine and hold item models beside their combo boxes, which the two numeric editors
 * do not.
 */
#pragma once

// Editors of the transforms with one or two parameters: a level threshold,
// a level step and the scene and tag matches.

#include "orbisk/helpers/configure_integrations/transforms/integration_transform_properties_widget.h"

#include <memory>

// Forward declarations are enough here, since the members are raw pointers or shared_ptr, and a
// shared_ptr member may name an incomplete type.
class FractionRaiseLowerTransformDefinition;
class FractionThresholdTransformDefinition;
class LumekSegmentedControl;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QStandardItemModel;
class SceneEqualityTransformDefinition;
class SceneFilterModel;
class TagEqualityTransformDefinition;
class TagModel;

// Its texts are those of the base's context.
class FractionThresholdTransformWidget : public IntegrationTransformPropertiesWidget
{
public:
    explicit FractionThresholdTransformWidget(QWidget *parent = nullptr);

    void loadTransform(IntegrationBindingEditor *editor) override;
    void retranslateUi() override;

private:
    std::shared_ptr<FractionThresholdTransformDefinition> m_definition;
    QLabel *m_levelLabel;
    QDoubleSpinBox *m_level;
    QLabel *m_sideLabel;
    LumekSegmentedControl *m_side;
};

// Q_OBJECT gives this class its own translation context, unlike the threshold editor above.
// Dropping the macro would send tr() lookups to the context of the nearest base that has it, and
// the existing translations would no longer match.
class FractionRaiseLowerTransformWidget : public IntegrationTransformPropertiesWidget
{
    Q_OBJECT
public:
    explicit FractionRaiseLowerTransformWidget(QWidget *parent = nullptr);

    void loadTransform(IntegrationBindingEditor *editor) override;
    void retranslateUi() override;

private:
    std::shared_ptr<FractionRaiseLowerTransformDefinition> m_definition;
    QLabel *m_label;
    QDoubleSpinBox *m_step;
};

class SceneEqualityTransformWidget : public IntegrationTransformPropertiesWidget
{
    Q_OBJECT
public:
    SceneEqualityTransformWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    void loadTransform(IntegrationBindingEditor *editor) override;
    void retranslateUi() override;

private:
    std::shared_ptr<SceneEqualityTransformDefinition> m_definition;
    SceneFilterModel *m_scenes;
    QLabel *m_label;
    QComboBox *m_scene;
};

class TagEqualityTransformWidget : public IntegrationTransformPropertiesWidget
{
    Q_OBJECT
public:
    TagEqualityTransformWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    void loadTransform(IntegrationBindingEditor *editor) override;
    void retranslateUi() override;

private:
    std::shared_ptr<TagEqualityTransformDefinition> m_definition;
    TagModel *m_tags;
    QStandardItemModel *m_noTags;
    QLabel *m_label;
    QComboBox *m_tag;
};
