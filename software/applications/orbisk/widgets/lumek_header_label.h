#pragma once

// A title line over a subtitle line, as the overlays and pages head their
// content.

#include <QWidget>

class QLabel;

class LumekHeaderLabel : public QWidget
{
    Q_OBJECT

public:
    explicit LumekHeaderLabel(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    QString title() const;
    QString subtitle() const;
    // Display flags; the lines' own look follows from them.
    void setFlags(quint32 bits, bool on);
    quint32 flags() const { return m_flags; }

private:
    QLabel *m_title;
    QLabel *m_subtitle;
    quint32 m_flags = 0;
};
