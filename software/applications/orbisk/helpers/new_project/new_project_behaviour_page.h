#pragma once

// Which kinds of tag sets a new project starts with, one ticked card each.

#include "orbisk/widgets/util/helper/helper_page.h"

#include <QList>

#include <set>

class CardButton;
class LumekHeaderLabel;
class QAction;

class NewProjectBehaviourPage : public HelperPage
{
    Q_OBJECT

public:
    struct Entry
    {
        quint8 kind;
        CardButton *card;
        QAction *action;
    };

    explicit NewProjectBehaviourPage(QWidget *wizard);

    void retranslateUi() override;
    void updatePalette() override;

    // Ascending, each once.
    std::set<quint8> checkedKinds() const;

    const QList<Entry> &cards() const { return m_cards; }
    LumekHeaderLabel *header() const { return m_header; }

private:
    LumekHeaderLabel *m_header;
    QList<Entry> m_cards;
};
