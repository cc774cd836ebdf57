/*
 * Lets a test watch and drive an X server from outside the program being shown. Most functions
 * open a connection of their own by display name, ask or send something, and close it again;
 * ServerGeometry and WindowClass instead use the connection SDL holds for the given window and
 * leave it open. The waiting functions poll with Pause between tries and report false when their
 * time is up.
 */
#include "support/x_server.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <chrono>
#include <thread>

namespace {

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

// A window that goes away while it is looked at is no failure of the test; Xlib's own handler
// would end the process.
int IgnoreError(::Display*, XErrorEvent*) { return 0; }

// A loaded machine's X server may refuse a connection for a moment (its backlog full while other
// tests start their own servers and windows): try again for a few seconds before giving up.
::Display* Open(const std::string& display) {
  // The handler holds for the whole process, and for SDL's connection too, not just for the one
  // opened here.
  XSetErrorHandler(IgnoreError);
  // 500 tries with 10 ms between them: about five seconds.
  for (int i = 0; i < 500; ++i) {
    if (::Display* x = XOpenDisplay(display.c_str())) return x;
    Pause();
  }
  return nullptr;
}

}  // namespace

bool XServerAnswers(const std::string& display) {
  ::Display* x = Open(display);
  if (x) XCloseDisplay(x);
  return x != nullptr;
}

bool WaitForWindowManager(const std::string& display) {
  ::Display* x = Open(display);
  if (!x) return false;
  // A window manager following the EWMH convention sets this property on the root window, so its
  // presence shows that one is running.
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  bool found = false;
  // Up to 1000 tries 10 ms apart, about ten seconds.
  for (int i = 0; i < 1000 && !found; ++i) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, AnyPropertyType, &type, &format, &count,
                       &after, &data);
    if (data) XFree(data);
    // An absent property is no error: the call succeeds with a count of 0.
    found = count > 0;
    if (!found) Pause();
  }
  XCloseDisplay(x);
  return found;
}

bool WaitForShownWindow(const std::string& display) {
  ::Display* x = Open(display);
  if (!x) return false;
  bool found = false;
  for (int i = 0; i < 1000 && !found; ++i) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    // Asked afresh on each try, as windows come and go. Only direct children of the root are
    // looked at; under a window manager these may be its frames around the program's windows.
    XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count);
    for (unsigned int c = 0; c < count; ++c) {
      XWindowAttributes a;
      // The attributes call fails for a window destroyed since the list was made, and `a` is then
      // not read.
      if (XGetWindowAttributes(x, children[c], &a) && a.map_state == IsViewable) found = true;
    }
    if (children) XFree(children);
    if (!found) Pause();
  }
  XCloseDisplay(x);
  return found;
}

SDL_Rect ServerGeometry(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL requires the version to be filled in before the call, to know which layout of the struct
  // the caller has.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  ::Display* x = info.info.x11.display;
  // Sends SDL's waiting requests and lets the server handle them, so that a move or resize just
  // asked for is not missed merely because it was still queued.
  XSync(x, False);
  XWindowAttributes attributes;
  XGetWindowAttributes(x, info.info.x11.window, &attributes);
  int rootX = 0, rootY = 0;
  Window child;
  // The window's own x and y are relative to its parent, which may be a window manager's frame, so
  // its corner (0, 0) is translated to root coordinates instead.
  XTranslateCoordinates(x, info.info.x11.window, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
  return {rootX, rootY, attributes.width, attributes.height};
}

unsigned long ScreenPixel(const std::string& display, int px, int py) {
  ::Display* x = Open(display);
  if (!x) return 0;
  XImage* image = XGetImage(x, DefaultRootWindow(x), px, py, 1, 1, AllPlanes, ZPixmap);
  // Keeps the low 24 bits, the colour on a usual 24-bit display. A failed read gives 0, the same
  // as a black pixel.
  const unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xffffff : 0;
  if (image) XDestroyImage(image);
  XCloseDisplay(x);
  return pixel;
}

std::string WindowClass(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return "";
  XClassHint hint{};
  if (!XGetClassHint(info.info.x11.display, info.info.x11.window, &hint)) return "";
  // Copied before the strings are freed; Xlib allocates both names and leaves freeing them to the
  // caller.
  const std::string name = hint.res_class ? hint.res_class : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return name;
}

namespace {

// XTEST's one call, from its library loaded when first needed (the tests link Xlib alone).
using FakeKeyEvent = int (*)(::Display*, unsigned int, int, unsigned long);
FakeKeyEvent XTestFakeKey() {
  // Looked up once; a missing library is remembered as null, and PressKey then returns false
  // without connecting.
  static FakeKeyEvent fake = [] {
    void* library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<FakeKeyEvent>(dlsym(library, "XTestFakeKeyEvent")) : nullptr;
  }();
  return fake;
}

}  // namespace

bool PressKey(const std::string& display, const std::string& keysym) {
  const FakeKeyEvent fake = XTestFakeKey();
  ::Display* x = fake ? Open(display) : nullptr;
  if (!x) return false;
  const KeyCode code = XKeysymToKeycode(x, XStringToKeysym(keysym.c_str()));
  fake(x, code, True, CurrentTime);
  // Sends the press now; otherwise it could sit in Xlib's buffer and reach the server together
  // with the release.
  XFlush(x);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  fake(x, code, False, CurrentTime);
  // Waits until the server has handled the release before the connection closes.
  XSync(x, False);
  XCloseDisplay(x);
  // Code 0 means that no key of the server's keyboard carries this keysym.
  return code != 0;
}

bool AskToClose(const std::string& display) {
  ::Display* x = Open(display);
  if (!x) return false;
  const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
  const Atom close = XInternAtom(x, "WM_DELETE_WINDOW", False);
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count);
  bool sent = false;
  for (unsigned int c = 0; c < count && !sent; ++c) {
    Atom* atoms = nullptr;
    int n = 0;
    // Windows that list no protocols are passed over; the request goes only to one that announces
    // WM_DELETE_WINDOW, and the search ends at the first that is sent it.
    if (!XGetWMProtocols(x, children[c], &atoms, &n)) continue;
    for (int i = 0; i < n && !sent; ++i) {
      if (atoms[i] != close) continue;
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = children[c];
      event.xclient.message_type = protocols;
      // Format 32 means the data is read as the longs in data.l, with the protocol's atom first
      // and a time second.
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(close);
      event.xclient.data.l[1] = CurrentTime;
      // With an empty event mask the server delivers the event to the client that created the
      // window.
      sent = XSendEvent(x, children[c], False, NoEventMask, &event) != 0;
    }
    XFree(atoms);
  }
  if (children) XFree(children);
  XSync(x, False);
  XCloseDisplay(x);
  return sent;
}
