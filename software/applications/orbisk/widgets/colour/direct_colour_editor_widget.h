#pragma once

#include "orbisk/widgets/colour/colour_editor_cards.h"

#include <QString>
#include <QWidget>

#include <map>
#include <memory>

class ColourSlider;
class DirectColourEditor;
class QLabel;
class QVBoxLayout;

namespace Tarnix {
class SemiScrollArea;
}

// One hue-table parameter: its name over a slider in the parameter's hue
// and a spin box.
class DirectParameterWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DirectParameterWidget(QWidget *parent = nullptr);

    QString name() const { return m_name; }
    quint8 level() const { return m_level; }
    QSpinBox *spinBox() const { return m_spinBox; }
    ColourSlider *slider() const { return m_slider; }
    QLabel *label() const { return m_label; }

    void setName(const QString &name);
    // Both show without signalling.
    void setLevel(quint8 level);
    void clear();

signals:
    void levelChanged();

private:
    QString m_name;
    quint8 m_level = 0;
    QLabel *m_label;
    LevelSpinBox *m_spinBox;
    ColourSlider *m_slider;
};

// The levels of the hue-table parameters of the fixtures edited live.
class DirectColourEditorWidget : public EditorCardWidget
{
    Q_OBJECT
public:
    // The editor must outlive the card.
    explicit DirectColourEditorWidget(DirectColourEditor *editor, QWidget *parent = nullptr);
    ~DirectColourEditorWidget() override;

    const std::map<QString, std::unique_ptr<DirectParameterWidget>> &parameters() const { return m_parameters; }
    QVBoxLayout *innerLayout() const { return m_innerLayout; }

private:
    void rebuild();
    void refresh();

    DirectColourEditor *m_editor;
    std::map<QString, std::unique_ptr<DirectParameterWidget>> m_parameters;
    QWidget *m_inner;
    QVBoxLayout *m_innerLayout;
    Tarnix::SemiScrollArea *m_scrollArea;
};
