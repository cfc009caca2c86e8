// zuv-inputwatch: how long a program on an X display keeps the user waiting,
// up to the first input it answers.
//
//   zuv-inputwatch start NAME-PREFIX TIMEOUT-MS program [arguments...]
//     Starts the program and waits for the map of its window whose name
//     starts with NAME-PREFIX; at once clicks on that window's first menu
//     title and waits for the menu to open (the map of a pop-up window).
//     Prints two figures in milliseconds from the start (fork): the map of
//     the window and the opened menu. Ends the program with SIGTERM (waiting
//     for it, as it closes the ordinary way).
//   zuv-inputwatch key NAME-PREFIX TIMEOUT-MS KEYSYM
//     On a running program: presses KEYSYM (to the window that has the
//     focus, say Return on a question), waits for that window to go (an
//     unmap; at most 2 s), then clicks on the first menu title of the
//     window named NAME-PREFIX... and waits for the menu. Prints the
//     milliseconds from the key to the opened menu, then closes the menu
//     with Escape.
//
// The click goes through the XTEST extension, as a user's would, at
// INPUTWATCH_AT="x,y" in the window (default 14,10: the first title of a
// menu bar at the top of the window). The watch is set up on the root window
// before anything is sent, so no map is missed; a window manager's frame is
// looked into. INPUTWATCH_VERBOSE=1 tells every map and unmap on the way.
// Exit status 0, or 1 with a message when something did not come within the
// timeout (or the program ended first).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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

static int verbose;

// The window or one of its children (a frame's client) whose name starts
// with prefix, or None.
static Window named(Display* d, Window w, const char* prefix, int depth) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = NULL;
  if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success && data) {
    int hit = strncmp((const char*)data, prefix, strlen(prefix)) == 0;
    XFree(data);
    if (hit) return w;
  }
  char* name = NULL;
  if (XFetchName(d, w, &name) && name) {
    int hit = strncmp(name, prefix, strlen(prefix)) == 0;
    XFree(name);
    if (hit) return w;
  }
  if (depth >= 3) return None;
  Window root, parent, *children = NULL;
  unsigned int count = 0;
  Window hit = None;
  if (XQueryTree(d, w, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && hit == None; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
        hit = named(d, children[i], prefix, depth + 1);
    }
    if (children) XFree(children);
  }
  return hit;
}

static void tell(Display* d, const char* what, Window w, double start) {
  if (!verbose) return;
  char* name = NULL;
  Window r, parent, *children = NULL;
  unsigned int count = 0;
  Window client = w;
  if (XQueryTree(d, w, &r, &parent, &children, &count) && count > 0) client = children[0];
  if (children) XFree(children);
  XFetchName(d, client, &name);
  fprintf(stderr, "%.1f ms: window 0x%lx %s (%s)\n", now_ms() - start, w, what, name ? name : "");
  if (name) XFree(name);
}

// What wait_for looks for among the root window's notifications.
enum Wanted { kNamedMap, kPopupMap, kAnyUnmap };

// Waits for the event; returns the time it was seen (0 on timeout or when
// the child ended). *found receives the window (the named client for
// kNamedMap).
static double wait_for(Display* d, enum Wanted wanted, const char* prefix, double until, pid_t child, double start,
                       Window* found) {
  Window root = DefaultRootWindow(d);
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && e.xmap.event == root) {
        tell(d, "mapped", e.xmap.window, start);
        if (wanted == kPopupMap && e.xmap.override_redirect) {
          if (found) *found = e.xmap.window;
          return now_ms();
        }
        if (wanted == kNamedMap) {
          Window w = named(d, e.xmap.window, prefix, 0);
          if (w != None) {
            if (found) *found = w;
            return now_ms();
          }
        }
      } else if (e.type == UnmapNotify && e.xunmap.event == root) {
        tell(d, "unmapped", e.xunmap.window, start);
        if (wanted == kAnyUnmap) {
          if (found) *found = e.xunmap.window;
          return now_ms();
        }
      }
    }
    int status;
    if (child > 0 && waitpid(child, &status, WNOHANG) == child) {
      fprintf(stderr, "zuv-inputwatch: the program ended first\n");
      return 0;
    }
    const double left = until - now_ms();
    if (left <= 0) return 0;
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, left < 50 ? (int)left + 1 : 50);
  }
}

