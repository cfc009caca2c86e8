// zuv-mapwatch: starts a program and tells how long it took until a window
// whose name starts with a given text was mapped on the X display.
//
//   zuv-mapwatch NAME-PREFIX TIMEOUT-MS program [arguments...]
//
// Prints the milliseconds from the start of the program (fork) to the map of
// the window and ends the program with SIGTERM (waiting for it, as it closes
// the ordinary way). The watch is set up on the root window before the
// program starts, so no map is missed; a window manager's frame is looked
// into. MAPWATCH_VERBOSE=1 tells every map on the way. Exit status 0, or 1
// with a message when no such window came within the timeout (or the
// program ended first).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int ignore_errors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0; // a window went away while it was looked at
}

// The window or one of its children (a frame's client) has a name that
// starts with prefix.
static int named(Display* d, Window w, const char* prefix, int depth) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = NULL;
  if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success && data) {
    int hit = strncmp((const char*)data, prefix, strlen(prefix)) == 0;
    XFree(data);
    if (hit) return 1;
  }
  char* name = NULL;
  if (XFetchName(d, w, &name) && name) {
    int hit = strncmp(name, prefix, strlen(prefix)) == 0;
    XFree(name);
    if (hit) return 1;
  }
  if (depth >= 3) return 0;
  Window root, parent, *children = NULL;
  unsigned int count = 0;
  int hit = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !hit; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
        hit = named(d, children[i], prefix, depth + 1);
    }
    if (children) XFree(children);
  }
  return hit;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s NAME-PREFIX TIMEOUT-MS program [arguments...]\n", argv[0]);
    return 2;
  }
  const char* prefix = argv[1];
  const double timeout = atof(argv[2]);
  const int verbose = getenv("MAPWATCH_VERBOSE") != NULL;
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "zuv-mapwatch: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);

  const double start = now_ms();
  pid_t child = fork();
  if (child == 0) {
    close(ConnectionNumber(d));
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  if (child < 0) return 1;

  int found = 0;
  double at = 0;
  while (!found) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != MapNotify || e.xmap.event != root) continue;
      if (verbose) {
        Window r, parent, *children = NULL;
        unsigned int count = 0;
        char* name = NULL;
        Window client = e.xmap.window;
        if (XQueryTree(d, client, &r, &parent, &children, &count) && count > 0) client = children[0];
        if (children) XFree(children);
        XFetchName(d, client, &name);
        fprintf(stderr, "%.1f ms: window 0x%lx mapped (%s)\n", now_ms() - start, e.xmap.window, name ? name : "");
        if (name) XFree(name);
      }
      if (named(d, e.xmap.window, prefix, 0)) {
        at = now_ms();
        found = 1;
        break;
      }
    }
    if (found) break;
    int status;
    if (waitpid(child, &status, WNOHANG) == child) {
      fprintf(stderr, "zuv-mapwatch: %s ended before its window was mapped\n", argv[3]);
      return 1;
    }
    const double left = timeout - (now_ms() - start);
    if (left <= 0) {
      fprintf(stderr, "zuv-mapwatch: no window named \"%s...\" within %.0f ms\n", prefix, timeout);
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return 1;
    }
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, left < 50 ? (int)left + 1 : 50);
  }
  printf("%.1f\n", at - start);
  fflush(stdout);
  kill(child, SIGTERM);
  int status;
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(child, &status, WNOHANG) == child) return 0;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return 0;
}
