#pragma once

// A title line over a subtitle line, as the overlays and pages head their
// content; either line can hide itself while it is empty.

#include <QLabel>
#include <QWidget>

// Centred, word-wrapped, in the application's title font.
class LumekTitleLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LumekTitleLabel(QWidget *parent = nullptr);
};

// Centred, word-wrapped, in the application's body font.
class LumekSubtitleLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LumekSubtitleLabel(QWidget *parent = nullptr);
};

class LumekHeaderLabel : public QWidget
{
    Q_OBJECT

public:
    enum Flag : quint32
    {
        HideEmptyTitle = 1,
        HideEmptySubtitle = 2
    };

    explicit LumekHeaderLabel(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    QString title() const;
    QString subtitle() const;
    // Sets or clears the flags of the mask, leaving the others.
    void setFlags(quint32 mask, bool on);
    quint32 flags() const { return m_flags; }

    LumekTitleLabel *titleLabel() const { return m_title; }
    LumekSubtitleLabel *subtitleLabel() const { return m_subtitle; }

private:
    void refreshTitle();
    void refreshSubtitle();

    LumekTitleLabel *m_title;
    LumekSubtitleLabel *m_subtitle;
    quint32 m_flags = 0;
};
