/*
 * The constructor saves and overwrites a variable, the destructor undoes that, and both call
 * tzset() so that a changed TZ takes effect at once.
 */
#pragma once

// Sets an environment variable for one test and puts the old state back.

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
        tzset();
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
        tzset();
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept: the name must outlive this object.
    const char* m_name;
    QByteArray m_old;
    // Tells a variable that was set but empty from an unset one.
    bool m_had;
};
