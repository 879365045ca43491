/*
 * Shows a card with texts and a bar whose visibility follows the reported progress. setProgress
 * opens it while work is left and closes it on completion, clearing the texts so that the next
 * operation starts without them.
 */
#include "orbisk/widgets/lumek_progress_overlay_widget.h"

#include "orbisk/widgets/lumek_header_label.h"

#include <QVBoxLayout>

#include <climits>

LumekProgressOverlayWidget::LumekProgressOverlayWidget(QWidget *host)
    : LumekOverlayWidget(host), m_header(new LumekHeaderLabel(frame())), m_bar(new LumekProgressBar(frame()))
{
    setObjectName(QStringLiteral("LumekProgressOverlayWidget"));
    // Without texts the card shows the bar alone.
    m_header->setFlags(LumekHeaderLabel::HideEmptyTitle | LumekHeaderLabel::HideEmptySubtitle, true);
    auto *layout = new QVBoxLayout(frame());
    layout->addWidget(m_header);
    layout->addWidget(m_bar);
    setFrameSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // An explicit hide keeps the card from appearing together with its host.
    hide();
}

void LumekProgressOverlayWidget::setProgress(quint64 value, quint64 maximum)
{
    // The bar counts in ints; larger operations are scaled into its range.
    const double scale = maximum > quint64(INT_MAX) ? double(INT_MAX) / double(maximum) : 1.0;
    // With a maximum of 4294967294 the scale is 0.5, so a value of 2147483647 sets the bar to
    // 1073741823.
    m_bar->setMaximum(int(double(maximum) * scale));
    m_bar->setValue(int(double(value) * scale));
    // 0 of 0 counts as running with an unknown length, which QProgressBar draws as a busy bar; 5
    // of 5 counts as done.
    if (value < maximum || (value == 0 && maximum == 0)) {
        if (isHidden()) {
            show();
            setFocus(Qt::OtherFocusReason);
            raise();
            // Paints at once, without waiting for the event loop.
            repaint();
        }
    } else if (value == maximum && !isHidden()) {
        hide();
        m_header->setTitle(QString());
        m_header->setSubtitle(QString());
        m_header->repaint();
    }
}

void LumekProgressOverlayWidget::setTexts(const QString &title, const QString &text)
{
    m_header->setTitle(title);
    m_header->setSubtitle(text);
    m_header->repaint();
}
