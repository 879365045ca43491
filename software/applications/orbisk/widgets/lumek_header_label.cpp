#include "orbisk/widgets/lumek_header_label.h"

#include <QLabel>
#include <QVBoxLayout>

LumekHeaderLabel::LumekHeaderLabel(QWidget *parent)
    : QWidget(parent), m_title(new QLabel(this)), m_subtitle(new QLabel(this))
{
    m_title->setObjectName(QStringLiteral("title"));
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    m_title->setFont(bold);
    for (QLabel *line : {m_title, m_subtitle}) {
        line->setWordWrap(true);
        line->setTextFormat(Qt::PlainText);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
}

void LumekHeaderLabel::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

void LumekHeaderLabel::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString LumekHeaderLabel::title() const { return m_title->text(); }
QString LumekHeaderLabel::subtitle() const { return m_subtitle->text(); }

void LumekHeaderLabel::setFlags(quint32 bits, bool on)
{
    m_flags = on ? (m_flags | bits) : (m_flags & ~bits);
    // Bit 2 centres both lines, as a card's header reads.
    const Qt::Alignment alignment = (m_flags & 2) ? Qt::AlignHCenter : Qt::AlignLeft;
    m_title->setAlignment(alignment | Qt::AlignVCenter);
    m_subtitle->setAlignment(alignment | Qt::AlignVCenter);
}
