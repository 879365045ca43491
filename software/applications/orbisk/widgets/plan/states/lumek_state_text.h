#pragma once

#include <QObject>
#include <QString>

// The title and tip of an interaction state, as the state tool bar shows
// them while that state is innermost.
class LumekStateText : public QObject
{
    Q_OBJECT
public:
    explicit LumekStateText(QObject *parent = nullptr) : QObject(parent) {}

    const QString &titleText() const { return m_title; }
    const QString &tipText() const { return m_tip; }
    void setTitleText(const QString &text);
    void setTipText(const QString &text);

signals:
    void titleTextChanged(const QString &text);
    void tipTextChanged(const QString &text);

private:
    QString m_title;
    QString m_tip;
};
