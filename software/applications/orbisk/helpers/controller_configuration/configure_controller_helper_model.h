#pragma once

// What the controller configuration wizard and its pages share: the one
// controller they follow and the edit copies they change before sending.

#include "orbisk/appengine/node_user_editor.h"

#include "hardware/controller_network/node_watcher.h"

#include <QObject>

class ConfigureControllerHelperModel : public QObject
{
    Q_OBJECT

public:
    explicit ConfigureControllerHelperModel(NodeController *controller);

    void setKey(const NodeKey &key) { m_editor.setKey(key); }
    NodeController *controller() const { return m_controller; }
    NodeEditor *editor() { return &m_editor; }
    const NodeEditor *editor() const { return &m_editor; }
    NodeUserEditor *userEditor() { return &m_userEditor; }

private:
    NodeController *m_controller;
    NodeEditor m_editor;
    NodeUserEditor m_userEditor;
};
