/*
 * Declares two parallel widgets, each of which joins a definition shared with the binding editor
 * to an ordered subset and its picker. Edits go directly into the definition, without a separate
 * apply step in these classes.
 */
#pragma once

// Editors of the advance transforms: the order in which an output steps
// through a space's scenes or a tag set's tags, and which take part.

#include "orbisk/helpers/configure_integrations/transforms/integration_transform_properties_widget.h"

#include "lx_gui/models/ordered_subset_of_object_ids.h"
#include "lx_objects/integrations/caching_name_lookup.h"

#include <memory>
#include <vector>

class LumekSegmentedControl;
class ObjectIdSubsetWidget;
class QLabel;
class SceneAdvanceTransformDefinition;
class TagAdvanceTransformDefinition;

class SceneAdvanceTransformWidget : public IntegrationTransformPropertiesWidget
{
    Q_OBJECT
public:
    explicit SceneAdvanceTransformWidget(QWidget *parent = nullptr);

    void loadTransform(IntegrationBindingEditor *editor) override;
    void retranslateUi() override;

    // The space's scenes by number; of equal numbers the lower id only.
    std::vector<Archive::ObjectId> spaceScenes() const;
    // Called on loading and on a change of language, since the texts hold the space's name.
    void updateContentTexts();
    // Connected to the subset's signals; it does nothing unless the content is Custom.
    void storeCustomList();

    ObjectIdSubsetWidget *subsetWidget() const { return m_subsetWidget; }
    OrderedSubsetOfObjectIds &subset() { return m_subset; }

private:
    // Declared before m_subsetWidget along with m_names, because the constructor passes the
    // addresses of both to it and members are initialised in this order.
    OrderedSubsetOfObjectIds m_subset;
    SceneNameLookup m_names;
    // Shares ownership of the object the binding editor returned, so writes here are seen there.
    std::shared_ptr<SceneAdvanceTransformDefinition> m_definition;
    Archive::ObjectId m_space = Archive::INVALID_OBJECT;
    QLabel *m_modeLabel;
    LumekSegmentedControl *m_mode;
    QLabel *m_contentLabel;
    LumekSegmentedControl *m_content;
    ObjectIdSubsetWidget *m_subsetWidget;
};

class TagAdvanceTransformWidget : public IntegrationTransformPropertiesWidget
{
    Q_OBJECT
public:
    explicit TagAdvanceTransformWidget(QWidget *parent = nullptr);

    void loadTransform(IntegrationBindingEditor *editor) override;
    void retranslateUi() override;

    void updateContentTexts();
    void storeCustomList();

    ObjectIdSubsetWidget *subsetWidget() const { return m_subsetWidget; }
    OrderedSubsetOfObjectIds &subset() { return m_subset; }

private:
    OrderedSubsetOfObjectIds m_subset;
    TagNameLookup m_names;
    std::shared_ptr<TagAdvanceTransformDefinition> m_definition;
    // Invalid also when the binding names a tag set that no longer exists.
    Archive::ObjectId m_tagSet = Archive::INVALID_OBJECT;
    QLabel *m_modeLabel;
    LumekSegmentedControl *m_mode;
    QLabel *m_contentLabel;
    LumekSegmentedControl *m_content;
    ObjectIdSubsetWidget *m_subsetWidget;
};
