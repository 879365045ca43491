/*
 * Declares a page that keeps a plain pointer to the coordinator and two child widgets;
 * selectionChanged fires after the picked theme has been stored in the coordinator.
 */
#pragma once

// The touch station wizard's theme step: the themes in a carousel.

#include "orbisk/widgets/util/helper/helper_page.h"

class LumekHeaderLabel;
class PreviewStationWidget;
class ThemeModelCoordinator;

class SelectThemePage : public HelperPage
{
    Q_OBJECT
public:
    SelectThemePage(QWidget *wizard, ThemeModelCoordinator *coordinator);

    void retranslateUi() override;
    QModelIndex currentIndex() const;
    PreviewStationWidget *carousel() const { return m_carousel; }

signals:
    void selectionChanged(const QModelIndex &index);

private:
    ThemeModelCoordinator *m_coordinator;
    LumekHeaderLabel *m_header;
    PreviewStationWidget *m_carousel;
};
