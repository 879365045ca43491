/*
 * Shows a clip's name in an editable field and five read-only metadata rows that can be folded
 * away. Model values arrive in onValueChanged, which formats them for the field or the matching
 * row. In the other direction only the name is sent, and only when editing ends with a text that
 * differs from the one last shown.
 */
#include "orbisk/widgets/media_clip_properties_widget.h"

#include "orbisk/property_models/media_clip_property_model.h"
#include "orbisk/widgets/lumek_progressive_disclosure_button.h"

#include "lumek_style/lumek_style.h"

#include "tarnix_core/util/duration_text.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <limits>

MediaClipPropertiesWidget::MediaClipPropertiesWidget(MediaClipPropertyModel *model, QWidget *parent)
    : PropertiesView(parent), m_mediaCaption(new QLabel(this)), m_metaCaption(new QLabel(this)),
      m_nameLabel(new QLabel(this)), m_name(new QLineEdit(this)), m_metaData(new QWidget(this)),
      m_disclosure(new LumekProgressiveDisclosureButton(this))
{
    setObjectName(QStringLiteral("MediaClipPropertiesWidget"));
    m_mediaCaption->setFont(LumekStyle::bodyFont());
    m_metaCaption->setFont(LumekStyle::bodyFont());
    m_nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *nameGrid = new QGridLayout;
    nameGrid->setContentsMargins(0, 0, 0, 0);
    nameGrid->setColumnStretch(1, 1);
    nameGrid->addWidget(m_mediaCaption, 0, 0, 1, 2);
    nameGrid->addWidget(m_nameLabel, 1, 0);
    nameGrid->addWidget(m_name, 1, 1);

    auto *metaGrid = new QGridLayout;
    metaGrid->setContentsMargins(0, 0, 0, 0);
    metaGrid->setColumnStretch(1, 1);
    metaGrid->addWidget(m_metaCaption, 0, 0, 1, 2);
    // Row order is a contract: onValueChanged and retranslateUi address these labels by the same
    // fixed numbers, 0 for the format up to 4 for the bit rate. The labels are children of
    // m_metaData, so they fold away with it.
    for (int row = 0; row < 5; ++row) {
        m_captions[row] = new QLabel(m_metaData);
        m_captions[row]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_values[row] = new QLabel(m_metaData);
        metaGrid->addWidget(m_captions[row], row + 1, 0);
        metaGrid->addWidget(m_values[row], row + 1, 1);
    }
    auto *metaLayout = new QVBoxLayout(m_metaData);
    metaLayout->setContentsMargins(0, 0, 0, 0);
    metaLayout->addLayout(metaGrid);
    m_disclosure->addTarget(m_metaData);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(nameGrid);
    layout->addWidget(m_disclosure);
    layout->addWidget(m_metaData);
    layout->addStretch(1);
    setTabOrder(m_name, m_disclosure);
    retranslateUi();

    // A field left as shown sends nothing: with several names it stands
    // empty, and a click through it must not clear them all.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        // Compared with the text last put there by the model. After a generated name that is the
        // empty string, so leaving the field untouched does not overwrite the name.
        if (m_name->text() != m_shownName)
            sendModelValue(MediaClipPropertyModel::Name, QVariant(m_name->text()));
    });

    // The model is attached after the field and labels exist, since onValueChanged writes to them
    // without a check.
    setModel(model);
    if (model)
        if (QAction *remove = model->action(MediaClipPropertyModel::DeleteAction))
            addTrailingAction(remove);
    // The page starts with the metadata shown.
    m_disclosure->click();
}

MediaClipPropertiesWidget::~MediaClipPropertiesWidget() = default;

QString MediaClipPropertiesWidget::frameRateText(double rate)
{
    // Two decimals are always written: 25 gives "25.00 fps" and 29.97003 gives "29.97 fps".
    return QString::number(rate, 'f', 2) + QStringLiteral(" fps");
}

QString MediaClipPropertiesWidget::bitrateText(double kbps)
{
    // The input is in thousands of bits per second: 8500 gives "8.50 Mbps".
    return QString::number(kbps / 1000.0, 'f', 2) + QStringLiteral(" Mbps");
}

void MediaClipPropertiesWidget::onValueChanged(int32_t propertyId, const QVariant &value)
{
    switch (propertyId) {
    case MediaClipPropertyModel::Name: {
        // Filling the field from the model must not look like an edit to listeners. The earlier
        // blocking state is put back afterwards, not simply switched off.
        const bool blocked = m_name->blockSignals(true);
        const bool generated = model() && (model()->flags(MediaClipPropertyModel::Name) &
                                           AbstractPropertyModel::Flags(AbstractPropertyModel::Flag(MediaClipPropertyModel::DefaultValue)));
        // A generated name appears only as placeholder text, so the field stays empty and typing
        // starts a name from scratch.
        if (generated) {
            m_name->clear();
            m_name->setPlaceholderText(value.toString());
        } else {
            m_name->setPlaceholderText(QString());
            m_name->setText(value.toString());
        }
        // Read back from the field and not from the value, so that a generated name is remembered
        // as empty.
        m_shownName = m_name->text();
        m_name->blockSignals(blocked);
        break;
    }
    case MediaClipPropertyModel::Format:
    case MediaClipPropertyModel::Resolution:
        // The index holds only while Format is 1 and Resolution is 2 in the model, which gives
        // rows 0 and 1. Renumbering those ids would put the texts in the wrong rows.
        m_values[propertyId - 1]->setText(value.toString());
        break;
    case MediaClipPropertyModel::Duration: {
        // A missing duration leaves the row blank instead of showing a zero length.
        if (!value.isValid()) {
            m_values[2]->clear();
            break;
        }
        const qint64 ms = MediaClipPropertyModel::toMilliseconds(value).count();
        // The text helper counts in 32 bits.
        const qint64 bounded = std::min<qint64>(std::max<qint64>(ms, 0), std::numeric_limits<int32_t>::max());
        m_values[2]->setText(Tarnix::durationText(int32_t(bounded), 2, false, true));
        break;
    }
    case MediaClipPropertyModel::FrameRate:
        // An invalid value would convert to 0, so it is shown as blank text instead.
        m_values[3]->setText(value.isValid() ? frameRateText(value.toDouble()) : QString());
        break;
    case MediaClipPropertyModel::Bitrate:
        m_values[4]->setText(value.isValid() ? bitrateText(value.toDouble()) : QString());
        break;
    default:
        break;
    }
}

void MediaClipPropertiesWidget::retranslateUi()
{
    // This local tr hides the one from QObject and fixes the translation context by name.
    auto tr = [](const char *text) { return QCoreApplication::translate("MediaClipPropertiesWidget", text); };
    m_nameLabel->setText(tr("Name"));
    m_captions[0]->setText(tr("Format"));
    m_captions[1]->setText(tr("Resolution"));
    m_captions[2]->setText(tr("Duration"));
    m_captions[3]->setText(tr("Frame rate"));
    m_captions[4]->setText(tr("Bit rate"));
    m_mediaCaption->setText(tr("Media"));
    m_metaCaption->setText(tr("Meta data"));
    m_disclosure->setText(tr("Meta data"));
}
