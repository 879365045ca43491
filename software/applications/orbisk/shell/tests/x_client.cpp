#include "x_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

class XClientDisplay
{
public:
    explicit XClientDisplay(const QString &name) : m_display(XOpenDisplay(name.toLocal8Bit().constData())) {}
    ~XClientDisplay()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Display *get() const { return m_display; }

private:
    Display *m_display;
};

QString xClientTitle(Display *display, Window window)
{
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    QString title;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        title = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
    }
    if (data)
        XFree(data);
    return title;
}

} // namespace

namespace XClient {

QList<unsigned long> windowsTitled(const QString &displayName, const QString &title)
{
    QList<unsigned long> found;
    XClientDisplay display(displayName);
    if (!display.get())
        return found;
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display.get(), DefaultRootWindow(display.get()), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display.get(), children[i], &attributes) && attributes.map_state == IsViewable &&
            xClientTitle(display.get(), children[i]) == title)
            found.append(children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

bool requestClose(const QString &displayName, unsigned long window)
{
    XClientDisplay display(displayName);
    if (!display.get())
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display.get(), window, False, NoEventMask, &event) != 0;
    XSync(display.get(), False);
    return sent;
}

QImage grab(const QString &displayName, unsigned long window)
{
    XClientDisplay display(displayName);
    if (!display.get())
        return QImage();
    if (window == 0)
        window = DefaultRootWindow(display.get());
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display.get(), window, &attributes))
        return QImage();
    XImage *image = XGetImage(display.get(), window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return QImage();
    QImage result(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < attributes.width; ++x)
            line[x] = QRgb(XGetPixel(image, x, y)) | 0xFF000000u;
    }
    XDestroyImage(image);
    return result;
}

QRect geometry(const QString &displayName, unsigned long window)
{
    XClientDisplay display(displayName);
    if (!display.get())
        return QRect();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display.get(), window, &attributes))
        return QRect();
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display.get(), window, DefaultRootWindow(display.get()), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

} // namespace XClient
