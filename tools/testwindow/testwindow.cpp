// testwindow: a titled top-level window of another process for the capture
// tests. It shows a white rectangle on a coloured background, optionally
// inside an untitled child window (like a paint program's canvas), prints
// its window id once it is on screen and stays until it gets SIGTERM, SIGINT
// or SIGHUP, or until its window is closed or destroyed.
//
//   testwindow [--title TEXT] [--latin1-title] [--size WxH] [--pos X,Y]
//              [--border N] [--background RRGGBB] [--white X,Y,WxH]
//              [--child X,Y,WxH] [--child-background RRGGBB]
//
// --white and --child are in the titled window's client coordinates.
// --latin1-title sets only WM_NAME (as a Latin-1 STRING), not _NET_WM_NAME.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A rectangle as origin and size; it serves as the frame, the white rectangle and the child
// window.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What the command line asks for, holding the defaults until an option replaces them; `childRect`
// matters only when `child` is set.
struct Options {
    std::string title = "testwindow";
    bool latin1Title = false;
    Rect frame{0, 0, 800, 600};
    int border = 0;
    unsigned long background = 0x3366CC;
    Rect white{100, 80, 512, 512};
    bool child = false;
    Rect childRect;
    unsigned long childBackground = 0x808080;
};

// The signal handler sets this flag; the main loop checks it before each round of events.
volatile std::sig_atomic_t stopRequested = 0;
// The handler writes one byte to the write end, so the read end wakes the poll in the main loop,
// which would otherwise wait for the next X event.
int wakePipe[2] = {-1, -1};

// Does only what a signal handler may do: sets the flag and writes a byte; the write's result is
// of no use here.
void onSignal(int) {
    stopRequested = 1;
    char byte = 0;
    [[maybe_unused]] ssize_t n = write(wakePipe[1], &byte, 1);
}

// Exits with status 2, so parse never returns options it could not read.
[[noreturn]] void usage(const char* problem) {
    std::fprintf(stderr, "testwindow: %s\n", problem);
    std::exit(2);
}

// Reads "X,Y,WxH"; the origin may be negative, while the width and height must not be; a zero size
// is allowed, and for --white it means nothing is painted.
bool parseRect(const char* text, Rect& r) {
    return std::sscanf(text, "%d,%d,%dx%d", &r.x, &r.y, &r.width, &r.height) == 4 && r.width >= 0 &&
           r.height >= 0;
}

// Every option but --latin1-title takes the following argument; a missing, unknown or malformed
// value ends the program through usage, and a repeated option overrides the earlier one.
Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--latin1-title") {
            o.latin1Title = true;
            continue;
        }
        if (i + 1 >= argc) {
            usage(("missing value after " + arg).c_str());
        }
        const char* value = argv[++i];
        bool ok = true;
        if (arg == "--title") {
            o.title = value;
        } else if (arg == "--size") {
            // Both must be positive, as X refuses a window of zero width or height.
            ok = std::sscanf(value, "%dx%d", &o.frame.width, &o.frame.height) == 2 &&
                 o.frame.width > 0 && o.frame.height > 0;
        } else if (arg == "--pos") {
            ok = std::sscanf(value, "%d,%d", &o.frame.x, &o.frame.y) == 2;
        } else if (arg == "--border") {
            o.border = std::atoi(value);
            ok = o.border >= 0;
        } else if (arg == "--background") {
            // Read as hexadecimal with no check; text that is not hex gives 0.
            o.background = std::strtoul(value, nullptr, 16);
        } else if (arg == "--white") {
            ok = parseRect(value, o.white);
        } else if (arg == "--child") {
            // Unlike --white, the child must have a positive size, since it becomes a window of
            // its own.
            ok = parseRect(value, o.childRect) && o.childRect.width > 0 && o.childRect.height > 0;
            o.child = true;
        } else if (arg == "--child-background") {
            o.childBackground = std::strtoul(value, nullptr, 16);
        } else {
            usage(("unknown option " + arg).c_str());
        }
        if (!ok) {
            usage(("bad value for " + arg).c_str());
        }
    }
    return o;
}

// The pixel value of an 0xRRGGBB colour on the default visual.
unsigned long pixelOf(Display* display, unsigned long rgb) {
    // Each 8-bit channel is widened to X's 16 bits by multiplying by 0x101, so 0xFF becomes 0xFFFF
    // and 0x80 becomes 0x8080.
    XColor colour{};
    colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101);
    colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101);
    colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
    colour.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour);
    return colour.pixel;
}

