#pragma once

#include <QLocale>

// Sets the default locale, which decides the first day of the week, for one
// test and puts the previous one back.
class LocaleGuard
{
public:
    explicit LocaleGuard(const QLocale &locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// Weeks start on Sunday.
inline const QLocale english(QLocale::English, QLocale::UnitedStates);
