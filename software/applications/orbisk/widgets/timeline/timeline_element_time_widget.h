#pragma once

// The timing column of the timeline panel: start, end, length, fade and
// release of the selected elements and their skew, each handed back to the
// element editor's time model, which makes it an undoable step.

#include "tarnix_widgets/property/abstract_property_widget.h"
#include "tarnix_widgets/translatable_widget.h"

#include <array>

class QComboBox;
class QLabel;
class SceneEditor;

namespace Tarnix {
class NaturalTimeEditWidget;
}

class TimelineElementTimeWidget : public Tarnix::TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    static constexpr int RowCount = 7;
    static constexpr int TimeRows = 5;
    static constexpr int SkewTypeCount = 7;
    static constexpr int SkewDirectionCount = 5;

    // Binds to the time model of the scene editor's element editor; without
    // an editor the column shows nothing.
    explicit TimelineElementTimeWidget(SceneEditor *sceneEditor, QWidget *parent = nullptr);
    ~TimelineElementTimeWidget() override;

    QLabel *label(int row) const { return row >= 0 && row < RowCount ? m_labels[size_t(row)] : nullptr; }
    // Rows 0 to 4.
    Tarnix::NaturalTimeEditWidget *timeEdit(int row) const
    {
        return row >= 0 && row < TimeRows ? m_times[size_t(row)] : nullptr;
    }
    QComboBox *skewTypeCombo() const { return m_skewType; }
    QComboBox *skewDirectionCombo() const { return m_skewDirection; }
    QWidget *editor(int row) const;

    void retranslateUi() override;

protected:
    void onValueChanged(int32_t propertyId, const QVariant &value) override;
    void onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags) override;

private:
    std::array<QLabel *, RowCount> m_labels{};
    std::array<Tarnix::NaturalTimeEditWidget *, TimeRows> m_times{};
    std::array<bool, TimeRows> m_cleared{};
    QComboBox *m_skewType;
    QComboBox *m_skewDirection;
};
