#pragma once

// The times and skew of the selected timeline elements, as the element
// panel edits them: a value is common to the selection or invalid.

#include "orbisk/property_models/fixture_property_model.h"

#include "tarnix_widgets/property/abstract_property_model.h"

#include <QMetaType>

class LumekTimelineElEditor;

// Skew settings of an element as they travel in a QVariant.
enum SkewType : qint32
{
};
enum SkewDirection : qint32
{
};
Q_DECLARE_METATYPE(SkewType)
Q_DECLARE_METATYPE(SkewDirection)

class TimelineElementTimeModel : public AbstractPropertyModel
{
    Q_OBJECT
public:
    enum Property
    {
        StartTime = 0,
        EndTime = 1,
        Duration = 2,
        FadeTime = 3,
        ReleaseTime = 4,
        SkewType = 5,
        SkewDirection = 6,
    };
    static constexpr int SkewTypeKind = 5;
    static constexpr int SkewDirectionKind = 6;

    explicit TimelineElementTimeModel(LumekTimelineElEditor *editor, QObject *parent = nullptr);

    QVariant value(int32_t id) const override;
    bool setValue(int32_t id, const QVariant &value) override;
    Flags flags(int32_t id) const override;
    std::vector<int32_t> properties() const override;

    // Rereads the selection; emits for what changed.
    void refresh();

private:
    LumekTimelineElEditor *m_editor;
    PropertyCell<qint32> m_start, m_end, m_length, m_fade, m_release, m_skewType, m_skewDirection;
};
