/*
 * Declares the download wizard, the model its pages share, and the proxy and delegate that present
 * the controllers. The wizard owns the model by value and gives each of its own pages a pointer to
 * it. Data travels one way: early pages write the key and save path, download() turns them into a
 * result, and the last pages read that result. The pages don't know each other; the wizard
 * connects them through signals and nextPage().
 */
#pragma once

// Copies the project a controller on the local network runs into a project
// file, and opens it if asked. The file is written whole or not at all: a
// failed or cancelled download leaves an existing file as it was.

#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_progress_page.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_objects/value_records.h"

#include <QObject>
#include <QSortFilterProxyModel>

#include <optional>

class LumekAppEngine;
class LumekHeaderLabel;
class LumekTitleLabel;
class NodeController;
class NodeLoginPage;
class ProgressHandler;
class QAbstractItemModel;
class QCheckBox;
class QListView;

// Holds the state of one download. The key and savePath must be filled in before download() is
// called, and result() is meaningful once it has returned.
class DownloadProjectHelperModel : public QObject
{
    Q_OBJECT

public:
    // The wizard's own outcome codes, separate from the numbers a controller answers with;
    // resultOf() translates between them. NotStarted, Cancelled and WriteFailed arise locally and
    // never come from an answer.
    enum Result
    {
        Success = 0,
        NotStarted = 1,
        Cancelled = 2,
        TimedOut = 3,
        WriteFailed = 4,
        ConnectionError = 5,
        ControllerError = 6,
        OtherError = 7
    };
    static constexpr quint8 ProjectFileType = 255;
    // Serves twice: as the interval at which a waiting download looks for a result or a cancel,
    // and as the longest time a progress update spends on pending events.
    static constexpr int EventSliceMs = 10;

    explicit DownloadProjectHelperModel(NodeController *controller, QObject *parent = nullptr);

    void download(ProgressHandler &progress);
    // False before the first download and while one is running, as the result is empty then.
    bool succeeded() const { return m_result && *m_result == Success; }
    void openDownloadedProject();

    NodeController *controller() const { return m_controller; }
    // Public because the controller page writes the serial directly. The device type is set by the
    // constructor.
    NodeKey key;
    // Complete path including the extension, written by the save page. An empty path makes
    // download() end with WriteFailed.
    QString savePath;
    std::optional<Result> result() const { return m_result; }

    // A controller's answer to a download: 0/1/2/3, anything else.
    static Result resultOf(int answer);

private:
    void onProgress(const NodeKey &key, int progress, int total, ProgressHandler *handler);

    NodeController *m_controller;
    // Empty means no outcome yet, which is different from any failure.
    std::optional<Result> m_result;
};

// Controllers only; a row without a project cannot be chosen.
class DownloadProjectControllerProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};

// Draws each controller as a card with a chevron and a subtitle telling what stands in the way of
// a download or which project is loaded.
class DownloadProjectControllerItemDelegate : public LumekItemDelegate
{
    Q_OBJECT

public:
    explicit DownloadProjectControllerItemDelegate(QObject *parent = nullptr);
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
    // Static and dependent only on the index, so the text can be obtained without a delegate or a
    // view.
    static QString description(const QModelIndex &index);
};

class DownloadProjectControllerPage : public HelperPage
{
    Q_OBJECT

public:
    DownloadProjectControllerPage(DownloadProjectHelperModel *model, QAbstractItemModel *devices, QWidget *wizard);
    void retranslateUi() override;

    QListView *view() const { return m_view; }
    LumekTitleLabel *title() const { return m_title; }

signals:
    // Emitted once the clicked controller's serial is in the model, never for a disabled row.
    void activated();

private:
    void updateTitle();

    DownloadProjectHelperModel *m_model;
    LumekTitleLabel *m_title;
    DownloadProjectControllerProxyModel *m_proxy;
    QListView *m_view;
};

class DownloadProjectSavePathPage : public HelperFileBrowserPage
{
    Q_OBJECT

public:
    // Setting under which the path of the last accepted save location is remembered between runs.
    static const QString SettingsKey;

    DownloadProjectSavePathPage(DownloadProjectHelperModel *model, QWidget *wizard);
    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;
    void retranslateUi() override;
    bool confirmOverwrite(const QString &path);

    // The path with the project extension after it unless it ends in it.
    static QString withProjectExtension(const QString &path);

private:
    DownloadProjectHelperModel *m_model;
};

// Explains the model's last result; its Next button is relabelled to retry the download.
class DownloadProjectFailedPage : public HelperHeaderedPage
{
    Q_OBJECT

public:
    DownloadProjectFailedPage(DownloadProjectHelperModel *model, QWidget *wizard);
    void entered() override;
    void retranslateUi() override;
    QString errorText() const;

private:
    DownloadProjectHelperModel *m_model;
};

// Names the saved file and offers to open it, with the box ticked at the start.
class DownloadProjectSucceededPage : public HelperHeaderedPage
{
    Q_OBJECT

public:
    DownloadProjectSucceededPage(DownloadProjectHelperModel *model, QWidget *wizard);
    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;
    void retranslateUi() override;
    QCheckBox *openBox() const { return m_open; }

private:
    DownloadProjectHelperModel *m_model;
    QCheckBox *m_open;
};

class DownloadProjectHelper : public HelperWidget
{
    Q_OBJECT

public:
    explicit DownloadProjectHelper(LumekAppEngine *engine, QWidget *parent = nullptr);
    DownloadProjectHelper(NodeController *controller, QAbstractItemModel *devices, QWidget *parent = nullptr);

    // Called for the Next button and also by the wizard's own signal connections, with the page
    // being left as argument.
    void nextPage(HelperPageId current) override;
    void retranslateUi() override;

    DownloadProjectHelperModel *model() { return &m_model; }
    DownloadProjectControllerPage *controllerPage() const { return m_controllers; }
    NodeLoginPage *loginPage() const { return m_login; }
    DownloadProjectSavePathPage *savePathPage() const { return m_savePath; }
    HelperProgressPage *progressPage() const { return m_progress; }
    DownloadProjectFailedPage *failedPage() const { return m_failed; }
    DownloadProjectSucceededPage *succeededPage() const { return m_succeeded; }

private:
    // Declared ahead of the pages because members are constructed in this order and the page
    // constructors receive its address.
    DownloadProjectHelperModel m_model;
    DownloadProjectControllerPage *m_controllers;
    NodeLoginPage *m_login;
    DownloadProjectSavePathPage *m_savePath;
    HelperProgressPage *m_progress;
    DownloadProjectFailedPage *m_failed;
    DownloadProjectSucceededPage *m_succeeded;
};
