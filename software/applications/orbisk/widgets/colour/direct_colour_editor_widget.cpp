#include "orbisk/widgets/colour/direct_colour_editor_widget.h"

#include "orbisk/widgets/presets/intensity_edit_widget.h"

#include "lx_engine/editor/colour_editors.h"
#include "lx_engine/playback/hue_components.h"

#include "tarnix_widgets/colour_slider.h"
#include "tarnix_widgets/semi_scroll_area.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

DirectParameterWidget::DirectParameterWidget(QWidget *parent)
    : QWidget(parent), m_label(new QLabel(this)), m_spinBox(new LevelSpinBox(this)),
      m_slider(new ColourSlider(ColourSlider::Intensity, Qt::Horizontal, this))
{
    m_slider->setObjectName(QStringLiteral("hueTableParameterSlider"));
    m_slider->setMinimumWidth(255);
    m_spinBox->setRange(0, 255);
    m_spinBox->setObjectName(QStringLiteral("hueTableParameterSpinBox"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_label, 0, 0, 1, 2);
    grid->addWidget(m_slider, 1, 0);
    grid->addWidget(m_spinBox, 1, 1);
    connect(m_spinBox, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        m_level = quint8(v);
        {
            const QSignalBlocker blocker(m_slider);
            m_slider->setLevel(LevelMapping::levelOfByte(v));
        }
        emit levelChanged();
    });
    connect(m_slider, qOverload<float>(&ColourSlider::levelChanged), this, [this](float x) {
        m_level = quint8(LevelMapping::byteOfLevel(x));
        {
            const QSignalBlocker blocker(m_spinBox);
            m_spinBox->setValue(m_level);
        }
        emit levelChanged();
    });
}

void DirectParameterWidget::setName(const QString &name)
{
    m_name = name;
    m_label->setText(name);
    const HueComponents::Values *values = HueComponents::find(name);
    m_slider->setColour(values ? HueComponents::displayColour(*values) : QColor(Qt::white));
}

void DirectParameterWidget::setLevel(quint8 level)
{
    m_level = level;
    const QSignalBlocker spinBlocker(m_spinBox);
    const QSignalBlocker sliderBlocker(m_slider);
    m_spinBox->showLevel(level);
    m_slider->setLevel(LevelMapping::levelOfByte(level));
}

void DirectParameterWidget::clear()
{
    m_level = 0;
    const QSignalBlocker spinBlocker(m_spinBox);
    const QSignalBlocker sliderBlocker(m_slider);
    m_spinBox->showNoLevel();
    m_slider->setLevel(0.0f);
    m_slider->clearLevel();
}

DirectColourEditorWidget::DirectColourEditorWidget(DirectColourEditor *editor, QWidget *parent)
    : EditorCardWidget(parent), m_editor(editor), m_inner(new QWidget), m_innerLayout(new QVBoxLayout(m_inner)),
      m_scrollArea(new Tarnix::SemiScrollArea(Qt::Vertical, this))
{
    m_innerLayout->setContentsMargins(0, 0, 0, 0);
    m_innerLayout->addStretch(1);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    QPalette palette = m_scrollArea->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Window, Qt::transparent);
    m_scrollArea->setPalette(palette);
    m_scrollArea->setWidget(m_inner);
    m_scrollArea->setFillViewport(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_scrollArea);
    connect(editor, &DirectColourEditor::editableFunctionsChanged, this, &DirectColourEditorWidget::rebuild);
    connect(editor, &DirectColourEditor::valuesChanged, this, &DirectColourEditorWidget::refresh);
}

DirectColourEditorWidget::~DirectColourEditorWidget() = default;

void DirectColourEditorWidget::rebuild()
{
    m_parameters.clear();
    for (const DirectColourEditor::Entry &entry : m_editor->editableFunctions()) {
        // A repeated name keeps its first row; a second widget would sit
        // outside the map and every layout, unmanaged, for good.
        if (m_parameters.count(entry.name))
            continue;
        auto widget = std::make_unique<DirectParameterWidget>(m_inner);
        DirectParameterWidget *raw = widget.get();
        m_parameters.emplace(entry.name, std::move(widget));
        raw->setName(entry.name);
        connect(raw, &DirectParameterWidget::levelChanged, this,
                [this, raw] { m_editor->setValue(raw->name(), raw->level()); });
        m_innerLayout->insertWidget(int(m_parameters.size()) - 1, raw);
    }
    m_scrollArea->updateGeometry();
}

void DirectColourEditorWidget::refresh()
{
    const ValueLookup &levels = m_editor->values();
    for (const auto &entry : m_parameters) {
        const auto it = levels.constFind(entry.first);
        if (it != levels.constEnd())
            entry.second->setLevel(it.value());
        else
            entry.second->clear();
    }
}
