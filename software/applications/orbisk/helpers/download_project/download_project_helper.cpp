/*
 * Runs a wizard that fetches a project from a chosen controller and saves it to disk. The pages
 * share one DownloadProjectHelperModel: the controller page stores the serial in its key, the save
 * page stores the path, and the progress page runs download() as its task. nextPage() then reads
 * the stored result to show either the success or the failure page, and a retry goes back to the
 * progress page with the same key and path. The login page comes between choosing and saving
 * unless the watcher reports isUnavailable(). download() waits in a nested event loop, so its
 * caller sees an ordinary blocking call while signals are still delivered.
 */
#include "orbisk/helpers/download_project/download_project_helper.h"

#include "orbisk/helpers/controller/controller_device.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/models/discovered_device_models.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "hardware/controller_network/node_controller.h"
#include "hardware/controller_network/node_watcher.h"
#include "lx_engine/appengine/byte_size.h"
#include "os/durable_file.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/tarnix_app/tarnix_app.h"
#include "tarnix_core/util/product_constants.h"
#include "tarnix_core/util/progress_handler.h"

#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QListView>
#include <QSharedPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// These ids tie addPage() in the constructor to the switch in nextPage(), so a new page needs an
// entry here and, if its Next button is to do something, a case there.
enum DownloadPageId : HelperPageId
{
    DownloadControllerPage = 0,
    DownloadLoginPage = 1,
    DownloadSavePathPage = 2,
    DownloadProgressPage = 3,
    DownloadFailedPage = 4,
    DownloadSucceededPage = 5
};

// Columns of the device model, reached with sibling() from whichever column the view hands over.
// The first decides whether a row can be chosen, the second supplies its subtitle.
constexpr int ProjectUuidColumn = 4;
constexpr int ProjectNameColumn = 5;

} // namespace

// The device type is fixed for the life of the model; the serial stays empty until a controller is
// picked.
DownloadProjectHelperModel::DownloadProjectHelperModel(NodeController *controller, QObject *parent)
    : QObject(parent), key{ControllerDeviceType, QString()}, m_controller(controller)
{
}

// The answer can't be cast to Result, because the numbering differs: answer 1 means TimedOut,
// whose own value is 3. Any number outside 0 to 3, a negative one included, becomes OtherError.
DownloadProjectHelperModel::Result DownloadProjectHelperModel::resultOf(int answer)
{
    switch (answer) {
    case 0:
        return Success;
    case 1:
        return TimedOut;
    case 2:
        return ConnectionError;
    case 3:
        return ControllerError;
    default:
        return OtherError;
    }
}

