#include "orbisk/widgets/information_popup_button.h"

#include "orbisk/models/action_helpers.h"

#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/popover_widget.h"

#include <QEvent>
#include <QLabel>
#include <QStyle>

InformationPopupButton::InformationPopupButton(QWidget *parent)
    : ProxyWidget<QToolButton>(parent), m_label(std::make_unique<QLabel>())
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setCheckable(true);
    setWidget(button);
    reloadIcon();
    m_label->setWordWrap(true);
    QStyle *style = this->style();
    m_label->setContentsMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin),
                                style->pixelMetric(QStyle::PM_LayoutTopMargin),
                                style->pixelMetric(QStyle::PM_LayoutRightMargin),
                                style->pixelMetric(QStyle::PM_LayoutBottomMargin));
    m_label->installEventFilter(this);
    connect(button, &QToolButton::clicked, this, &InformationPopupButton::showText);
    setEnabled(false);
}

InformationPopupButton::~InformationPopupButton()
{
    m_label->removeEventFilter(this);
    // A popover still showing the text must not delete it a second time.
    m_label->setParent(nullptr);
}

void InformationPopupButton::setText(const QString &text)
{
    m_label->setText(text);
    setEnabled(!text.isEmpty());
}

QString InformationPopupButton::text() const { return m_label->text(); }

void InformationPopupButton::reloadIcon()
{
    const int side = qRound(dpiScaled(16));
    widget()->setIcon(themeIcon(QStringLiteral("information")));
    widget()->setIconSize(QSize(side, side));
}

void InformationPopupButton::showText()
{
    if (m_label->text().isEmpty())
        return;
    PopoverWidget::showPopover(m_label.get(), this, rect(), Qt::Edge(PopoverPlacement));
    widget()->setChecked(m_label->parentWidget() != nullptr);
}

bool InformationPopupButton::event(QEvent *event)
{
    if (event->type() == QEvent::StyleChange) {
        reloadIcon();
        return true;
    }
    return ProxyWidget<QToolButton>::event(event);
}

bool InformationPopupButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label.get() && event->type() == QEvent::ParentChange)
        widget()->setChecked(m_label->parentWidget() != nullptr);
    return ProxyWidget<QToolButton>::eventFilter(watched, event);
}
