/*
 * Maps a shape, direction or start corner to an icon name and draws that name's theme icon in the
 * given palette.
 */
#include "orbisk/widgets/plan/array_value_icons.h"

#include "orbisk/commands/operations/fixture_array_tool.h"
#include "orbisk/models/action_helpers.h"

#include "lumek_style/lumek_style.h"

namespace FixtureArray {

namespace {

QIcon themedArrayIcon(const QString &name, const QPalette &palette)
{
    // Tested before the path is built, so a value without a name never leads to an icon lookup.
    if (name.isEmpty())
        return QIcon();
    return LumekStyle::themedIcon(themeIconPath(name), palette, 24);
}

} // namespace

QIcon shapeIcon(int shape, const QPalette &palette) { return themedArrayIcon(shapeIconName(shape), palette); }

QIcon directionIcon(int direction, const QPalette &palette)
{
    return themedArrayIcon(directionIconName(direction), palette);
}

QIcon startCornerIcon(int corner, const QPalette &palette)
{
    return themedArrayIcon(startCornerIconName(corner), palette);
}

} // namespace FixtureArray