// Returns only when the outcome is known, and m_result is set on every path out. The target file
// is replaced only by the commit at the end, after a Success answer.
void DownloadProjectHelperModel::download(ProgressHandler &progress)
{
    // A retry runs on the same model, so the outcome of the previous attempt has to go before the
    // waiting code tests m_result.
    m_result.reset();
    // Written beside the target and renamed over it only on success.
    const auto file = QSharedPointer<Os::DurableFile>::create(savePath);
    // Returning here is simple because no stage has been started and no signal connected yet.
    if (savePath.isEmpty() || !file->open(QIODevice::WriteOnly)) {
        m_result = WriteFailed;
        return;
    }
    progress.setText(tr("Downloading the project from %1...").arg(key.serial));
    progress.beginStage(0);
    // The handler holds a reference to progress, which belongs to the caller, so this connection
    // must not outlive the call.
    const QMetaObject::Connection progressed =
        connect(m_controller, &NodeController::nodeDownloadProgress, this,
                [this, &progress](const NodeKey &from, int done, int total) { onProgress(from, done, total, &progress); });
    const QMetaObject::Connection answered =
        connect(m_controller, &NodeController::nodeDownloadResult, this, [this](const NodeKey &from, int answer) {
            // The signal may concern another node, so type and serial must both match before the
            // answer is taken as ours. The handler only records the result; the timer below
            // notices it and ends the loop.
            if (from.deviceType == key.deviceType && from.serial == key.serial)
                m_result = resultOf(answer);
        });
    // A refused request counts as NotStarted, unless an answer already arrived during the call, in
    // which case that more exact result is kept.
    if (!m_controller || !m_controller->requestFile(key, ProjectFileType, file)) {
        if (!m_result)
            m_result = NotStarted;
    } else {
        // Sleeps between events; the slices only look at the cancel flag.
        QEventLoop loop;
        QTimer slice;
        // Both a result and a cancel are noticed at the next tick, so the wait outlasts either by
        // roughly 10 ms.
        slice.setInterval(EventSliceMs);
        connect(&slice, &QTimer::timeout, &loop, [&] {
            if (m_result || progress.isCancelled())
                loop.quit();
        });
        slice.start();
        // The answer may have come while the request was being made, and then there is nothing
        // left to wait for.
        if (!m_result && !progress.isCancelled())
            loop.exec();
        // Cancelled, or the loop ended with the application.
        if (!m_result) {
            // Reached only without a result, so a download that was answered just before the user
            // cancelled keeps its answer and can still be committed.
            m_controller->cancelDownload(key);
            // Set after cancelDownload(), so it replaces any answer that call itself might
            // deliver.
            m_result = Cancelled;
        }
    }
    progress.endStage();
    // Both handlers go before the method returns; otherwise a late signal could use the dead
    // progress reference or overwrite the settled result, and each retry would add another pair.
    disconnect(progressed);
    disconnect(answered);
    // Dereferencing is valid because each branch above leaves a value in m_result.
    if (*m_result == Success) {
        // A received project still counts as failed if it can't be put in place, so success means
        // that the file is really there.
        if (!file->commit())
            m_result = WriteFailed;
    } else {
        file->discard();
    }
}

// Runs inside the nested loop of download() for each progress signal. The total is ignored, and
// the text shows only the amount received.
void DownloadProjectHelperModel::onProgress(const NodeKey &from, int done, int, ProgressHandler *handler)
{
    if (from.deviceType != key.deviceType || from.serial != key.serial)
        return;
    handler->advance();
    // The clamp matters because of the unsigned conversion: a count of -1 would otherwise be shown
    // as about 18 quintillion bytes.
    handler->setDetailText(tr("Received %1").arg(formatByteSize(quint64(qMax(done, 0)))));
    // Lets the window repaint and the Cancel button react even when data comes in without a pause.
    // Socket notifiers are left out so that handling one block doesn't start on the next from
    // within this call.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers, EventSliceMs);
}

// Does nothing unless the last download succeeded and the file is still there. The event is
// posted, not sent, so the project is opened after the caller has returned to the event loop; the
// event queue takes ownership of the event.
void DownloadProjectHelperModel::openDownloadedProject()
{
    if (succeeded() && QFileInfo::exists(savePath))
        QCoreApplication::postEvent(QCoreApplication::instance(), new FileOpenedEvent(savePath));
}

// Rows with a null project UUID stay visible but lose ItemIsEnabled, which the click handler of
// the page tests. A missing or unreadable UUID also converts to a null one and disables the row.
Qt::ItemFlags DownloadProjectControllerProxyModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
    const QModelIndex uuid = index.sibling(index.row(), ProjectUuidColumn);
    if (uuid.data(Qt::EditRole).toUuid().isNull())
        flags &= ~Qt::ItemIsEnabled;
    return flags;
}

bool DownloadProjectControllerProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex first = sourceModel()->index(sourceRow, 0, sourceParent);
    return first.data(Qt::EditRole).value<NodeKey>().deviceType == ControllerDeviceType;
}

DownloadProjectControllerItemDelegate::DownloadProjectControllerItemDelegate(QObject *parent)
    : LumekItemDelegate(parent)
{
    cardTemplate().flags |= CardStyle::ShowChevron | CardStyle::ShowSubtitle;
}

