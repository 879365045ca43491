/*
 * Shows the buffer's image path in a file browser and writes the chosen path back when the user
 * moves on. A path changed in the buffer flows into the page through valueChanged; the page's own
 * choice flows out in canLeave, which also saves it as a starting point for entered.
 */
#include "orbisk/helpers/configure_canvas/browse_for_canvas_image_helper_page.h"

#include "orbisk/helpers/configure_canvas/background_element_property_model.h"

#include "tarnix_core/settings/versioned_settings.h"

#include "tarnix_widgets/file_path_widget.h"

#include <QCoreApplication>
#include <QStandardPaths>

const QString BrowseForCanvasImageHelperPage::SettingsKey = QStringLiteral("File/LastBackgroundImage");

namespace {

QString browseTr(const char *text)
{
    return QCoreApplication::translate("HelperPage", text);
}

} // namespace

BrowseForCanvasImageHelperPage::BrowseForCanvasImageHelperPage(QWidget *wizard, BackgroundElementPropertyModel *buffer)
    : HelperFileBrowserPage(wizard), m_buffer(buffer)
{
    setMode(FilePathWidget::ExistingFile);
    connect(m_buffer, &AbstractPropertyModel::valueChanged, this, [this](int id, const QVariant &value) {
        if (id != BackgroundElementPropertyModel::ImagePath)
            return;
        // Both the page and its path widget are silenced, so a path that comes from the buffer is
        // not announced as a new choice. The earlier states are put back afterwards.
        const bool blocked = blockSignals(true);
        const bool pathBlocked = pathWidget()->blockSignals(true);
        setFilePath(value.toString());
        pathWidget()->blockSignals(pathBlocked);
        blockSignals(blocked);
    });
}

void BrowseForCanvasImageHelperPage::retranslateUi()
{
    setTitle(browseTr("Select an image"));
    setDialogTitle(browseTr("Select an image"));
    setNameFilters({browseTr("Image files (*.png *.jpg *.bmp)")});
}

void BrowseForCanvasImageHelperPage::entered()
{
    // A path already shown is kept; otherwise the last used image comes first, then the first
    // pictures folder.
    if (!filePath().isEmpty())
        return;
    QString start = VersionedSettings::instance().value(SettingsKey).toString();
    if (start.isEmpty()) {
        const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
        start = pictures.isEmpty() ? QString() : pictures.first();
    }
    setDefaultPath(start);
}

bool BrowseForCanvasImageHelperPage::canLeave(HelperLeaveReason reason)
{
    if (reason == HelperLeave::Next) {
        const QString path = filePath();
        // setImagePath ignores an unchanged path, so passing this page again keeps the line and
        // crop already made.
        m_buffer->setImagePath(path);
        VersionedSettings::instance().setValue(SettingsKey, path);
    }
    return true;
}
