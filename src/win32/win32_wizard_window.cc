#include "win32/win32_wizard_window.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>

#include "win32/later_calls.h"
#include "win32/res/resource_ids.h"
#include "win32/win32_application.h"
#include "wizard/focus_fallback.h"
#include "wizard/text_fit.h"
#include "wizard/wizard_colours.h"
#include "wizard/wizard_keys.h"

namespace scrsetup::win32 {
namespace {

constexpr char kWindowClass[] = "TSCRSetup";
constexpr char kPageClass[] = "TSCRSetupPage";
constexpr char kBandClass[] = "TSCRSetupBand";
constexpr char kDesignCaption[] = "Screen Saver Setup";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = 0;
// Control ids start above IDOK and IDCANCEL, which IsDialogMessage sends for
// Enter and Escape.
constexpr int kFirstControlId = 100;

struct WindowKind {
  const char* class_name;
  DWORD style;
  DWORD ex_style;
};

// By ControlKind. Radio buttons get their tab stop from SyncRadioTabStops;
// buttons notify when they get the focus (BS_NOTIFY), as edit boxes do, and
// the link as LinkProc makes it.
constexpr WindowKind kWindowKinds[] = {
    /* kLabel */ {"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS, 0},
    /* kWrappedLabel */ {"STATIC", SS_LEFT | SS_NOPREFIX, 0},
    /* kLink */
    {"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS | SS_NOTIFY | WS_TABSTOP, 0},
    /* kButton */ {"BUTTON", BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP, 0},
    /* kRadioButton */ {"BUTTON", BS_AUTORADIOBUTTON | BS_NOTIFY, 0},
    /* kEdit */ {"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE},
    /* kMemo */
    {"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP,
     WS_EX_CLIENTEDGE},
    /* kReadOnlyMemo */
    {"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_READONLY | WS_VSCROLL | WS_TABSTOP,
     WS_EX_CLIENTEDGE},
    /* kProgressBar */ {PROGRESS_CLASSA, 0, 0},
};
static_assert(std::size(kWindowKinds) == static_cast<size_t>(ControlKind::kProgressBar) + 1);

constexpr size_t IndexOf(Control control) { return static_cast<size_t>(control); }

// The COLOR_ index of a system colour, by SystemColour.
int SystemIndex(Colour colour) {
  static constexpr int kIndex[] = {COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_WINDOW, COLOR_WINDOWTEXT,
                                   COLOR_HOTLIGHT};
  return kIndex[colour.value];
}

COLORREF ColourRef(Colour colour) {
  if (colour.kind == Colour::kSystem) return GetSysColor(SystemIndex(colour));
  return RGB(colour.value >> 16, (colour.value >> 8) & 0xFF, colour.value & 0xFF);
}

HCURSOR SystemCursor(LPCSTR id) { return LoadCursorA(nullptr, id); }

// Multi-line boxes no longer ask the dialog keys to select their whole text
// when entered by Tab: a licence or readme then stays at its first line
// instead of jumping to its end. Return is left to the dialog keys, which
// report Enter, as from any control that is no button.
LRESULT CALLBACK MemoProc(HWND memo, UINT message, WPARAM wparam, LPARAM lparam) {
  auto edit_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(memo, GWLP_USERDATA));
  LRESULT result = CallWindowProcA(edit_proc, memo, message, wparam, lparam);
  if (message != WM_GETDLGCODE) return result;
  const auto* key = reinterpret_cast<const MSG*>(lparam);
  if (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN) result &= ~DLGC_WANTMESSAGE;
  return result & ~DLGC_HASSETSEL;
}

// The link is a tab stop: while it has the focus it shows the focus
// rectangle around its text, and it reports getting the focus as a button
// does (Enter then opens it, not the default button). The keys that open
// it are the window's (TranslateDialogKeys).
LRESULT CALLBACK LinkProc(HWND link, UINT message, WPARAM wparam, LPARAM lparam) {
  auto static_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(link, GWLP_USERDATA));
  if (message == WM_PAINT && !wparam) {  // the text into the painted area, then the rectangle
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(link, &paint);
    CallWindowProcA(static_proc, link, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    // The link has no border, so its window's size is its client area's
    // (calls the stub imports anyway, where each import costs it room).
    RECT box;
    if (GetFocus() == link && GetWindowRect(link, &box)) {
      box = {0, 0, box.right - box.left, box.bottom - box.top};
      DrawFocusRect(dc, &box);
    }
    EndPaint(link, &paint);
    return 0;
  }
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
    RedrawWindow(link, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  }
  if (message == WM_SETFOCUS) {
    SendMessageA(GetParent(link), WM_COMMAND, MAKEWPARAM(GetWindowLongPtrA(link, GWLP_ID), BN_SETFOCUS),
                 reinterpret_cast<LPARAM>(link));
  }
  return CallWindowProcA(static_proc, link, message, wparam, lparam);
}

// Puts `proc` before the control's own procedure, kept in GWLP_USERDATA.
void Subclass(HWND control, WNDPROC proc) {
  SetWindowLongPtrA(control, GWLP_USERDATA, GetWindowLongPtrA(control, GWLP_WNDPROC));
  SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

// The common controls (the progress bar; the others' themed look) are
// loaded when a window is built instead of being imported: loading them
// starts theming and the display connection, which a silent installation,
// building no window, then never pays. The library stays loaded for the
// rest of the run, as the controls' classes live in it.
void LoadCommonControls() {
  HMODULE library = LoadLibraryA("comctl32.dll");
  using InitCall = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  auto init = library ? reinterpret_cast<InitCall>(reinterpret_cast<void*>(
                            GetProcAddress(library, "InitCommonControlsEx")))
                      : nullptr;
  const INITCOMMONCONTROLSEX common_controls = {sizeof(common_controls), ICC_PROGRESS_CLASS};
  if (init) init(&common_controls);
}

// The window's size for a client area of the layout's size at `scale`.
// Windows 10 1607 and later measure the frame at that DPI, as a window
// aware of each monitor's DPI must; older versions at the system's.
SIZE WindowSize(const DpiScale& scale) {
  using Adjust = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  RECT bounds = {0, 0, scale(kClientWidth), scale(kClientHeight)};
  const auto adjust = LaterCall<Adjust>("user32.dll", "AdjustWindowRectExForDpi");
  if (!adjust || !adjust(&bounds, kStyle, FALSE, kExStyle, scale.dpi())) {
    AdjustWindowRectEx(&bounds, kStyle, FALSE, kExStyle);
  }
  return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
}

}  // namespace

Win32WizardWindow::Win32WizardWindow(HINSTANCE instance, WizardEvents& events,
                                     Win32Application& app)
    : events_(events),
      app_(app),
      scale_(DpiScale::OfScreen()),
      instance_(instance),
      resources_(instance, scale_),
      colours_(ChooseWizardColours({})) {
  LoadCommonControls();
  RegisterClasses(instance);
  const SIZE size = WindowSize(scale_);
  window_ = CreateWindowExA(kExStyle, kWindowClass, kDesignCaption, kStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr, instance, this);
  if (window_) CreateChildren(instance);
}

Win32WizardWindow::~Win32WizardWindow() {
  if (window_) DestroyWindow(window_);
}

void Win32WizardWindow::RegisterClasses(HINSTANCE instance) {
  WNDCLASSEXA window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = SystemCursor(IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kWindowClass;
  window_class.hIcon = static_cast<HICON>(
      LoadImageA(instance, MAKEINTRESOURCEA(IDI_SETUP_ICON), IMAGE_ICON,
                 GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
  window_class.hIconSm = static_cast<HICON>(
      LoadImageA(instance, MAKEINTRESOURCEA(IDI_SETUP_ICON), IMAGE_ICON,
                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  RegisterClassExA(&window_class);

  // The pages and the header band: containers that hand their controls'
  // notifications to the window.
  WNDCLASSEXA pane_class = {};
  pane_class.cbSize = sizeof(pane_class);
  pane_class.lpfnWndProc = PaneProc;
  pane_class.hInstance = instance;
  pane_class.hCursor = SystemCursor(IDC_ARROW);
  pane_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  pane_class.lpszClassName = kPageClass;
  RegisterClassExA(&pane_class);
  pane_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  pane_class.lpszClassName = kBandClass;
  RegisterClassExA(&pane_class);
}

// In the core's reading order, which makes the z-order: the tab order, and
// the label a screen reader names the box after it by.
void Win32WizardWindow::CreateChildren(HINSTANCE instance) {
  for (Control control : kReadingOrder) {
    controls_[IndexOf(control)] = CreateControl(instance, LayoutOf(control));
  }
  header_picture_ = CreatePicture(instance, kHeaderPicture, SS_BITMAP, IMAGE_BITMAP,
                                  resources_.header_picture());
  folder_picture_ =
      CreatePicture(instance, kFolderPicture, SS_ICON, IMAGE_ICON, resources_.folder_icon());
  SyncRadioTabStops();
  FitControlsToTexts();
}

// Panes are made when the first control on them is, so that they take their
// place in the tab order between the controls before and after them.
HWND Win32WizardWindow::PaneWindow(HINSTANCE instance, Pane pane) {
  if (pane == Pane::kWindow) return window_;
  const bool is_band = pane == Pane::kBand;
  HWND& slot = is_band ? band_ : pages_[static_cast<size_t>(pane)];
  if (!slot) {
    const RECT box = PaneBox(pane);
    // Pages are made hidden: which one shows first is the core's choice.
    slot = CreateWindowExA(WS_EX_CONTROLPARENT, is_band ? kBandClass : kPageClass, "",
                           WS_CHILD | WS_CLIPCHILDREN | (is_band ? WS_VISIBLE : 0), box.left,
                           box.top, box.right - box.left, box.bottom - box.top, window_, nullptr,
                           instance, nullptr);
  }
  return slot;
}

RECT Win32WizardWindow::BoxOf(const Box& box) const {
  return scale_.Rect(box.x, box.y, box.width, box.height);
}

RECT Win32WizardWindow::PaneBox(Pane pane) const {
  // Static: a temporary box would be copied from writable data.
  static constexpr Box kBandBox{0, 0, kClientWidth, kBandHeight};
  return BoxOf(pane == Pane::kBand ? kBandBox : kNotebookBox);
}

HFONT Win32WizardWindow::FontOf(Control control, const WizardResources& resources) const {
  return control == Control::lbTitle ? resources.title_font()
         : control == Control::Link  ? resources.link_font()
                                     : resources.text_font();
}

HWND Win32WizardWindow::CreateControl(HINSTANCE instance, const ControlLayout& layout) {
  const WindowKind& kind = kWindowKinds[static_cast<size_t>(layout.kind)];
  DWORD style = WS_CHILD | kind.style;
  if (!(layout.flags & kHidden)) style |= WS_VISIBLE;
  if (layout.flags & kDisabled) style |= WS_DISABLED;
  if (!(layout.flags & kContinuesGroup)) style |= WS_GROUP;
  const RECT box = BoxOf(layout.box);
  HWND control = CreateWindowExA(
      kind.ex_style, kind.class_name, "", style, box.left, box.top, box.right - box.left,
      box.bottom - box.top, PaneWindow(instance, layout.pane),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + IndexOf(layout.control))),
      instance, nullptr);
  if (!control) return nullptr;
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(layout.control, resources_)),
               FALSE);
  if (layout.flags & kChecked) SendMessageA(control, BM_SETCHECK, BST_CHECKED, 0);
  if (layout.kind == ControlKind::kMemo || layout.kind == ControlKind::kReadOnlyMemo) {
    // Texts of any length, not only the default 32 K.
    SendMessageA(control, EM_SETLIMITTEXT, 0, 0);
    Subclass(control, MemoProc);
  }
  if (layout.kind == ControlKind::kLink) Subclass(control, LinkProc);
  return control;
}

HWND Win32WizardWindow::CreatePicture(HINSTANCE instance, const PictureLayout& layout, DWORD style,
                                      UINT type, HANDLE picture) {
  const RECT box = BoxOf(layout.box);
  HWND control = CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE | style, box.left,
                                 box.top, box.right - box.left, box.bottom - box.top,
                                 PaneWindow(instance, layout.pane), nullptr, instance, nullptr);
  // The picture is made at the scaled size already, so the control shows it
  // unstretched; it stays owned by resources_.
  if (control && picture) {
    SendMessageA(control, STM_SETIMAGE, type, reinterpret_cast<LPARAM>(picture));
  }
  return control;
}

HWND Win32WizardWindow::Handle(Control control) const { return controls_[IndexOf(control)]; }

void Win32WizardWindow::ShowCentred() {
  if (!window_) return;
  RECT bounds;
  GetWindowRect(window_, &bounds);
  int left = (GetSystemMetrics(SM_CXSCREEN) - (bounds.right - bounds.left)) / 2;
  int top = (GetSystemMetrics(SM_CYSCREEN) - (bounds.bottom - bounds.top)) / 2;
  SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(window_, SW_SHOW);
  // Activation may come before the controls count as visible.
  KeepFocusUsable();
  UpdateWindow(window_);
}

// Space on the link, which takes no key itself, is reported (once while
// held); Enter on it reaches PressEnter as from any control but a button.
bool Win32WizardWindow::TranslateDialogKeys(MSG& message) {
  if (!window_) return false;
  if (message.message == WM_KEYDOWN && message.wParam == VK_SPACE &&
      message.hwnd == Handle(Control::Link)) {
    if (!(message.lParam & (1 << 30))) events_.SpacePressed(Control::Link);
    return true;
  }
  return IsDialogMessageA(window_, &message);
}

void Win32WizardWindow::SetWaitCursor(bool waiting) {
  waiting_ = waiting;
  SetCursor(SystemCursor(waiting ? IDC_WAIT : IDC_ARROW));
}

void Win32WizardWindow::SetColours(const WizardColours& colours) {
  colours_ = colours;
  if (!window_ || !IsDark()) return;
  face_brush_ = ScopedBrush(CreateSolidBrush(ColourRef(colours_.face)));
  band_brush_ = ScopedBrush(CreateSolidBrush(ColourRef(colours_.band)));
  edit_brush_ = ScopedBrush(CreateSolidBrush(ColourRef(colours_.edit)));
  ApplyDarkLook();
  RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

// Dark parts the system draws itself: the title bar (Windows 10 and later;
// the attribute had another number before build 18985), the classes'
// backgrounds, the scroll bars of the text boxes. Radio buttons and the
// progress bar are drawn classically, which takes the window's colours;
// push buttons are drawn by the window (PaintButton).
void Win32WizardWindow::ApplyDarkLook() {
  using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  constexpr DWORD kDarkTitleBar = 20, kDarkTitleBarBefore18985 = 19;
  if (auto set = LaterCallLoading<SetAttribute>("dwmapi.dll", "DwmSetWindowAttribute")) {
    const BOOL dark = TRUE;
    if (FAILED(set(window_, kDarkTitleBar, &dark, sizeof(dark)))) {
      set(window_, kDarkTitleBarBefore18985, &dark, sizeof(dark));
    }
  }
  SetClassLongPtrA(window_, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(face_brush_.get()));
  SetClassLongPtrA(pages_[0], GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(face_brush_.get()));
  SetClassLongPtrA(band_, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(band_brush_.get()));
  using SetTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  auto set_theme = LaterCallLoading<SetTheme>("uxtheme.dll", "SetWindowTheme");
  for (const ControlLayout& layout : kControlLayouts) {
    HWND control = Handle(layout.control);
    if (!set_theme || !control) continue;
    if (layout.kind == ControlKind::kRadioButton || layout.kind == ControlKind::kProgressBar) {
      set_theme(control, L"", L"");
    } else if (layout.kind == ControlKind::kMemo || layout.kind == ControlKind::kReadOnlyMemo) {
      set_theme(control, L"DarkMode_Explorer", nullptr);
    }
  }
  HWND bar = Handle(Control::ProgressBar);
  SendMessageA(bar, PBM_SETBARCOLOR, 0, ColourRef(colours_.progress));
  SendMessageA(bar, PBM_SETBKCOLOR, 0, ColourRef(colours_.progress_back));
  resources_.PutHeaderPictureOn(instance_, scale_, colours_.band.value);
  SendMessageA(header_picture_, STM_SETIMAGE, IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(resources_.header_picture()));
}

// The whole layout again at `dpi`: panes, controls, fonts and pictures made
// for it, buttons fitted to their texts, and the window's client area the
// layout's size at `dpi`, placed at the system's suggested corner. The new
// fonts and pictures are in place before the old ones go.
void Win32WizardWindow::Rescale(int dpi, const RECT& suggested) {
  scale_ = DpiScale(dpi);
  WizardResources fresh(instance_, scale_);
  if (IsDark()) fresh.PutHeaderPictureOn(instance_, scale_, colours_.band.value);
  auto place = [](HWND window, const RECT& box) {
    SetWindowPos(window, nullptr, box.left, box.top, box.right - box.left, box.bottom - box.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(band_, PaneBox(Pane::kBand));
  for (HWND page : pages_) place(page, PaneBox(PagePane(kLicensePage)));
  for (const ControlLayout& layout : kControlLayouts) {
    HWND control = Handle(layout.control);
    place(control, BoxOf(layout.box));
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(layout.control, fresh)),
                 TRUE);
  }
  place(header_picture_, BoxOf(kHeaderPicture.box));
  SendMessageA(header_picture_, STM_SETIMAGE, IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(fresh.header_picture()));
  place(folder_picture_, BoxOf(kFolderPicture.box));
  SendMessageA(folder_picture_, STM_SETIMAGE, IMAGE_ICON,
               reinterpret_cast<LPARAM>(fresh.folder_icon()));
  resources_ = std::move(fresh);
  FitControlsToTexts();
  const SIZE size = WindowSize(scale_);
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, size.cx, size.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void Win32WizardWindow::SetCaption(const std::string& caption) {
  if (window_) SetWindowTextA(window_, caption.c_str());
}

void Win32WizardWindow::SetText(Control control, const std::string& text) {
  HWND handle = Handle(control);
  if (!handle) return;
  SetWindowTextA(handle, text.c_str());
  if (FollowsItsText(control)) FitControlsToTexts();
}

std::string Win32WizardWindow::Text(Control control) {
  HWND handle = Handle(control);
  if (!handle) return std::string();
  // The controls are the stub's own, so their messages answer what
  // GetWindowTextLengthA and GetWindowTextA would, without two imports.
  const int length = static_cast<int>(SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0));
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length), '\0');
  // The string's terminating NUL gives room for the one WM_GETTEXT writes.
  const int copied = static_cast<int>(SendMessageA(handle, WM_GETTEXT, static_cast<WPARAM>(length + 1),
                                                   reinterpret_cast<LPARAM>(text.data())));
  text.resize(static_cast<size_t>(std::clamp(copied, 0, length)));
  return text;
}

void Win32WizardWindow::SetVisible(Control control, bool visible) {
  HWND handle = Handle(control);
  if (!handle) return;
  ShowWindow(handle, visible ? SW_SHOWNA : SW_HIDE);
  KeepFocusUsable();
}

void Win32WizardWindow::SetEnabled(Control control, bool enabled) {
  HWND handle = Handle(control);
  if (!handle) return;
  EnableWindow(handle, enabled);
  KeepFocusUsable();
}

bool Win32WizardWindow::IsChecked(Control control) {
  HWND handle = Handle(control);
  return handle && SendMessageA(handle, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// A box the core puts the focus on has its text selected, as when entered
// by Tab: a folder typed there replaces the one offered.
void Win32WizardWindow::Focus(Control control) {
  HWND handle = Handle(control);
  if (!handle) return;
  chosen_focus_ = handle;
  if (GetActiveWindow() == window_) MoveFocus(handle, true);
  KeepFocusUsable();
}

void Win32WizardWindow::ShowPage(WizardPage shown) {
  const int index = shown;
  if (!window_ || index < 0 || index >= kPageCount) return;
  ShowWindow(pages_[static_cast<size_t>(index)], SW_SHOWNA);
  for (int page = 0; page < kPageCount; ++page) {
    if (page != index) ShowWindow(pages_[static_cast<size_t>(page)], SW_HIDE);
  }
  KeepFocusUsable();
}

void Win32WizardWindow::SetProgress(int position, int maximum) {
  HWND bar = Handle(Control::ProgressBar);
  if (!bar) return;
  SendMessageA(bar, PBM_SETRANGE32, 0, maximum);
  SendMessageA(bar, PBM_SETPOS, position, 0);
}

void Win32WizardWindow::RepaintProgress() {
  HWND bar = Handle(Control::ProgressBar);
  if (bar && IsWindowVisible(bar)) UpdateWindow(bar);
}

void Win32WizardWindow::SetWindowEnabled(bool enabled) {
  if (!window_) return;
  EnableWindow(window_, enabled);
  if (enabled) KeepFocusUsable();
}

void Win32WizardWindow::Close() {
  if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
}

void Win32WizardWindow::HideForExit() {
  if (!window_) return;
  SetWindowLongA(window_, GWL_STYLE, WS_POPUP);
  SetWindowPos(window_, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

LRESULT CALLBACK Win32WizardWindow::WindowProc(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32WizardWindow*>(
        reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32WizardWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self) return DefWindowProcA(window, message, wparam, lparam);
  return self->HandleMessage(message, wparam, lparam);
}

LRESULT CALLBACK Win32WizardWindow::PaneProc(HWND pane, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_NEXTDLGCTL:  // Tab in a multi-line box
      return SendMessageA(GetParent(pane), message, wparam, lparam);
    case WM_CLOSE:  // Escape in a multi-line box
      return SendMessageA(GetParent(pane), WM_COMMAND, IDCANCEL, 0);
    default:
      return DefWindowProcA(pane, message, wparam, lparam);
  }
}

LRESULT Win32WizardWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return ColourStatic(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_CTLCOLOREDIT:
      if (IsDark()) return ColourEdit(reinterpret_cast<HDC>(wparam));
      break;
    case WM_CTLCOLORBTN:  // around a push button
      if (IsDark()) return reinterpret_cast<LRESULT>(face_brush_.get());
      break;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lparam));
    case WM_NEXTDLGCTL:
      if (LOWORD(lparam)) {
        MoveFocus(reinterpret_cast<HWND>(wparam), false);
      } else {
        MoveFocus(GetNextDlgTabItem(window_, GetFocus(), wparam != 0), true);
      }
      return 0;
    case WM_SETCURSOR:
      if (waiting_) {
        SetCursor(SystemCursor(IDC_WAIT));
        return TRUE;
      }
      if (reinterpret_cast<HWND>(wparam) == Handle(Control::Link)) {
        // IDC_HAND is missing before Windows 98 and 2000.
        HCURSOR hand = SystemCursor(IDC_HAND);
        SetCursor(hand ? hand : SystemCursor(IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_SETFOCUS:
      // On activation DefWindowProc focuses the window itself, which takes
      // no keys; the focus goes on to a control.
      RestoreFocus();
      return 0;
    case WM_PAINT:
      PaintLines();
      return 0;
    // Moved to a monitor of another scale, or the scale changed. Wine also
    // sends it at an unchanged DPI, with a rectangle not to be followed.
    case WM_DPICHANGED:
      if (lparam && HIWORD(wparam) != scale_.dpi()) {
        Rescale(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      }
      return 0;
    case WM_DESTROY:
      SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      band_ = nullptr;
      pages_.fill(nullptr);
      controls_.fill(nullptr);
      chosen_focus_ = nullptr;
      app_.Terminate();
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window_, message, wparam, lparam);
}

void Win32WizardWindow::OnCommand(int id, int code) {
  if (id == IDCANCEL) {  // Escape
    events_.EscapePressed();
    return;
  }
  if (id == IDOK) {  // Enter on a control that does not take it
    PressEnter();
    return;
  }
  const int index = id - kFirstControlId;
  if (index < 0 || index >= kControlCount) return;
  const Control control = static_cast<Control>(index);
  if (code == BN_SETFOCUS || code == EN_SETFOCUS) {
    if (!placing_fallback_focus_) chosen_focus_ = Handle(control);
    MarkDefaultButton(EnterClicks(control));
  } else if (code == BN_CLICKED) {  // STN_CLICKED of the link is the same code
    Click(control);
  }
}

void Win32WizardWindow::Click(Control control) {
  switch (control) {
    case Control::btnNext:
      events_.btnNextClick();
      break;
    case Control::btnBack:
      events_.btnBackClick();
      break;
    case Control::btnCancel:
      events_.btnCancelClick();
      break;
    case Control::btnBrowse:
      events_.btnBrowseClick();
      break;
    case Control::rbAccept:
    case Control::rbNotAccept:
      SyncRadioTabStops();
      events_.rbAcceptClick();
      break;
    case Control::Link:
      events_.LinkClick();
      break;
    default:
      break;
  }
}

bool Win32WizardWindow::CanClick(Control control) {
  HWND handle = Handle(control);
  return handle && IsWindowVisible(handle) && IsWindowEnabled(handle);
}

// Reports Enter with the focused control; the core decides what it does.
void Win32WizardWindow::PressEnter() {
  HWND focused = GetFocus();
  if (!CanTakeFocus(focused)) return;
  for (const ControlLayout& layout : kControlLayouts) {
    if (Handle(layout.control) == focused) {
      events_.EnterPressed(layout.control);
      return;
    }
  }
}

// The button Enter presses is drawn as the default one, the others plain.
void Win32WizardWindow::MarkDefaultButton(Control pressed) {
  for (const ControlLayout& layout : kControlLayouts) {
    if (layout.kind != ControlKind::kButton) continue;
    const DWORD type = layout.control == pressed ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    HWND button = Handle(layout.control);
    const DWORD style = GetWindowLongA(button, GWL_STYLE);
    if ((style & BS_TYPEMASK) != type) {
      SendMessageA(button, BM_SETSTYLE, (style & 0xFFFF & ~BS_TYPEMASK) | type, TRUE);
    }
  }
}

void Win32WizardWindow::MoveFocus(HWND target, bool select_text) {
  if (!CanTakeFocus(target)) return;
  SetFocus(target);
  // Like a dialog: an edit box entered by keyboard has its text selected.
  if (select_text && (SendMessageA(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)) {
    SendMessageA(target, EM_SETSEL, 0, -1);
  }
}

// Called after controls or pages are shown, hidden, enabled or disabled.
void Win32WizardWindow::KeepFocusUsable() {
  if (window_ && GetActiveWindow() == window_) RestoreFocus();
}

// Puts the focus where the core says it belongs (FocusBelongsOn); a
// control standing in for the chosen one does not become the chosen one.
void Win32WizardWindow::RestoreFocus() {
  HWND focused = GetFocus();
  FocusState state;
  for (int i = 0; i < kControlCount; ++i) {
    HWND control = controls_[static_cast<size_t>(i)];
    if (!control) continue;
    const Control named = static_cast<Control>(i);
    if (control == chosen_focus_) state.chosen = named;
    if (control == focused) state.focused = named;
    if (IsWindowVisible(control) && IsWindowEnabled(control)) {
      state.usable |= ControlBit(named);
      if (GetWindowLongA(control, GWL_STYLE) & WS_TABSTOP) state.tab_stops |= ControlBit(named);
    }
  }
  const std::optional<Control> target = FocusBelongsOn(state);
  if (!target || Handle(*target) == focused) return;
  placing_fallback_focus_ = target != state.chosen;
  SetFocus(Handle(*target));
  placing_fallback_focus_ = false;
}

bool Win32WizardWindow::CanTakeFocus(HWND control) const {
  return control && std::find(controls_.begin(), controls_.end(), control) != controls_.end() &&
         IsWindowVisible(control) && IsWindowEnabled(control);
}

// As in a dialog, only the checked radio button of the group is a tab stop;
// the arrow keys move within the group.
void Win32WizardWindow::SyncRadioTabStops() {
  for (Control control : {Control::rbAccept, Control::rbNotAccept}) {
    HWND button = Handle(control);
    if (!button) continue;
    const LONG style = GetWindowLongA(button, GWL_STYLE);
    const LONG wanted = IsChecked(control) ? style | WS_TABSTOP : style & ~WS_TABSTOP;
    if (wanted != style) SetWindowLongA(button, GWL_STYLE, wanted);
  }
}

// The width of the text of `control` in its font.
int Win32WizardWindow::TextWidth(Control control) {
  const std::string text = Text(control);
  SIZE extent = {};
  WindowDc dc(Handle(control));
  SelectedObject selected(dc.get(), FontOf(control, resources_));
  GetTextExtentPoint32A(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent);
  return extent.cx;
}

// Measures the texts that place controls and puts the controls where the
// core fits them.
void Win32WizardWindow::FitControlsToTexts() {
  std::array<int, kMeasuredControls.size()> widths;
  for (size_t i = 0; i < widths.size(); ++i) widths[i] = TextWidth(kMeasuredControls[i]);
  for (const PlacedControl& placed : FitToTexts(widths, scale_.dpi())) {
    const Edges& box = placed.box;
    SetWindowPos(Handle(placed.control), nullptr, box.left, box.top, box.right - box.left,
                 box.bottom - box.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

HBRUSH Win32WizardWindow::Brush(Colour colour, const ScopedBrush& made) const {
  return colour.kind == Colour::kSystem ? GetSysColorBrush(SystemIndex(colour)) : made.get();
}

LRESULT Win32WizardWindow::Paint(HDC dc, Colour text, Colour background, HBRUSH brush) {
  SetTextColor(dc, ColourRef(text));
  SetBkColor(dc, ColourRef(background));
  return reinterpret_cast<LRESULT>(brush);
}

// The header band and the read-only licence text are on the band's colour;
// the title and the link have their own text colours. The other texts keep
// the system's colours unless the window is dark.
LRESULT Win32WizardWindow::ColourStatic(HDC dc, HWND control) {
  const HBRUSH face = Brush(colours_.face, face_brush_);
  if (control == Handle(Control::Link)) return Paint(dc, colours_.link, colours_.face, face);
  if (GetParent(control) == band_ || control == Handle(Control::edLicense)) {
    return Paint(dc, control == Handle(Control::lbTitle) ? colours_.title : colours_.band_text,
                 colours_.band, Brush(colours_.band, band_brush_));
  }
  if (IsDark()) return Paint(dc, colours_.face_text, colours_.face, face);
  return DefWindowProcA(window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                        reinterpret_cast<LPARAM>(control));
}

LRESULT Win32WizardWindow::ColourEdit(HDC dc) {
  return Paint(dc, colours_.edit_text, colours_.edit, edit_brush_.get());
}

LRESULT Win32WizardWindow::OnNotify(const NMHDR& header) {
  if (!IsDark() || header.code != NM_CUSTOMDRAW) return 0;
  const auto& draw = reinterpret_cast<const NMCUSTOMDRAW&>(header);
  const bool push_button = std::any_of(
      kControlLayouts.begin(), kControlLayouts.end(), [&](const ControlLayout& layout) {
        return layout.kind == ControlKind::kButton && Handle(layout.control) == header.hwndFrom;
      });
  if (!push_button || draw.dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
  PaintButton(draw);
  return CDRF_SKIPDEFAULT;
}

// A dark push button: its face, a frame (doubled on the default button,
// which Enter presses), its text with the mnemonic underlined when the
// keyboard is in use, and the focus rectangle.
void Win32WizardWindow::PaintButton(const NMCUSTOMDRAW& draw) {
  HWND button = draw.hdr.hwndFrom;
  HDC dc = draw.hdc;
  RECT box = draw.rc;
  const bool pushed = SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED;
  const bool focused = GetFocus() == button;
  const bool enabled = IsWindowEnabled(button);
  const bool pressed_by_enter =
      (GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON && enabled;
  ScopedBrush edge(
      CreateSolidBrush(ColourRef(pressed_by_enter ? colours_.title : colours_.button_edge)));
  ScopedBrush fill(CreateSolidBrush(ColourRef(pushed ? colours_.edit : colours_.button)));
  FillRect(dc, &box, edge.get());
  const int frame = pressed_by_enter ? 2 : 1;
  InflateRect(&box, -frame, -frame);
  FillRect(dc, &box, fill.get());
  char text[64] = "";
  SendMessageA(button, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
  SelectedObject font(dc, reinterpret_cast<HFONT>(SendMessageA(button, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColourRef(enabled ? colours_.button_text : colours_.disabled_text));
  const LRESULT ui_state = SendMessageA(button, WM_QUERYUISTATE, 0, 0);
  DrawTextA(dc, text, -1, &box,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | (ui_state & UISF_HIDEACCEL ? DT_HIDEPREFIX : 0));
  if (focused && !(ui_state & UISF_HIDEFOCUS)) {
    InflateRect(&box, -2, -2);
    DrawFocusRect(dc, &box);
  }
}

// The etched lines under the header band and above the foot.
void Win32WizardWindow::PaintLines() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  const int width = scale_(kClientWidth);
  const int foot_top = scale_(kClientHeight - kFootHeight);
  RECT under_band = {0, scale_(kBandHeight), width, scale_(kBandHeight) + 2};
  RECT above_foot = {0, foot_top, width, foot_top + 2};
  if (IsDark()) {  // the etched edge's white half would glare on dark
    ScopedBrush line(CreateSolidBrush(ColourRef(colours_.separator)));
    under_band.bottom = under_band.top + 1;
    above_foot.bottom = above_foot.top + 1;
    FillRect(dc, &under_band, line.get());
    FillRect(dc, &above_foot, line.get());
  } else {
    DrawEdge(dc, &under_band, EDGE_ETCHED, BF_TOP);
    DrawEdge(dc, &above_foot, EDGE_ETCHED, BF_TOP);
  }
  EndPaint(window_, &paint);
}

}  // namespace scrsetup::win32
