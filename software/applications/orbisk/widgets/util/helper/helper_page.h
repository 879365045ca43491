#pragma once

// One page of a wizard: which frame buttons it shows, whether it is
// complete, whether it handles Next or Back itself, whether it may be left,
// and its own undo scope when it has one.

#include "orbisk/widgets/util/helper/helper_overlays.h"
#include "orbisk/widgets/util/helper/helper_types.h"

#include "tarnix_widgets/translatable_widget.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class FutureVariant;
class HelperUndoManager;
class HelperWidget;

class HelperPage : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    enum Flag : int
    {
        NoBackTarget = 2,
        CheckpointsLocked = 4
    };

    // The wizard is the HelperWidget the page is added to.
    explicit HelperPage(QWidget *wizard);
    HelperPage(std::unique_ptr<HelperUndoManager> undo, QWidget *wizard);
    ~HelperPage() override;

    void retranslateUi() override {}

    virtual bool isComplete() const { return true; }
    virtual bool hasCustomNext() const { return false; }
    virtual bool hasCustomBack() const { return false; }
    virtual void next() {}
    virtual void back() {}
    virtual bool showHelp() { return false; }
    virtual void updatePalette() {}
    // Each time the page becomes current, after its scope opened.
    virtual void entered() {}
    virtual bool canLeave(HelperLeaveReason reason);
    // Back (1) and Next (2) shown beyond the stored mask; other bits ignored.
    virtual HelperNavigationMask customButtons() const { return 0; }

    void setButtonMask(HelperNavigationMask buttons);
    HelperNavigationMask buttonMask() const;
    QString backText() const { return m_backText; }
    QString nextText() const { return m_nextText; }
    QString finishText() const { return m_finishText; }
    void setNextButtonText(const QString &text);
    void setFinishButtonText(const QString &text);

    int flags() const { return m_flags; }
    void setFlags(int flags) { m_flags = flags; }

    void setNextHandler(std::function<void()> handler) { m_nextHandler = std::move(handler); }
    void setFinishHandler(std::function<bool()> handler) { m_finishHandler = std::move(handler); }
    void setCancelHandler(std::function<bool()> handler) { m_cancelHandler = std::move(handler); }
    const std::function<void()> &nextHandler() const { return m_nextHandler; }
    const std::function<bool()> &finishHandler() const { return m_finishHandler; }
    const std::function<bool()> &cancelHandler() const { return m_cancelHandler; }

    HelperUndoManager *undoManager() const { return m_undo.get(); }

    void enter();
    bool leave(HelperLeaveReason reason);
    void setUndoPaused(bool paused);
    bool isCurrentPage() const;

    // Over the wizard while it exists.
    void showMessage(const QString &title, const QString &text, const QString &buttonText);
    std::unique_ptr<FutureVariant> showMessageAsync(const QString &title, const QString &text,
                                                    const QString &buttonText);
    QVariant askQuestion(const QString &title, const QString &text, const QList<OverlayButton> &buttons);
    bool confirmDiscardChanges();

    // Null once the frame is gone.
    HelperWidget *wizard() const;

signals:
    void buttonMaskChanged(HelperNavigationMask buttons);
    void backButtonTextChanged(const QString &text);
    void nextButtonTextChanged(const QString &text);
    void finishButtonTextChanged(const QString &text);
    void validityChanged();
    void historyChanged();

protected:
    void setBackButtonText(const QString &text);

private:
    QString m_backText;
    QString m_nextText;
    QString m_finishText;
    int m_flags = 0;
    std::function<void()> m_nextHandler;
    std::function<bool()> m_finishHandler;
    std::function<bool()> m_cancelHandler;
    std::unique_ptr<HelperUndoManager> m_undo;
    HelperNavigationMask m_buttonMask = 0;
    QPointer<QWidget> m_wizard;
};
