/*
 * Raises another process's windows by asking the X11 window manager, in builds that have xcb. The
 * function walks the window manager's list of client windows, compares each one's process id
 * property with the wanted pid, and sends an activation request for every match. Without xcb a
 * stub reports that nothing was asked for.
 */
#include "foreground.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#ifdef ZUV_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace zuv {

#ifdef ZUV_HAVE_XCB
namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  // The 1 means "only if it exists": an atom that nobody has created comes back as none, which the
  // caller takes as a missing feature.
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, quint16(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  return atom;
}

}  // namespace

bool BringProcessToForeground(qint64 pid) {
  if (pid <= 0) return false;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen) return false;
  const xcb_atom_t clientList = Atom(c, "_NET_CLIENT_LIST");
  const xcb_atom_t wmPid = Atom(c, "_NET_WM_PID");
  const xcb_atom_t active = Atom(c, "_NET_ACTIVE_WINDOW");
  if (clientList == XCB_ATOM_NONE || wmPid == XCB_ATOM_NONE || active == XCB_ATOM_NONE) return false;

  // The length is counted in 32-bit units, so up to 4096 window ids are read.
  xcb_get_property_reply_t* list = xcb_get_property_reply(
      c, xcb_get_property(c, 0, screen->root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
  if (!list) return false;
  const int n = xcb_get_property_value_length(list) / int(sizeof(xcb_window_t));
  const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
  bool asked = false;
  for (int i = 0; i < n; ++i) {
    xcb_get_property_reply_t* p =
        xcb_get_property_reply(c, xcb_get_property(c, 0, windows[i], wmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    // A window without the property gives a length of 0 and is passed over; the length test must
    // come before the value is read.
    const bool match = p && xcb_get_property_value_length(p) == 4 &&
                       *static_cast<const quint32*>(xcb_get_property_value(p)) == quint32(pid);
    std::free(p);
    if (!match) continue;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = windows[i];
    ev.type = active;
    ev.data.data32[0] = 2;  // a request on the user's behalf
    ev.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root window with the substructure masks, since that is where a window manager
    // listens for such requests.
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ev));
    asked = true;
  }
  std::free(list);
  // xcb buffers requests, so without the flush the messages could stay unsent after the return.
  xcb_flush(c);
  return asked;
}

#else

bool BringProcessToForeground(qint64) { return false; }

#endif

}  // namespace zuv
