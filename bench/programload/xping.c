/*
 * How fast a program's GUI thread answers the X server: sends the window
 * manager's ping (_NET_WM_PING) to a window COUNT times, INTERVAL_MS apart,
 * and times each answer, which a Qt program sends from its GUI thread
 * while it handles its input events.
 *
 *   xping WINDOW COUNT INTERVAL_MS
 *       prints "PING <answered> <median ms> <95th percentile ms> <max ms>";
 *       a ping not answered within 5 s counts as 5000 ms.
 */
#include <X11/Xlib.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#define NO_ANSWER_MS 5000.0

static double now_ms(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

static int compare(const void *a, const void *b)
{
    const double x = *(const double *)a;
    const double y = *(const double *)b;
    return x < y ? -1 : x > y;
}

/* Waits for the answer to ping number serial; its time in ms, or -1. */
static double wait_answer(Display *display, Atom protocols, Atom ping, long serial, double sent)
{
    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == protocols
                && (Atom)event.xclient.data.l[0] == ping && event.xclient.data.l[1] == serial)
                return now_ms() - sent;
        }
        const double left = NO_ANSWER_MS - (now_ms() - sent);
        if (left <= 0)
            return -1.0;
        struct pollfd wait = {fd, POLLIN, 0};
        poll(&wait, 1, (int)left + 1);
    }
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s WINDOW COUNT INTERVAL_MS\n", argv[0]);
        return 2;
    }
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    const int count = atoi(argv[2]);
    const int interval = atoi(argv[3]);
    Display *display = XOpenDisplay(NULL);
    if (display == NULL || count < 1) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    /* The answer goes to the root window with the structure masks. */
    XSelectInput(display, root, StructureNotifyMask);

    double *times = calloc((size_t)count, sizeof(double));
    int answered = 0;
    for (int i = 0; i < count; ++i) {
        XEvent event = {0};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long)ping;
        event.xclient.data.l[1] = i + 1;
        event.xclient.data.l[2] = (long)window;
        const double sent = now_ms();
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
        const double took = wait_answer(display, protocols, ping, i + 1, sent);
        times[i] = took < 0 ? NO_ANSWER_MS : took;
        answered += took >= 0;
        struct timespec pause = {interval / 1000, (interval % 1000) * 1000000L};
        nanosleep(&pause, NULL);
    }
    qsort(times, (size_t)count, sizeof(double), compare);
    printf("PING %d %.1f %.1f %.1f\n", answered, times[count / 2], times[(count * 95) / 100 < count ? (count * 95) / 100 : count - 1],
           times[count - 1]);
    free(times);
    XCloseDisplay(display);
    return 0;
}
