/*
 * Declares a page that shows a tag set through editors supplied from outside. Each area has a
 * stack, a map from kind to editor and a pointer to the editor in use; setTagSet() connects the
 * three for one set. Register the editors before that call, since it only searches the maps.
 */
#pragma once

#include "orbisk/helpers/configure_tags/configure_tag_or_tag_set_page.h"

#include <map>
#include <memory>

class ConfigureTagSetWidget;
class LumekTitleLabel;
class QStackedWidget;
class TagSetColourComponent;
class TagSetNameComponent;
namespace Tarnix {
class SegmentedControl;
}

// One tag set: its name and colour above a Tags and a Properties area, each
// showing the editor registered for the set's kind.
class ConfigureTagSetPage : public ConfigureTagOrTagSetPage
{
    Q_OBJECT

public:
    // The values serve both as segment index of the switch and as page index of m_areaStack, so
    // the three must keep the same order.
    enum Area
    {
        TagsArea = 0,
        PropertiesArea = 1
    };

    ConfigureTagSetPage(QWidget *wizard, LumekAppEngine *engine);
    // Defined in the source file, where the component types held by unique_ptr are complete; here
    // they are only forward declared.
    ~ConfigureTagSetPage() override;

    void addTagsWidget(std::unique_ptr<ConfigureTagSetWidget> editor);
    void addPropertiesWidget(std::unique_ptr<ConfigureTagSetWidget> editor);
    void setTagSet(Archive::ObjectId id);

    void retranslateUi() override;
    bool isComplete() const override;
    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;
    void tagSetChanged(Archive::ObjectId tagSetId) override;
    void tagChanged(Archive::ObjectId tagId) override;

    Archive::ObjectId tagSetId() const { return m_tagSetId; }
    ConfigureTagSetWidget *currentTagsEditor() const { return m_currentTags; }
    ConfigureTagSetWidget *currentPropertiesEditor() const { return m_currentProperties; }
    Tarnix::SegmentedControl *areaSwitch() const { return m_switch; }
    QStackedWidget *areaStack() const { return m_areaStack; }
    LumekTitleLabel *titleLabel() const { return m_title; }
    TagSetNameComponent *nameComponent() const { return m_name.get(); }
    TagSetColourComponent *colourComponent() const { return m_colour.get(); }

private:
    // The last parameter is a reference to the pointer, so replacing the editor in use also
    // updates the member passed in.
    void addEditor(std::unique_ptr<ConfigureTagSetWidget> editor, QStackedWidget *stack,
                   std::map<quint8, ConfigureTagSetWidget *> &editors, ConfigureTagSetWidget *&current);
    void updateTitles();
    void showColour();

    Archive::ObjectId m_tagSetId = Archive::INVALID_OBJECT;
    LumekTitleLabel *m_title;
    std::unique_ptr<TagSetNameComponent> m_name;
    std::unique_ptr<TagSetColourComponent> m_colour;
    Tarnix::SegmentedControl *m_switch;
    QStackedWidget *m_areaStack;
    QStackedWidget *m_tagsStack;
    QStackedWidget *m_propertiesStack;
    // Keyed by the set's kind as quint8. The pointers do not own: the editors belong to the
    // stacks.
    std::map<quint8, ConfigureTagSetWidget *> m_tagsEditors;
    std::map<quint8, ConfigureTagSetWidget *> m_propertiesEditors;
    // Null until setTagSet() finds an editor for the area, and again after the page has been left,
    // so test before use.
    ConfigureTagSetWidget *m_currentTags = nullptr;
    ConfigureTagSetWidget *m_currentProperties = nullptr;
};
