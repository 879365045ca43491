#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class LumekAppEngine;
class QAction;

// Maps help topics to the pages of the help installed beside the program and
// opens the help window there.
class HelpCenter : public QObject
{
    Q_OBJECT
public:
    explicit HelpCenter(LumekAppEngine *engine = nullptr, QObject *parent = nullptr);
    ~HelpCenter() override;

    QAction *action() const { return m_action; }
    void pushTopic(const QString &topic);
    void popTopic();
    const std::vector<QString> &topics() const { return m_topics; }
    void showTopic(const QString &topic);
    bool busy() const { return m_busy; }

    static QUrl topicUrl(const QString &topic);
    static QUrl pageUrl(const QString &page);
    static QUrl defaultPageUrl();

    // How the help window is shown: modally, returning when it closes. An
    // empty page leaves it at its home page. No runner: the help centre
    // wizard, launched by name.
    using WindowRunner = std::function<void(const QUrl &page, const QUrl &home)>;
    static void setWindowRunner(WindowRunner runner);

private:
    void onActionTriggered();

    LumekAppEngine *m_engine;
    QAction *m_action = nullptr;
    bool m_busy = false;
    std::vector<QString> m_topics;
};
