#include "orbisk/widgets/lumek_header_label.h"

#include "lumek_style/lumek_style.h"

#include <QVBoxLayout>

namespace {

void centreAndWrap(QLabel *label)
{
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setWordWrap(true);
}

} // namespace

LumekTitleLabel::LumekTitleLabel(QWidget *parent) : QLabel(parent)
{
    centreAndWrap(this);
    setFont(LumekStyle::titleFont());
}

LumekSubtitleLabel::LumekSubtitleLabel(QWidget *parent) : QLabel(parent)
{
    centreAndWrap(this);
    setFont(LumekStyle::bodyFont());
}

LumekHeaderLabel::LumekHeaderLabel(QWidget *parent)
    : QWidget(parent), m_title(new LumekTitleLabel(this)), m_subtitle(new LumekSubtitleLabel(this))
{
    m_title->setObjectName(QStringLiteral("title"));
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title, 0);
    layout->addWidget(m_subtitle, 0);
}

void LumekHeaderLabel::setTitle(const QString &title)
{
    m_title->setText(title);
    refreshTitle();
}

void LumekHeaderLabel::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    refreshSubtitle();
}

QString LumekHeaderLabel::title() const
{
    return m_title->text();
}
QString LumekHeaderLabel::subtitle() const
{
    return m_subtitle->text();
}

void LumekHeaderLabel::setFlags(quint32 mask, bool on)
{
    m_flags = on ? (m_flags | mask) : (m_flags & ~mask);
    refreshTitle();
    refreshSubtitle();
}

void LumekHeaderLabel::refreshTitle()
{
    m_title->setVisible(!(m_title->text().isEmpty() && (m_flags & HideEmptyTitle)));
}

void LumekHeaderLabel::refreshSubtitle()
{
    m_subtitle->setVisible(!(m_subtitle->text().isEmpty() && (m_flags & HideEmptySubtitle)));
}