// With --latin1-title only WM_NAME is set, as a STRING; otherwise _NET_WM_NAME and WM_NAME both
// get the same bytes as UTF8_STRING, with no terminating zero.
void setTitle(Display* display, Window window, const Options& o) {
    if (o.latin1Title) {
        XStoreName(display, window, o.title.c_str());
        return;
    }
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(o.title.data());
    auto length = static_cast<int>(o.title.size());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, bytes, length);
    XChangeProperty(display, window, XA_WM_NAME, utf8, 8, PropModeReplace, bytes, length);
}

}  // namespace

int main(int argc, char** argv) {
    Options o = parse(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        usage("cannot open the display");
    }
    // When the connection to the display is lost, the process ends at once with status 0 instead
    // of going through Xlib's default handler.
    XSetIOErrorHandler([](Display*) -> int { _exit(0); });
    // The pipe is made before the handlers are installed, so a signal always finds a write end to
    // use.
    if (pipe(wakePipe) != 0) {
        usage("cannot create a pipe");
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGHUP, onSignal);

    int screen = DefaultScreen(display);
    Window root = RootWindow(display, screen);
    Window top = XCreateSimpleWindow(
        display, root, o.frame.x, o.frame.y, static_cast<unsigned>(o.frame.width),
        static_cast<unsigned>(o.frame.height), static_cast<unsigned>(o.border),
        BlackPixel(display, screen), pixelOf(display, o.background));
    setTitle(display, top, o);
    // Keep the place asked for, also under a window manager.
    XSizeHints hints{};
    // Marking position and size as user-specified makes window managers keep them rather than
    // place the window themselves.
    hints.flags = USPosition | USSize;
    hints.x = o.frame.x;
    hints.y = o.frame.y;
    hints.width = o.frame.width;
    hints.height = o.frame.height;
    XSetWMNormalHints(display, top, &hints);
    // Closing the window then arrives as a ClientMessage, which ends the loop cleanly.
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, top, &deleteWindow, 1);
    // Expose repaints the rectangle when there is no canvas; StructureNotify brings the MapNotify
    // and DestroyNotify the loop waits for.
    XSelectInput(display, top, ExposureMask | StructureNotifyMask);

    // The white rectangle goes into the canvas when there is one.
    Window canvas = top;
    Rect white = o.white;
    if (o.child) {
        canvas = XCreateSimpleWindow(
            display, top, o.childRect.x, o.childRect.y, static_cast<unsigned>(o.childRect.width),
            static_cast<unsigned>(o.childRect.height), 0, 0, pixelOf(display, o.childBackground));
        XSelectInput(display, canvas, ExposureMask);
        // The child's origin is taken off the white rectangle: for example, white at 100,80 inside
        // a child at 40,30 is drawn at 60,50 in the child.
        white.x -= o.childRect.x;
        white.y -= o.childRect.y;
        XMapWindow(display, canvas);
    }
    GC gc = XCreateGC(display, canvas, 0, nullptr);
    XSetForeground(display, gc, WhitePixel(display, screen));
    auto paint = [&] {
        if (white.width > 0 && white.height > 0) {
            XFillRectangle(display, canvas, gc, white.x, white.y,
                           static_cast<unsigned>(white.width), static_cast<unsigned>(white.height));
        }
    };
    // Mapped last, so that the child is already mapped when the window first appears.
    XMapWindow(display, top);

    bool announced = false;
    while (!stopRequested) {
        // Every queued event is taken before sleeping, since poll sees only data still unread on
        // the socket, not events Xlib has already queued.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // Only the last Expose of a series repaints, and it draws the whole rectangle once.
            if (event.type == Expose && event.xexpose.window == canvas &&
                event.xexpose.count == 0) {
                paint();
            } else if (event.type == MapNotify && event.xmap.window == top && !announced) {
                paint();
                // XSync waits until the server has handled the drawing, so whoever reads the
                // printed id finds the rectangle already painted; the id is printed only once.
                XSync(display, False);
                std::printf("%lu\n", top);
                std::fflush(stdout);
                announced = true;
            } else if (event.type == DestroyNotify && event.xdestroywindow.window == top) {
                // The window is already gone, so the program returns without its own cleanup.
                return 0;
            } else if (event.type == ClientMessage &&
                       static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
                stopRequested = 1;
            }
        }
        // Sends the buffered drawing before blocking.
        XFlush(display);
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        // Waits with no timeout for X data or a signal's byte; the loop then checks the flag
        // again.
        poll(fds, 2, -1);
    }
    XFreeGC(display, gc);
    XDestroyWindow(display, top);
    XCloseDisplay(display);
    return 0;
}
