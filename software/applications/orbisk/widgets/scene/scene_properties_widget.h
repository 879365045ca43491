#pragma once

// The scene page of the properties panel: the selected scenes' name and
// number, their placement and timing; every edit goes to the scene model,
// which applies it to all of them as one undoable command.

#include "tarnix_widgets/properties_view.h"
#include "tarnix_widgets/property/abstract_property_widget.h"
#include "tarnix_widgets/translatable_widget.h"

#include <optional>

class LumekAppEngine;
class LumekProgressiveDisclosureButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class UserNumberSpinBox;

namespace Tarnix {
class LengthSpinBox;
class LengthStrategy;
class NaturalTimeEditWidget;
} // namespace Tarnix

class ScenePropertiesWidget
    : public PropertiesView<Tarnix::TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>>
{
    Q_OBJECT
public:
    enum Label { NameLabel = 0, NumberLabel, SpaceLabel, XLabel, YLabel, FadeLabel, VisibleLabel, RecordableLabel,
                 LabelCount };
    enum Title { SceneTitle = 0, PlacementTitle, TimingTitle, TitleCount };

    explicit ScenePropertiesWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    // Tests give the model and the length unit themselves.
    ScenePropertiesWidget(AbstractPropertyModel *model, std::shared_ptr<Tarnix::LengthStrategy> lengths,
                          QWidget *parent = nullptr);
    ~ScenePropertiesWidget() override;

    QLineEdit *nameEdit() const { return m_name; }
    UserNumberSpinBox *numberBox() const { return m_number; }
    QLineEdit *spaceEdit() const { return m_space; }
    Tarnix::LengthSpinBox *xBox() const { return m_x; }
    Tarnix::LengthSpinBox *yBox() const { return m_y; }
    Tarnix::NaturalTimeEditWidget *fadeEdit() const { return m_fade; }
    QCheckBox *visibleBox() const { return m_visible; }
    QCheckBox *recordableBox() const { return m_recordable; }
    QLabel *label(Label which) const { return m_labels[which]; }
    QLabel *title(Title which) const { return m_titles[which]; }
    LumekProgressiveDisclosureButton *disclosureButton() const { return m_disclosure; }
    QWidget *disclosedSections() const { return m_disclosed; }

    void retranslateUi() override;

protected:
    void onValueChanged(int32_t propertyId, const QVariant &value) override;
    void onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags) override;

private:
    void sendNumber();
    void sendCoordinate(int32_t propertyId, double value);
    void sendFade();

    QLabel *m_labels[LabelCount];
    QLabel *m_titles[TitleCount];
    QLineEdit *m_name;
    UserNumberSpinBox *m_number;
    QLineEdit *m_space;
    Tarnix::LengthSpinBox *m_x;
    Tarnix::LengthSpinBox *m_y;
    Tarnix::NaturalTimeEditWidget *m_fade;
    QCheckBox *m_visible;
    QCheckBox *m_recordable;
    QWidget *m_disclosed;
    LumekProgressiveDisclosureButton *m_disclosure;
    // The number shown, none when the scenes share none; a number goes to the
    // model only when the user typed one that differs from it.
    std::optional<int> m_shownNumber;
    bool m_numberTyped = false;
};