// A click on the first menu title of the window (see INPUTWATCH_AT).
static void click_menu(Display* d, Window w) {
  int x = 14, y = 10;
  const char* at = getenv("INPUTWATCH_AT");
  if (at) sscanf(at, "%d,%d", &x, &y);
  int rx = 0, ry = 0;
  Window ignored;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &rx, &ry, &ignored);
  XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XFlush(d);
}

static void key(Display* d, KeySym sym) {
  const KeyCode code = XKeysymToKeycode(d, sym);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XFlush(d);
}

static void end_child(pid_t child) {
  int status;
  kill(child, SIGTERM);
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(child, &status, WNOHANG) == child) return;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
}

static int start_mode(Display* d, const char* prefix, double timeout, char** command) {
  const double start = now_ms();
  pid_t child = fork();
  if (child == 0) {
    close(ConnectionNumber(d));
    execvp(command[0], command);
    _exit(127);
  }
  if (child < 0) return 1;
  Window w = None;
  const double mapped = wait_for(d, kNamedMap, prefix, start + timeout, child, start, &w);
  if (mapped == 0) {
    fprintf(stderr, "zuv-inputwatch: no window named \"%s...\" was mapped\n", prefix);
    end_child(child);
    return 1;
  }
  click_menu(d, w);
  const double answered = wait_for(d, kPopupMap, prefix, start + timeout, child, start, NULL);
  if (answered == 0) {
    fprintf(stderr, "zuv-inputwatch: the click on the menu was not answered\n");
    end_child(child);
    return 1;
  }
  printf("%.1f %.1f\n", mapped - start, answered - start);
  fflush(stdout);
  end_child(child);
  return 0;
}

static int key_mode(Display* d, const char* prefix, double timeout, const char* keyName) {
  const KeySym sym = XStringToKeysym(keyName);
  if (sym == NoSymbol) {
    fprintf(stderr, "zuv-inputwatch: no key named %s\n", keyName);
    return 2;
  }
  const Window w = named(d, DefaultRootWindow(d), prefix, 0);
  if (w == None) {
    fprintf(stderr, "zuv-inputwatch: no window named \"%s...\"\n", prefix);
    return 1;
  }
  const double start = now_ms();
  key(d, sym);
  // The click goes in once the window that took the key is gone, so that it
  // cannot reach the program before the key's work has started.
  wait_for(d, kAnyUnmap, prefix, start + 2000, 0, start, NULL);
  click_menu(d, w);
  const double answered = wait_for(d, kPopupMap, prefix, start + timeout, 0, start, NULL);
  if (answered == 0) {
    fprintf(stderr, "zuv-inputwatch: the click on the menu was not answered\n");
    return 1;
  }
  printf("%.1f\n", answered - start);
  fflush(stdout);
  key(d, XK_Escape);
  return 0;
}

int main(int argc, char** argv) {
  const int start = argc >= 5 && strcmp(argv[1], "start") == 0;
  const int keyed = argc == 5 && strcmp(argv[1], "key") == 0;
  if (!start && !keyed) {
    fprintf(stderr,
            "usage: %s start NAME-PREFIX TIMEOUT-MS program [arguments...]\n"
            "       %s key NAME-PREFIX TIMEOUT-MS KEYSYM\n",
            argv[0], argv[0]);
    return 2;
  }
  verbose = getenv("INPUTWATCH_VERBOSE") != NULL;
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "zuv-inputwatch: cannot open the display\n");
    return 1;
  }
  int event, error, major, minor;
  if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
    fprintf(stderr, "zuv-inputwatch: the display has no XTEST extension\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  return start ? start_mode(d, argv[2], atof(argv[3]), argv + 4) : key_mode(d, argv[2], atof(argv[3]), argv[4]);
}
