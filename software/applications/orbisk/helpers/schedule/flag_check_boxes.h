#pragma once

// One check box per flag bit of a 64-bit mask.

#include <QWidget>

#include <map>

class QCheckBox;

class FlagCheckBoxes : public QWidget
{
    Q_OBJECT
public:
    FlagCheckBoxes(const std::map<quint64, QString> &flags, Qt::Orientation orientation, QWidget *parent = nullptr);

    quint64 flags() const { return m_flags; }
    // Emits nothing.
    void setFlags(quint64 value);
    // The owner renames the boxes through this map.
    const std::map<quint64, QCheckBox *> &checkBoxes() const { return m_boxes; }

signals:
    void flagsChanged(quint64 newFlags);

private:
    quint64 m_flags = 0;
    std::map<quint64, QCheckBox *> m_boxes;
};