// The checks run from the most basic obstacle to the least, and the first that applies is shown. A
// controller with both roles false is therefore reported as not on the network, without mention of
// its firmware.
QString DownloadProjectControllerItemDelegate::description(const QModelIndex &index)
{
    const QString name = index.data(Qt::DisplayRole).toString();
    if (!index.data(DiscoveredDevicesModel::ConfiguredRole).toBool())
        return tr("%1 is not on the local network").arg(name);
    if (!index.data(DiscoveredDevicesModel::FirmwareCurrentRole).toBool())
        return tr("%1 requires a firmware reload").arg(name);
    const QString project = index.sibling(index.row(), ProjectNameColumn).data(Qt::EditRole).toString();
    return project.isEmpty() ? tr("No project loaded") : project;
}

void DownloadProjectControllerItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    card.subtitle = description(index);
}

DownloadProjectControllerPage::DownloadProjectControllerPage(DownloadProjectHelperModel *model,
                                                             QAbstractItemModel *devices, QWidget *wizard)
    : HelperPage(wizard), m_model(model), m_title(new LumekTitleLabel(this)),
      m_proxy(new DownloadProjectControllerProxyModel(this)), m_view(new QListView(this))
{
    m_proxy->setSourceModel(devices);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setMouseTracking(true);
    m_view->setModel(m_proxy);
    m_view->setModelColumn(0);
    m_view->setItemDelegate(new DownloadProjectControllerItemDelegate(m_view));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_view, 1);
    // The title depends on whether the filtered list is empty, so each way the row count can
    // change has to refresh it.
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &DownloadProjectControllerPage::updateTitle);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &DownloadProjectControllerPage::updateTitle);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DownloadProjectControllerPage::updateTitle);
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (!(index.flags() & Qt::ItemIsEnabled))
            return;
        // The key is read from column 0 of the clicked row. Only the serial is copied, as the
        // filter admits just the device type already in the model's key.
        m_model->key.serial = index.sibling(index.row(), 0).data(Qt::EditRole).value<NodeKey>().serial;
        // Emitted after the serial is stored, because the connected nextPage() reads the key
        // straight away.
        emit activated();
    });
}

void DownloadProjectControllerPage::retranslateUi() { updateTitle(); }

void DownloadProjectControllerPage::updateTitle()
{
    // Counts disabled rows too, so a controller without a project is enough for the first text.
    if (m_proxy->rowCount() > 0)
        m_title->setText(tr("Select an %1 to download the project from").arg(controllerModelName()));
    else
        m_title->setText(tr("No %1(s) online.", nullptr, 0).arg(controllerModelName()));
}

const QString DownloadProjectSavePathPage::SettingsKey = QStringLiteral("File/LastProjectDownload");

DownloadProjectSavePathPage::DownloadProjectSavePathPage(DownloadProjectHelperModel *model, QWidget *wizard)
    : HelperFileBrowserPage(wizard), m_model(model)
{
    setMode(2);
}

// A path chosen earlier survives going back and forth between the pages. Otherwise the browser
// starts from the last download, or from the documents folder when none is remembered.
void DownloadProjectSavePathPage::entered()
{
    if (!filePath().isEmpty())
        return;
    QString start = VersionedSettings::instance().value(SettingsKey).toString();
    if (start.isEmpty())
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    setDefaultPath(start);
}

// Only the part after the last dot is compared, and case matters. With an extension of "abc",
// "show.abc" stays as it is, while "show.v2" becomes "show.v2.abc" and "show.ABC" becomes
// "show.ABC.abc".
QString DownloadProjectSavePathPage::withProjectExtension(const QString &path)
{
    if (QFileInfo(path).suffix() == ProjectFileExtension)
        return path;
    return path + QLatin1Char('.') + ProjectFileExtension;
}

