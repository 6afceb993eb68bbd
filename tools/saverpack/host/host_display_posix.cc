/*
 * Loads libX11 at run time with dlopen and looks up each needed call by name, so only a watch
 * needs the library. WatchDisplay loads it, opens the display and hands both to XDisplayWatch,
 * which owns them and releases them in its destructor. The watch selects substructure events on
 * the root, records the root's children already mapped, and Update then adds the window of each
 * MapNotify on the root as it drains the queue. Take reads captions still empty and hands the list
 * over, with each window listed once by id.
 */
#include <dlfcn.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "saverpack/host/host_display.h"

namespace saverpack {
namespace {

// The calls taken from the X library, looked up once the library is loaded.
struct XLibrary {
  void* handle = nullptr;
  decltype(&XOpenDisplay) open_display = nullptr;
  decltype(&XCloseDisplay) close_display = nullptr;
  decltype(&XDefaultRootWindow) default_root = nullptr;
  decltype(&XSelectInput) select_input = nullptr;
  decltype(&XPending) pending = nullptr;
  decltype(&XNextEvent) next_event = nullptr;
  decltype(&XQueryTree) query_tree = nullptr;
  decltype(&XGetWindowAttributes) get_attributes = nullptr;
  decltype(&XFree) free = nullptr;
  decltype(&XInternAtom) intern_atom = nullptr;
  decltype(&XGetWindowProperty) get_property = nullptr;
  decltype(&XGetClassHint) get_class_hint = nullptr;
  decltype(&XSetErrorHandler) set_error_handler = nullptr;

  // Casts the dlsym result to the member's own function-pointer type; false when the name is not
  // found.
  template <typename Function>
  bool Take(Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
  }

  bool Load() {
    // RTLD_NOW resolves the library's symbols at load and RTLD_LOCAL keeps them out of the global
    // namespace. The && chain stops at the first missing name and leaves later pointers null, so
    // the handle may be open on failure; WatchDisplay closes it.
    handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    return handle != nullptr && Take(open_display, "XOpenDisplay") &&
           Take(close_display, "XCloseDisplay") && Take(default_root, "XDefaultRootWindow") &&
           Take(select_input, "XSelectInput") && Take(pending, "XPending") &&
           Take(next_event, "XNextEvent") && Take(query_tree, "XQueryTree") &&
           Take(get_attributes, "XGetWindowAttributes") && Take(free, "XFree") &&
           Take(intern_atom, "XInternAtom") && Take(get_property, "XGetWindowProperty") &&
           Take(get_class_hint, "XGetClassHint") && Take(set_error_handler, "XSetErrorHandler");
  }
};

// A window that is gone before its caption is read is no error here.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

class XDisplayWatch : public DisplayWatch {
 public:
  // Order matters here: the error handler is installed before any property is read, and input is
  // selected on the root before the existing children are listed, so a window mapped in between is
  // seen by the event or the listing, and Add drops the second sighting.
  XDisplayWatch(XLibrary x, Display* display) : x_(x), display_(display) {
    root_ = x_.default_root(display_);
    x_.set_error_handler(IgnoreError);
    // With only_if_exists False the atoms are created when absent, so both are always usable in
    // Property.
    utf8_name_ = x_.intern_atom(display_, "_NET_WM_NAME", False);
    utf8_string_ = x_.intern_atom(display_, "UTF8_STRING", False);
    x_.select_input(display_, root_, SubstructureNotifyMask);
    AddMappedChildren();
  }
  ~XDisplayWatch() override {
    x_.close_display(display_);
    dlclose(x_.handle);
  }

  // XPending never blocks. Only MapNotify events reported to the root itself (xmap.event ==
  // root_), that is direct children of the root, are kept; every other event is dropped.
  void Update() override {
    while (x_.pending(display_) > 0) {
      XEvent event;
      x_.next_event(display_, &event);
      if (event.type == MapNotify && event.xmap.event == root_) Add(event.xmap.window);
    }
  }

  // Update runs first so windows mapped since the last call are included; captions empty at Add
  // are read again, as a program may set its title after mapping.
  std::vector<ShownWindow> Take() override {
    Update();
    for (ShownWindow& window : shown_) {
      if (window.caption.empty()) window.caption = Caption(window.id);
    }
    std::vector<ShownWindow> taken = std::move(shown_);
    // The moved-from vector is only valid, not surely empty; clear starts the next round empty.
    shown_.clear();
    return taken;
  }

 private:
  // A child counts as shown when its map_state is IsViewable or IsUnviewable. If XQueryTree fails
  // nothing is added; the child array is freed with XFree.
  void AddMappedChildren() {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!x_.query_tree(display_, root_, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (x_.get_attributes(display_, children[i], &attributes) &&
          attributes.map_state != IsUnmapped) {
        Add(children[i]);
      }
    }
    if (children != nullptr) x_.free(children);
  }

  // A linear search by id keeps the list free of duplicates, so a window unmapped and mapped again
  // before Take appears once.
  void Add(Window id) {
    const bool known = std::any_of(shown_.begin(), shown_.end(),
                                   [id](const ShownWindow& window) { return window.id == id; });
    if (!known) shown_.push_back({id, Caption(id), Program(id)});
  }

  // Reads at most 1024 32-bit units (4096 bytes) without deleting the property. Only 8-bit format
  // data becomes text, so any other format yields "", but the data is freed whenever the call
  // returned some.
  std::string Property(Window id, Atom name, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (x_.get_property(display_, id, name, 0, 1024, False, type, &actual, &format, &count,
                        &after, &data) == Success &&
        data != nullptr) {
      if (format == 8) text.assign(reinterpret_cast<char*>(data), count);
      x_.free(data);
    }
    return text;
  }

  // Prefers _NET_WM_NAME as UTF8_STRING; when that is empty or missing, falls back to WM_NAME of
  // any type.
  std::string Caption(Window id) {
    std::string caption = Property(id, utf8_name_, utf8_string_);
    return caption.empty() ? Property(id, XA_WM_NAME, AnyPropertyType) : caption;
  }

  // The program is the res_name half of WM_CLASS; both returned strings are freed.
  std::string Program(Window id) {
    XClassHint hint{};
    std::string program;
    if (x_.get_class_hint(display_, id, &hint)) {
      if (hint.res_name != nullptr) program = hint.res_name;
      if (hint.res_name != nullptr) x_.free(hint.res_name);
      if (hint.res_class != nullptr) x_.free(hint.res_class);
    }
    return program;
  }

  XLibrary x_;
  Display* display_;
  Window root_ = 0;
  Atom utf8_name_ = 0, utf8_string_ = 0;
  std::vector<ShownWindow> shown_;
};

}  // namespace

// Ownership of the library handle and the display passes to the watch only on success; each
// failure path closes what it opened and sets `failure`.
std::unique_ptr<DisplayWatch> WatchDisplay(const std::string& name, std::string& failure) {
  XLibrary x;
  if (!x.Load()) {
    if (x.handle != nullptr) dlclose(x.handle);
    failure = "the X library libX11.so.6 cannot be loaded (install libx11-6)";
    return nullptr;
  }
  Display* display = x.open_display(name.c_str());
  if (display == nullptr) {
    dlclose(x.handle);
    failure = "cannot connect to the X display " + name;
    return nullptr;
  }
  return std::make_unique<XDisplayWatch>(x, display);
}

}  // namespace saverpack
