// Starts a program under X and times it to its first window on the screen:
//   launch <result file> <program> [arguments...]
// Writes "<pid> <ms to mapped> <ms to first paint>" to the result file, both
// counted from just before the fork: the mapping is the MapNotify of the
// program's first top-level window, the first paint the first damage the
// program draws into that window (the XDamage extension). Then it waits for
// the program to end and exits with its status.
//
// The program is left alone: nothing in it is built for the bench. Damage is
// watched on every top-level window from its creation, one report for each
// drawing, so that none done right after the mapping is missed. The X server
// reports the mapping itself as damage (the window's area laid open), before
// the program can hear of the mapping: that first report is not a paint.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

long windowPid(Display *display, Window window, Atom pidAtom)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success
        && data && count == 1 && format == 32)
        pid = long(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}

int ignoreErrors(Display *, XErrorEvent *)
{
    return 0; // a window may be gone before it is looked at
}

int exitStatus(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s result-file program [arguments...]\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "launch: cannot open the display\n");
        return 2;
    }
    int damageEvent, damageError;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "launch: the X server has no DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);

    const double start = now();
    const pid_t child = fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::perror("launch: exec");
        _exit(127);
    }

    std::map<Window, Damage> damages; // every top-level window made since the fork
    Window shown = None;
    bool laidOpen = false; // the server's report of the mapping has come
    double mappedAt = 0, paintedAt = 0;
    while (paintedAt == 0) {
        int status;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "launch: the program ended before painting a window\n");
            return exitStatus(status);
        }
        if (now() - start > 30000) {
            std::fprintf(stderr, "launch: no window painted in 30 s\n");
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return 1;
        }
        while (XPending(display) > 0 && paintedAt == 0) {
            XEvent event;
            XNextEvent(display, &event);
            const double at = now();
            if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
                // Watched before the program can draw into it.
                damages[event.xcreatewindow.window] =
                    XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles);
                XSync(display, False);
            } else if (event.type == MapNotify && event.xmap.event == root && shown == None) {
                if (windowPid(display, event.xmap.window, pidAtom) != child)
                    continue;
                shown = event.xmap.window;
                mappedAt = at;
                if (!damages.count(shown))
                    damages[shown] = XDamageCreate(display, shown, XDamageReportRawRectangles);
            } else if (event.type == damageEvent + XDamageNotify) {
                const auto *damage = reinterpret_cast<XDamageNotifyEvent *>(&event);
                if (shown == None || damage->drawable != shown)
                    continue;
                if (laidOpen)
                    paintedAt = at;
                else if (!damage->more)
                    laidOpen = true; // the last rectangle of the mapping's report
            }
        }
        if (paintedAt == 0) {
            pollfd x{ConnectionNumber(display), POLLIN, 0};
            poll(&x, 1, 5);
        }
    }
    if (FILE *out = std::fopen(argv[1], "w")) {
        std::fprintf(out, "%d %.1f %.1f\n", int(child), mappedAt - start, paintedAt - start);
        std::fclose(out);
    }
    for (const auto &watched : damages)
        XDamageDestroy(display, watched.second);
    XCloseDisplay(display);
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return exitStatus(status);
}