// Only Next checks and stores the path; other reasons leave the model and the settings as they
// were. Returning false keeps the user on the page.
bool DownloadProjectSavePathPage::canLeave(HelperLeaveReason reason)
{
    if (reason != HelperLeave::Next)
        return true;
    // The extension is added before the existence test, so the question concerns the very file
    // that download() will write.
    const QString path = withProjectExtension(filePath());
    if (QFileInfo::exists(path) && !confirmOverwrite(path))
        return false;
    // Stored only once any overwrite has been confirmed. The settings get the whole file path, not
    // just its folder.
    m_model->savePath = path;
    VersionedSettings::instance().setValue(SettingsKey, path);
    return true;
}

// Only a valid answer that is true lets the overwrite go ahead; anything else counts as a refusal.
bool DownloadProjectSavePathPage::confirmOverwrite(const QString &path)
{
    const QVariant answer = askQuestion(tr("Confirm overwrite"), tr("%1 already exists. Do you want to overwrite it?").arg(path),
                                        {{tr("Cancel"), 3, false}, {tr("Overwrite"), 2, true}});
    return answer.isValid() && answer.toBool();
}

void DownloadProjectSavePathPage::retranslateUi()
{
    setTitle(tr("Select a location to save the project to"));
    setDialogTitle(tr("Select a location"));
    setNameFilters({tr("Project files (*.%1)").arg(ProjectFileExtension)});
}

DownloadProjectFailedPage::DownloadProjectFailedPage(DownloadProjectHelperModel *model, QWidget *wizard)
    : HelperHeaderedPage(nullptr, wizard, false), m_model(model)
{
    pageLayout()->addStretch(1);
}

// Also called from retranslateUi(), possibly before any download has run, hence the fallback for
// an absent result. Cancelled and OtherError share the general text, and WriteFailed names no
// device because the fault lies with the local disk.
QString DownloadProjectFailedPage::errorText() const
{
    const QString device = deviceModelNameWithSerial(m_model->key.serial, m_model->key.deviceType, 0);
    switch (m_model->result().value_or(DownloadProjectHelperModel::OtherError)) {
    case DownloadProjectHelperModel::NotStarted:
        return tr("The download didn't start. Check that %1 is online.").arg(device);
    case DownloadProjectHelperModel::TimedOut:
        return tr("%1 took too long to respond.").arg(device);
    case DownloadProjectHelperModel::WriteFailed:
        return tr("There was an error writing the project to disk.");
    case DownloadProjectHelperModel::ConnectionError:
        return tr("The connection to %1 encountered an error.").arg(device);
    case DownloadProjectHelperModel::ControllerError:
        return tr("An unknown error occurred at %1.").arg(device);
    default:
        return tr("An unknown error occurred.");
    }
}

// The text has to be rebuilt on each visit, since a retry may fail for a different reason.
void DownloadProjectFailedPage::entered() { setSubtitle(errorText()); }

void DownloadProjectFailedPage::retranslateUi()
{
    setTitle(tr("The download failed."));
    setSubtitle(errorText());
    setNextButtonText(tr("Retry"));
}

DownloadProjectSucceededPage::DownloadProjectSucceededPage(DownloadProjectHelperModel *model, QWidget *wizard)
    : HelperHeaderedPage(nullptr, wizard, false), m_model(model), m_open(new QCheckBox(this))
{
    m_open->setChecked(true);
    pageLayout()->addWidget(m_open);
    pageLayout()->addStretch(1);
}

void DownloadProjectSucceededPage::entered() { setSubtitle(tr("The project was saved to %1.").arg(m_model->savePath)); }

// The project is opened only when the wizard is finished with the box ticked. The page never
// blocks leaving.
bool DownloadProjectSucceededPage::canLeave(HelperLeaveReason reason)
{
    if (reason == HelperLeave::Finish && m_open->isChecked())
        m_model->openDownloadedProject();
    return true;
}

void DownloadProjectSucceededPage::retranslateUi()
{
    setTitle(tr("The download succeeded."));
    setSubtitle(tr("The project was saved to %1.").arg(m_model->savePath));
    m_open->setText(tr("Open the project"));
}

