#pragma once

// The browser's cards: the accent strip in the colour of the object's space,
// a Positive border while the object is under the mouse on the plan, and on
// scene cards the scene's play state and, in simulation, a play button.

#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/models/card_action_event_handler.h"

#include <QIcon>

class LumekAppEngine;

class BrowserItemDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT
public:
    explicit BrowserItemDelegate(QObject *parent = nullptr);

    // -1 unsets a role.
    void setColourRole(int role) { m_colourRole = role; }
    void setHighlightRole(int role) { m_highlightRole = role; }
    int colourRole() const { return m_colourRole; }
    int highlightRole() const { return m_highlightRole; }

    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;

private:
    int m_colourRole = -1;
    int m_highlightRole = -1;
};

class SceneBrowserItemDelegate : public BrowserItemDelegate, public CardActionEventHandler<const QModelIndex &>
{
    Q_OBJECT
public:
    static constexpr int PlayButton = 0;
    static constexpr int SceneStateRole = 262;
    // The scene's own fade.
    static constexpr qint32 DefaultFade = 0x7FFFFFFF;

    explicit SceneBrowserItemDelegate(LumekAppEngine *engine, QObject *parent = nullptr);

    bool simulationActive() const { return m_simulationActive; }
    void setPlayIcon(const QIcon &icon) { m_playIcon = icon; }

    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool actionPressed(int id, const QModelIndex &index) override;
    // Starts the row's scene now with its own fade.
    static void startScene(const QModelIndex &index);

private:
    LumekAppEngine *m_engine;
    bool m_simulationActive = false;
    QIcon m_playIcon;
};
