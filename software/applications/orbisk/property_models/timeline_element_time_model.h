#pragma once

// The times and skew of the selected timeline elements, as the element
// panel edits them: a value is common to the selection or invalid.

#include <QObject>
#include <QVariant>

class LumekTimelineElEditor;

class TimelineElementTimeModel : public QObject
{
    Q_OBJECT
public:
    enum Property
    {
        Start = 0,
        End = 1,
        Duration = 2,
        Fade = 3,
        Release = 4,
        SkewType = 5,
        SkewDirection = 6,
    };
    static constexpr int SkewTypeKind = 5;
    static constexpr int SkewDirectionKind = 6;

    explicit TimelineElementTimeModel(LumekTimelineElEditor *editor, QObject *parent = nullptr);

    // Milliseconds for the times; invalid when the selected elements differ
    // or none is selected.
    QVariant value(int id) const;
    bool setValue(int id, const QVariant &value);
    // Rereads the selection.
    void refresh();

signals:
    void valuesChanged();

private:
    LumekTimelineElEditor *m_editor;
};
