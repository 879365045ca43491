/*
 * Gives actions their texts and rich-text tool tips, and builds icons from the image files of the
 * current theme.
 */
#include "orbisk/appengine/action_texts.h"

#include <QAction>
#include <QFileInfo>

void setActionTexts(QAction *action, const QString &text, const QString &description)
{
    action->setText(text);
    // By default QAction strips the "..." when it derives the icon text; setting it explicitly
    // keeps the dots.
    if (text.endsWith(QStringLiteral("...")))
        action->setIconText(text);
    // The shortcut is read once, here, so it has to be set on the action before this call.
    action->setToolTip(
        actionToolTip(text, action->shortcut().toString(QKeySequence::NativeText), description));
}

QString actionToolTip(const QString &title, const QString &shortcut, const QString &description)
{
    // The tip is HTML, so all three parts are escaped; a title with "&" or "<" would otherwise be
    // read as markup.
    QString tip = QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b>");
    if (!shortcut.isEmpty())
        tip += QStringLiteral("&nbsp;&nbsp;<span>") + shortcut.toHtmlEscaped() + QStringLiteral("</span>");
    if (!description.isEmpty())
        tip += QStringLiteral("<br>") + description.toHtmlEscaped();
    return tip;
}

QIcon themeIcon(const QString &name)
{
    QIcon icon;
    struct Variant
    {
        const char *suffix;
        QIcon::Mode mode;
        QIcon::State state;
    };
    const Variant variants[] = {{"", QIcon::Normal, QIcon::Off},
                                {"_selected", QIcon::Selected, QIcon::Off},
                                {"_active", QIcon::Normal, QIcon::On},
                                {"_disabled", QIcon::Disabled, QIcon::Off}};
    for (const Variant &variant : variants) {
        // The first file found wins, so an SVG hides a PNG of the same name. With no file at all
        // the icon stays null.
        for (const char *extension : {".svg", ".png"}) {
            const QString path = QStringLiteral("tnrl:/icons/") + name + QString::fromLatin1(variant.suffix) +
                                 QString::fromLatin1(extension);
            if (QFileInfo::exists(path)) {
                icon.addFile(path, QSize(), variant.mode, variant.state);
                break;
            }
        }
    }
    return icon;
}
