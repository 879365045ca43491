#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

// One weekday of a type-of-day tag: ticked when the tag holds it, else who
// holds it instead.
class DayCheckBoxWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DayCheckBoxWidget(QWidget *parent = nullptr);

    void clearLabels();

    // 0 Sunday to 6 Saturday; 7 until set.
    quint8 day = 7;

    QCheckBox *checkBox() const { return m_check; }
    QLabel *ownerLabel() const { return m_owner; }
    QLabel *notSetLabel() const { return m_notSet; }

signals:
    void dayToggled(quint8 day, bool checked);

private:
    QCheckBox *m_check;
    QLabel *m_owner;
    QLabel *m_notSet;
};
