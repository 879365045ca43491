/*
 * Shows the fade time held by a property model and sends the user's edits back to it. Model
 * changes arrive in onValueChanged, which fills the time field; a finished edit travels the other
 * way through the lambda connected in the constructor. Both directions deal with the FadeTime
 * property alone.
 */
#include "orbisk/widgets/scene/scene_transition_property_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/property_models/scene_transition_property_model.h"

#include "tarnix_core/util/chrono_meta_type.h"
#include "tarnix_widgets/input/natural_time_edit_widget.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>

#include <chrono>

// A null engine gives a null model here instead of being dereferenced.
SceneTransitionPropertyWidget::SceneTransitionPropertyWidget(LumekAppEngine *engine, QWidget *parent)
    : SceneTransitionPropertyWidget(
          engine ? static_cast<AbstractPropertyModel *>(engine->sceneTransitionPropertyModel()) : nullptr, parent)
{
}

SceneTransitionPropertyWidget::SceneTransitionPropertyWidget(AbstractPropertyModel *model, QWidget *parent)
    : TranslatableWidget(parent), m_grid(new QGridLayout(this)), m_label(new QLabel(this)),
      m_fade(new NaturalTimeEditWidget(this))
{
    setObjectName(QStringLiteral("SceneTransitionPropertyWidget"));
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_grid->addWidget(m_label, 0, 0);
    m_grid->addWidget(m_fade, 0, 1);
    // The empty row below takes the spare height, which keeps the fade row at the top.
    m_grid->setRowStretch(1, 1);
    retranslateUi();

    // The field's count is taken as milliseconds, so a time() of 1500 is sent as
    // std::chrono::milliseconds(1500).
    connect(m_fade, &QLineEdit::editingFinished, this, [this] {
        // Text that is no time leaves the scene's fade as it is.
        if (m_fade->time() == NaturalTimeEditWidget::NoTime)
            refreshValue(SceneTransitionPropertyModel::FadeTime);
        else
            sendModelValue(SceneTransitionPropertyModel::FadeTime,
                           QVariant::fromValue(std::chrono::milliseconds(m_fade->time())));
    });
    // The model comes last, when the field that onValueChanged writes to exists and is connected.
    setModel(model);
}

SceneTransitionPropertyWidget::~SceneTransitionPropertyWidget()
{
    // An edit losing the focus while the page goes must not reach it.
    for (QWidget *child : findChildren<QWidget *>())
        child->disconnect(this);
}

void SceneTransitionPropertyWidget::onValueChanged(int32_t propertyId, const QVariant &value)
{
    // Other properties of the same model have no field here.
    if (propertyId != SceneTransitionPropertyModel::FadeTime)
        return;
    updateTimeEdit(m_fade, value);
}

void SceneTransitionPropertyWidget::retranslateUi()
{
    m_label->setText(QCoreApplication::translate("SceneTransitionPropertyWidget", "Fade"));
}
