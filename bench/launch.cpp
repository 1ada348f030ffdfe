// Starts a program under X and times it to its first window:
//   launch <result file> <program> [arguments...]
// Writes "<pid> <milliseconds>" to the result file when the first top-level
// window of the program is mapped (counted from just before the fork), then
// waits for the program to end and exits with its status.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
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
    return 0; // a window may be gone before its property is read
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
    XSetErrorHandler(ignoreErrors);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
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

    bool mapped = false;
    while (!mapped) {
        int status;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "launch: the program ended before showing a window\n");
            return exitStatus(status);
        }
        if (now() - start > 30000) {
            std::fprintf(stderr, "launch: no window in 30 s\n");
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return 1;
        }
        while (XPending(display) > 0 && !mapped) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.event != DefaultRootWindow(display))
                continue;
            const double at = now();
            if (windowPid(display, event.xmap.window, pidAtom) != child)
                continue;
            if (FILE *out = std::fopen(argv[1], "w")) {
                std::fprintf(out, "%d %.1f\n", int(child), at - start);
                std::fclose(out);
            }
            mapped = true;
        }
        if (!mapped) {
            pollfd x{ConnectionNumber(display), POLLIN, 0};
            poll(&x, 1, 5);
        }
    }
    XCloseDisplay(display);
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return exitStatus(status);
}
