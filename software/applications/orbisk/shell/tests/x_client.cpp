#include "x_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A server that stops answering must not hold a test forever: every call
// talks to it on a thread of its own, and is given up after this long (the
// thread is left to end with the process).
constexpr std::chrono::seconds XClientPatience{10};

class XClientDisplay
{
public:
    explicit XClientDisplay(const QByteArray &name) : m_display(XOpenDisplay(name.constData())) {}
    ~XClientDisplay()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Display *get() const { return m_display; }

private:
    Display *m_display;
};

template <typename Result>
Result xClientBounded(const QString &displayName, Result fallback, std::function<Result(Display *)> work)
{
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        Result result;
    };
    static std::once_flag threadsReady;
    std::call_once(threadsReady, [] {
        XInitThreads();
        // Windows come and go while they are looked at; the default handler
        // would end the test on the first such error.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    });
    auto shared = std::make_shared<Shared>();
    shared->result = fallback;
    std::thread([shared, name = displayName.toLocal8Bit(), work = std::move(work)] {
        XClientDisplay display(name);
        Result result = display.get() ? work(display.get()) : shared->result;
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->result = std::move(result);
        shared->done = true;
        shared->finished.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(shared->mutex);
    if (!shared->finished.wait_for(lock, XClientPatience, [&] { return shared->done; }))
        return fallback;
    return shared->result;
}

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
    return xClientBounded<QList<unsigned long>>(displayName, {}, [title](Display *display) {
        QList<unsigned long> found;
        Window root = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return found;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                xClientTitle(display, children[i]) == title)
                found.append(children[i]);
        }
        if (children)
            XFree(children);
        return found;
    });
}

bool requestClose(const QString &displayName, unsigned long window)
{
    return xClientBounded<bool>(displayName, false, [window](Display *display) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
        XSync(display, False);
        return sent;
    });
}

QImage grab(const QString &displayName, unsigned long window)
{
    return xClientBounded<QImage>(displayName, QImage(), [window](Display *display) {
        const Window target = window == 0 ? DefaultRootWindow(display) : window;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, target, &attributes))
            return QImage();
        XImage *image = XGetImage(display, target, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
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
    });
}

QRect geometry(const QString &displayName, unsigned long window)
{
    return xClientBounded<QRect>(displayName, QRect(), [window](Display *display) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes))
            return QRect();
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return QRect(x, y, attributes.width, attributes.height);
    });
}

} // namespace XClient
