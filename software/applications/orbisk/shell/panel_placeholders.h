#pragma once

#include <QWidget>

// A panel whose package is still to come: the member's object name and its
// class name shown in the middle, so that the window's layout can be seen.
class PanelPlaceholder : public QWidget
{
    Q_OBJECT
public:
    PanelPlaceholder(const QString &objectName, const QString &className, QWidget *parent = nullptr);
    const QString &className() const { return m_className; }

private:
    QString m_className;
};
