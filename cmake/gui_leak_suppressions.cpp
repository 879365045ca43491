// Linked into the programs that paint or show widgets. The platform plugins
// and the font configuration keep allocations for the process's life.
// Unused without a sanitizer.
extern "C" __attribute__((used)) const char *__lsan_default_suppressions()
{
    // The X platform plugin opens a session bus connection of its own. A line
    // edit's clear button fades in with a property animation that Qt's
    // animation timer holds until the fade ends, so a line edit destroyed
    // mid-fade leaves it behind; nothing of ours makes property animations.
    // The software scene graph of a QML view keeps the texture it made for
    // an Image past the view's end, and with it the pixels of the picture
    // the touch runtime's image cache decoded and handed over. On an X
    // server the GL driver keeps its own.
    return "leak:libqoffscreen.so\nleak:libqxcb.so\nleak:libQt5XcbQpa.so\nleak:libfontconfig.so\nleak:libdbus-1.so\n"
           "leak:swrast_dri.so\n"
           "leak:QPropertyAnimation::QPropertyAnimation\n"
           "leak:QQuickImage::updatePaintNode\nleak:Touch::ImageCache::insert\n";
}
