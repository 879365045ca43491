/*
 * Puts a header above a theme carousel and writes the carousel's pick to the shared coordinator.
 * The constructor fills the carousel from the coordinator's library model and moves it to the
 * current theme; from then on changes flow from the carousel to the coordinator. Nothing here
 * moves the carousel afterwards.
 */
#include "orbisk/helpers/touch_station/select_theme_page.h"

#include "orbisk/helpers/touch_station/preview_station_widget.h"
#include "orbisk/helpers/touch_station/theme_model_coordinator.h"
#include "orbisk/models/theme_library_model.h"
#include "orbisk/widgets/lumek_header_label.h"

#include <QVBoxLayout>

SelectThemePage::SelectThemePage(QWidget *wizard, ThemeModelCoordinator *coordinator)
    : HelperPage(wizard), m_coordinator(coordinator), m_header(new LumekHeaderLabel(this)),
      m_carousel(new PreviewStationWidget(this))
{
    ThemeLibraryModel *themes = coordinator->themeLibraryModel();
    m_carousel->setModel(themes);
    m_carousel->setCaptionVisible(false);
    m_carousel->setImageRole(ThemeLibraryModel::PictureRole);
    // A theme the library lacks leaves the carousel on its first row.
    if (themes)
        m_carousel->setCurrentIndex(themes->indexForTheme(coordinator->themeId()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_carousel, 1);
    // Connected after the first setCurrentIndex, so showing the current theme does not count as a
    // pick. An index without a theme id is ignored. The coordinator is updated before the signal,
    // so listeners can already read the new theme from it.
    connect(m_carousel, &PreviewStationWidget::indexChanged, this, [this](const QModelIndex &index) {
        const QVariant theme = index.data(ThemeLibraryModel::UuidRole);
        if (!theme.canConvert<QUuid>())
            return;
        m_coordinator->setThemeId(theme.toUuid());
        emit selectionChanged(index);
    });
}

void SelectThemePage::retranslateUi()
{
    m_header->setTitle(tr("Select a theme"));
    m_header->setSubtitle(tr("The theme defines the overall layout of the station."));
}

QModelIndex SelectThemePage::currentIndex() const
{
    return m_carousel->currentIndex();
}