DownloadProjectHelper::DownloadProjectHelper(LumekAppEngine *engine, QWidget *parent)
    : DownloadProjectHelper(engine->nodeController(), engine->discoveredDevicesModel(), parent)
{
}

DownloadProjectHelper::DownloadProjectHelper(NodeController *controller, QAbstractItemModel *devices,
                                             QWidget *parent)
    : HelperWidget(parent), m_model(controller), m_controllers(new DownloadProjectControllerPage(&m_model, devices, this)),
      m_login(new NodeLoginPage(this, controller)), m_savePath(new DownloadProjectSavePathPage(&m_model, this)),
      m_progress(new HelperProgressPage(this)), m_failed(new DownloadProjectFailedPage(&m_model, this)),
      m_succeeded(new DownloadProjectSucceededPage(&m_model, this))
{
    const auto add = [this](HelperPageId id, HelperPage *page, HelperNavigationMask buttons) {
        addPage(id, page);
        page->setButtonMask(buttons);
    };
    add(DownloadControllerPage, m_controllers, HelperButton::Cancel);
    add(DownloadLoginPage, m_login, HelperButton::Back | HelperButton::Next | HelperButton::Cancel);
    add(DownloadSavePathPage, m_savePath, HelperButton::Back | HelperButton::Next | HelperButton::Cancel);
    add(DownloadProgressPage, m_progress, HelperButton::Back | HelperButton::Cancel);
    m_progress->setFlags(m_progress->flags() | HelperPage::NoBackTarget);
    // The task captures this wizard, and through it the shared model, and runs when the progress
    // page calls it.
    m_progress->setTask([this](ProgressHandler &progress) { m_model.download(progress); });
    add(DownloadFailedPage, m_failed, HelperButton::Back | HelperButton::Next | HelperButton::Cancel);
    add(DownloadSucceededPage, m_succeeded, HelperButton::Finish);
    // The controller page has no Next button, so picking a row is what moves the wizard on.
    connect(m_controllers, &DownloadProjectControllerPage::activated, this, [this] { nextPage(DownloadControllerPage); });
    connect(m_progress, &AbstractHelperProgressPage::complete, this, [this] { nextPage(DownloadProgressPage); });
    // A successful login goes directly to the save page, which is why nextPage() has no case for
    // the login page.
    connect(m_login, &NodeLoginPage::authenticated, this, [this] { setCurrentPage(DownloadSavePathPage); });
}

// Chooses the following page from the current one and the state of the shared model. Pages without
// a case stay where they are.
void DownloadProjectHelper::nextPage(HelperPageId current)
{
    switch (current) {
    case DownloadControllerPage: {
        // A short-lived watcher on the chosen key answers whether a login is needed. When it is,
        // the login page's own watcher is given the same key before the page is shown.
        NodeWatcher watcher(m_model.controller());
        watcher.setKey(m_model.key);
        if (watcher.isUnavailable()) {
            setCurrentPage(DownloadSavePathPage);
        } else {
            m_login->watcher()->setKey(m_model.key);
            setCurrentPage(DownloadLoginPage);
        }
        break;
    }
    case DownloadSavePathPage:
        setCurrentPage(DownloadProgressPage);
        break;
    case DownloadProgressPage:
        // The progress page reports completion for good and bad outcomes alike, so the stored
        // result has to decide.
        setCurrentPage(m_model.succeeded() ? DownloadSucceededPage : DownloadFailedPage);
        break;
    case DownloadFailedPage:
        // A retry reuses the key and save path in the model, and download() clears the old result
        // itself.
        returnToPage(DownloadProgressPage);
        break;
    default:
        break;
    }
}

void DownloadProjectHelper::retranslateUi()
{
    setHeaderText(tr("Download Project"));
    m_login->setPrompt(tr("You must log in to download the project."));
    HelperWidget::retranslateUi();
}
