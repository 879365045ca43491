#include "lumek_style/lumek_style.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleFactory>
#include <QTextStream>

LumekStyle::LumekStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))),
    m_palette(std::make_unique<VastelPalette>())
{
    m_palette->load(QString::fromLatin1(PALETTE_FILE));
}

LumekStyle::~LumekStyle() = default;

QPalette LumekStyle::standardPalette() const
{
    return m_palette->palette();
}

VastelPalette::VastelPalette() = default;

bool VastelPalette::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    read(file);
    return true;
}

int VastelPalette::roleNamed(const QString& name)
{
    static const char* const extra[] = {"Positive", "PositiveText", "Negative", "NegativeText", "Back", "BackText"};
    for (int i = 0; i < int(sizeof extra / sizeof extra[0]); ++i)
        if (name == QLatin1String(extra[i]))
            return LumekStyle::Positive + i;
    const QMetaObject& meta = QPalette::staticMetaObject;
    const QMetaEnum roles = meta.enumerator(meta.indexOfEnumerator("ColorRole"));
    bool ok = false;
    const int value = roles.keyToValue(name.toLatin1().constData(), &ok);
    return ok && value >= 0 && value < QPalette::NColorRoles ? value : -1;
}

void VastelPalette::setRole(int role, const QColor& all, const QColor* disabled)
{
    for (QColor& colour : m_colours[size_t(role)])
        colour = all;
    if (disabled)
        m_colours[size_t(role)][QPalette::Disabled] = *disabled;
}

void VastelPalette::read(QIODevice& device)
{
    static const QRegularExpression separator(QStringLiteral(",\\s+"));
    QTextStream in(&device);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().trimmed().split(separator, Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        if (parts[0].startsWith(QLatin1Char('#'))) {
            const QColor colour(parts[0]);
            if (colour.isValid())
                m_named.insert(parts[1], colour);
            continue;
        }
        const int role = roleNamed(parts[0]);
        const auto all = m_named.constFind(parts[1]);
        if (role < 0 || all == m_named.constEnd())
            continue;
        if (parts.size() > 2) {
            const auto disabled = m_named.constFind(parts[2]);
            setRole(role, *all, disabled == m_named.constEnd() ? nullptr : &*disabled);
        } else {
            setRole(role, *all, nullptr);
        }
    }
}

QColor VastelPalette::colour(int role, QPalette::ColorGroup group) const
{
    if (role < 0 || role >= LumekStyle::ColourRoleCount || group < 0 || group >= QPalette::NColorGroups)
        return QColor();
    return m_colours[size_t(role)][group];
}

QPalette VastelPalette::palette() const
{
    QPalette result;
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        for (int group = 0; group < QPalette::NColorGroups; ++group) {
            const QColor& colour = m_colours[size_t(role)][size_t(group)];
            if (colour.isValid())
                result.setColor(QPalette::ColorGroup(group), QPalette::ColorRole(role), colour);
        }
    }
    return result;
}
