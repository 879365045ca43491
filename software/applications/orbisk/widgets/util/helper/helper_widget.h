#pragma once

// The frame every wizard is built on: a modal in-window dialog that covers
// the main window, darkens it and shows the wizard as a card in the middle.
// It owns the navigation (history, buttons, checkpoint strip, keys) and the
// wizard's own undo scope, so that a finished wizard is one undo step and a
// cancelled one leaves the project as it was.

#include "orbisk/widgets/util/helper/helper_checkpoint_widget.h"
#include "orbisk/widgets/util/helper/helper_types.h"

#include "tarnix_widgets/translatable_widget.h"

#include <QDialog>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class CenterLayout;
class HelperPage;
class HelperUndoManager;
class QLabel;
class QPushButton;
class QStackedWidget;
class WaitForPredicatePage;

class HelperWidget : public TranslatableWidget<QDialog, Ui::NoForm>
{
    Q_OBJECT

public:
    struct HistoryEntry
    {
        HelperPageId id;
        bool shown;
    };

    // Over the parent's window, or the main window without a parent.
    explicit HelperWidget(QWidget *parent = nullptr);
    HelperWidget(std::unique_ptr<HelperUndoManager> undo, QWidget *parent = nullptr);
    ~HelperWidget() override;

    void addPage(HelperPageId id, HelperPage *page);
    bool setCurrentPage(HelperPageId id);
    bool returnToPage(HelperPageId id);
    bool setPageHistory(const QList<HelperPageId> &ids);
    HelperPage *currentPage() const;
    HelperPage *backTarget() const;
    void setCheckpoints(const QList<HelperPageId> &ids);
    void setHeaderText(const QString &text);
    void setContentWidthFraction(double fraction);

    int exec() override;
    void accept() override;
    void reject() override;

    void retranslateUi() override;

    virtual void nextPage(HelperPageId current);
    virtual QSize defaultSize() const;
    virtual QString finishButtonText() const;
    virtual QString checkpointTitle(HelperPageId id) const;
    virtual QString checkpointDescription(HelperPageId id) const;
    virtual bool start();
    virtual HelperNavigationMask navigationMask() const;
    virtual bool finish();
    virtual bool cancel();
    virtual bool showHelp();
    virtual void updatePalette();

    HelperUndoManager *undoManager() const { return m_undo.get(); }
    const std::vector<HistoryEntry> &pageHistory() const { return m_history; }
    const std::vector<HelperCheckpoint> &checkpoints() const { return m_checkpoints; }
    HelperCheckpointWidget *checkpointWidget() const { return m_checkpointWidget; }
    QWidget *contentWidget() const;
    QLabel *headerLabel() const { return m_header; }
    QStackedWidget *pageStack() const { return m_stack; }
    bool isNavigating() const { return m_navigating; }
    std::optional<HelperLeaveReason> pendingLeaveReason() const { return m_pendingLeave; }

    // The posted event that closing the main window turns into.
    static QEvent::Type closeRequestEventType();

    // Page ids for the wizard's modules: -1, -2, ... across all of them, so
    // two modules of one wizard never collide.
    HelperPageId takeModulePageId() { return m_nextModulePageId--; }

signals:
    void pageChanged(HelperPageId id);
    void validityChanged();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class ContentWidget;
    class Busy;

    void buildFrame();
    void applyButtonPalettes();
    void onBack();
    void onHome();
    void onNext();
    void onCheckpointClicked(HelperPageId id);
    void finishOrCancel(HelperLeaveReason reason);
    bool leaveCurrentPage(HelperLeaveReason reason);
    HelperLeaveReason backwardReason() const;
    void showCurrentPage();
    void displayPage(HelperPage *page);
    void setButtonVisibility(HelperNavigationMask mask);
    void updateBackEnabled();
    void updateButtonTexts();
    void updateNextAndFinish();
    void fillCheckpointTexts();
    HelperCheckpoint *checkpointOf(HelperPageId id);
    HelperPage *pageOf(HelperPageId id) const;
    HelperPage *getCurrentPage() const;
    void disconnectPage();
    void leaveBusy();

    QLabel *m_header = nullptr;
    QStackedWidget *m_stack = nullptr;
    ContentWidget *m_content = nullptr;
    QPushButton *m_backButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_finishButton = nullptr;
    QPushButton *m_homeButton = nullptr;
    QPushButton *m_nextButton = nullptr;
    HelperCheckpointWidget *m_checkpointWidget = nullptr;
    CenterLayout *m_layout = nullptr;
    std::unique_ptr<HelperUndoManager> m_undo;
    std::map<HelperPageId, QPointer<HelperPage>> m_pages;
    std::vector<HelperCheckpoint> m_checkpoints;
    std::vector<HistoryEntry> m_history;
    std::vector<QMetaObject::Connection> m_pageConnections;
    std::optional<HelperLeaveReason> m_pendingLeave;
    bool m_navigating = false;
    // Loops run from the frame's own calls (its modal loop, overlays asked
    // from navigation): a deferred delete waits until they have ended.
    int m_busy = 0;
    bool m_deleteWhenIdle = false;
    HelperPageId m_nextModulePageId = -1;
};

// A reusable group of pages that several wizards insert; its page numbers
// map to the wizard's.
class HelperModule : public QObject
{
    Q_OBJECT

public:
    explicit HelperModule(HelperWidget *wizard);

    void showMessage(const QString &title, const QString &text, const QString &buttonText);
    bool setCurrentPage(int modulePage);
    bool returnToPage(int modulePage);

    HelperWidget *wizard() const { return m_wizard; }

    // The wizard's next module page id, remembered under the module's number.
    HelperPageId allocatePageId(int modulePage);
    // A waiting page under a fresh id; the caller installs its predicate.
    template <class Page = WaitForPredicatePage>
    Page *addWaitPage(int modulePage)
    {
        if (!m_wizard)
            return nullptr;
        const HelperPageId id = allocatePageId(modulePage);
        auto *page = new Page(m_wizard);
        m_wizard->addPage(id, page);
        return page;
    }
    std::optional<HelperPageId> pageId(int modulePage) const;

protected:
    // The concrete module fills it as it adds its pages.
    std::map<int, HelperPageId> m_pageIds;

private:
    QPointer<HelperWidget> m_wizard;
};
