/*
 * Edits a Scheduling::AstroTime through a combo box for the event and a spin box for the offset.
 * The combo keeps the kind number as item data, so value() and setValue() never depend on the
 * translated text. The spin box counts minutes while AstroTime holds seconds, and the conversion
 * is done in those two methods.
 */
#include "orbisk/helpers/schedule/astro_time_edit.h"

#include "scheduling/views/event_summary_model.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

AstroTimeEdit::AstroTimeEdit(QWidget *parent)
    : TranslatableWidget(parent), m_event(new QComboBox(this)), m_offsetLabel(new QLabel(this)),
      m_offset(new QSpinBox(this))
{
    for (int kind = 0; kind <= 5; ++kind)
        m_event->addItem(QString(), kind);
    static const int astroType = qRegisterMetaType<Scheduling::AstroTime>("Scheduling::AstroTime");
    Q_UNUSED(astroType);
    m_offset->setRange(-240, 240);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_event);
    layout->addWidget(m_offsetLabel);
    layout->addWidget(m_offset);
    setFocusProxy(m_event);

    connect(m_event, &QComboBox::currentTextChanged, this, [this] { emit editingFinished(value()); });
    connect(m_offset, &QSpinBox::editingFinished, this, [this] { emit editingFinished(value()); });
    connect(m_event, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { emit timeChanged(value()); });
    connect(m_offset, qOverload<int>(&QSpinBox::valueChanged), this, [this] { emit timeChanged(value()); });
    retranslateUi();
}

Scheduling::AstroTime AstroTimeEdit::value() const
{
    const QVariant kind = m_event->currentData();
    // Without a current item the kind is None. An offset of -30 minutes is returned as -1800
    // seconds.
    return {kind.isValid() ? Scheduling::AstroType(kind.toInt()) : Scheduling::AstroType::None,
            qint64(m_offset->value()) * 60};
}

void AstroTimeEdit::setValue(const Scheduling::AstroTime &value)
{
    const QSignalBlocker eventBlock(m_event);
    const QSignalBlocker offsetBlock(m_offset);
    // A kind that is not in the list gives index -1, which clears the choice, so value() then
    // reports None.
    m_event->setCurrentIndex(m_event->findData(int(value.kind)));
    // Division drops odd seconds towards zero: 5430 becomes 90 minutes. The spin box clamps the
    // result to its range of four hours either way.
    m_offset->setValue(int(value.offset / 60));
}

void AstroTimeEdit::retranslateUi()
{
    for (int i = 0; i < m_event->count(); ++i)
        m_event->setItemText(i, Scheduling::astroTypeName(Scheduling::AstroType(m_event->itemData(i).toInt())));
    m_offsetLabel->setText(tr("Offset"));
    m_offset->setSuffix(tr(" min"));
}
