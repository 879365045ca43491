#pragma once

#include <QWidget>

class IdChangeSet;
class LumekApp;
class LumekAppEngine;

// The main window, until its panels come: a plain window titled "Orbisk".
class LumekGui : public QWidget
{
    Q_OBJECT
public:
    LumekGui(LumekApp *app, LumekAppEngine *engine);

    void buildLayout();
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    // The walkthrough overlay's part of the application's event filter.
    bool filterWalkthroughEvent(QObject *receiver, QEvent *event);

private:
    LumekApp *m_app;
    LumekAppEngine *m_engine;
};
