#pragma once

// What the DALI discovery wizard asks of the hardware: the controller node's
// readiness and blocking forms of the DALI line's long operations, each
// reporting to a progress handler while a nested event loop runs.

#include "hardware/controller_network/node_watcher.h"

#include <QObject>

class DaliBallastHighlightBuffer;
class DaliBallastHighlighter;
class DaliBallastModel;
class DaliController;
class LumekAppEngine;
class ProgressHandler;

class AbstractDaliDiscoveryDeviceInterface : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual NodeWatcher *nodeWatcher() = 0;
    virtual bool isAuthorised() const = 0;
    virtual bool isNodeReady() const = 0;
    virtual void search(ProgressHandler &progress) = 0;
    // Short addresses 0..63.
    virtual void readdress(int from, int to) = 0;
    virtual void resolveClash(int address, ProgressHandler &progress) = 0;
    virtual void address(ProgressHandler &progress) = 0;
    virtual void readdressAll(ProgressHandler &progress) = 0;
    virtual DaliBallastModel *ballastModel() const = 0;
    virtual DaliBallastHighlightBuffer *highlightBuffer() const = 0;
    virtual DaliBallastHighlighter *highlighter() const = 0;

signals:
    void nodeReadyChanged(bool nodeReady);
};

class DaliDiscoveryDeviceInterface : public AbstractDaliDiscoveryDeviceInterface
{
    Q_OBJECT

public:
    static constexpr int SEARCH_STEPS = 192;
    static constexpr int ADDRESSING_STEPS = 16777216;
    static constexpr int SEARCH_IDLE_MS = 5000;
    static constexpr int HIGHLIGHT_PAUSE_MS = 200;
    // No report at all: the controller did not start the operation.
    static constexpr int ADDRESSING_START_MS = 30000;

    explicit DaliDiscoveryDeviceInterface(LumekAppEngine *engine);
    ~DaliDiscoveryDeviceInterface() override;

    NodeWatcher *nodeWatcher() override { return &m_watcher; }
    bool isAuthorised() const override;
    bool isNodeReady() const override { return m_nodeReady; }
    void search(ProgressHandler &progress) override;
    void readdress(int from, int to) override;
    void resolveClash(int address, ProgressHandler &progress) override;
    void address(ProgressHandler &progress) override;
    void readdressAll(ProgressHandler &progress) override;
    DaliBallastModel *ballastModel() const override;
    DaliBallastHighlightBuffer *highlightBuffer() const override { return m_highlightBuffer; }
    DaliBallastHighlighter *highlighter() const override { return m_highlighter; }

private:
    void updateNodeReady();
    void pauseHighlight();
    // Starts the operation and runs events until its final report.
    void runAddressing(ProgressHandler &progress, const std::function<void()> &start);

    NodeWatcher m_watcher;
    bool m_nodeReady = false;
    DaliController *m_controller;
    DaliBallastHighlightBuffer *m_highlightBuffer;
    DaliBallastHighlighter *m_highlighter;
};
