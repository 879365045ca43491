#pragma once

// The popovers that ask, for a recurring event, whether an edit or a delete
// means the whole series, this occurrence only, or this and all later ones.

#include "tarnix_widgets/translatable_widget.h"

#include <QWidget>

class CardButton;
class QAction;

class EditEventWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit EditEventWidget(QWidget *parent = nullptr);
    void retranslateUi() override;

    QAction *editAllAction() const { return m_editAll; }
    QAction *editThisAction() const { return m_editThis; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *m_editAll;
    QAction *m_editThis;
};

class DeleteEventWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit DeleteEventWidget(QWidget *parent = nullptr);
    void retranslateUi() override;

    // A series its tag's rules made may lose single occurrences only.
    void setGeneratedFromTagRules(bool generated);
    bool generatedFromTagRules() const { return m_generatedFromTagRules; }

    QAction *deleteAllAction() const { return m_deleteAll; }
    QAction *deleteThisAction() const { return m_deleteThis; }
    QAction *deleteFutureAction() const { return m_deleteFuture; }
    CardButton *buttonOf(QAction *action) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyToolTips();

    QAction *m_deleteAll;
    QAction *m_deleteThis;
    QAction *m_deleteFuture;
    CardButton *m_allButton;
    CardButton *m_thisButton;
    CardButton *m_futureButton;
    bool m_generatedFromTagRules = false;
};
