/*
 * Carries out the Shell seam with the Win32 shell: launching files, resolving special folders
 * through item lists, writing shortcut files through COM, and a folder picker. Calls that take a
 * ShellOwner ask the wizard_window callback for a handle only when the wizard owns the call. The
 * first WriteShortcut initialises COM, and the destructor undoes it. BrowseForFolder disables the
 * wizard window while the picker runs; its callback centres the dialog, preselects the starting
 * folder, and enables OK only for existing directories.
 */
#include "win32/win32_shell.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "win32/later_calls.h"

namespace scrsetup::win32 {

// The seam's values are the Win32 ones and are passed on unchanged.
static_assert(static_cast<int>(SpecialFolder::kDesktop) == CSIDL_DESKTOP);
static_assert(static_cast<int>(SpecialFolder::kPrograms) == CSIDL_PROGRAMS);
static_assert(static_cast<int>(SpecialFolder::kCommonPrograms) == CSIDL_COMMON_PROGRAMS);
static_assert(static_cast<int>(SpecialFolder::kCommonDesktop) == CSIDL_COMMON_DESKTOPDIRECTORY);
static_assert(static_cast<int>(SpecialFolder::kAppData) == CSIDL_APPDATA);
static_assert(static_cast<int>(SpecialFolder::kLocalAppData) == CSIDL_LOCAL_APPDATA);
static_assert(static_cast<int>(SpecialFolder::kProgramFiles) == CSIDL_PROGRAM_FILES);
static_assert(static_cast<int>(ShowCommand::kHide) == SW_HIDE);
static_assert(static_cast<int>(ShowCommand::kNormal) == SW_SHOWNORMAL);
static_assert(static_cast<int>(ShowCommand::kShowNoActivate) == SW_SHOWNOACTIVATE);
namespace {

// Holds one COM interface pointer and releases it.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  // Copying is deleted so each held interface is released exactly once.
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (pointer_) pointer_->Release();
  }
  Interface* operator->() const { return pointer_; }
  // Hands the slot to a creating call; here it is only used on an empty holder.
  Interface** out() { return &pointer_; }
  void** out_void() { return reinterpret_cast<void**>(&pointer_); }

 private:
  Interface* pointer_ = nullptr;
};

// An item list returned by the shell, freed with CoTaskMemFree.
class ScopedItemList {
 public:
  ScopedItemList() = default;
  explicit ScopedItemList(LPITEMIDLIST list) : list_(list) {}
  ScopedItemList(const ScopedItemList&) = delete;
  ScopedItemList& operator=(const ScopedItemList&) = delete;
  ~ScopedItemList() {
    if (list_) CoTaskMemFree(list_);
  }
  LPITEMIDLIST get() const { return list_; }
  LPITEMIDLIST* out() { return &list_; }

 private:
  LPITEMIDLIST list_ = nullptr;
};

// The file-system path of an item list, empty when it has none.
std::string PathOfItem(LPCITEMIDLIST item) {
  char path[MAX_PATH + 1] = {};
  if (!SHGetPathFromIDListA(item, path)) return std::string();
  path[MAX_PATH] = '\0';
  return path;
}

bool IsFolder(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  // A path that does not exist gives INVALID_FILE_ATTRIBUTES and so counts as no folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Keeps `window` inside the work area of the screen after centring it.
void CentreOnScreen(HWND window) {
  RECT bounds;
  GetWindowRect(window, &bounds);
  int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  int screen_width = GetSystemMetrics(SM_CXSCREEN), screen_height = GetSystemMetrics(SM_CYSCREEN);
  // For an 800x600 screen and a 900-pixel-wide window: left = (800-900)/2 = -50. Then 850 > 800
  // sets left to -100, and the last clamp makes it 0, so an oversized window is pinned to the left
  // edge.
  int left = (screen_width - width) / 2, top = (screen_height - height) / 2;
  if (left + width > screen_width) left = screen_width - width;
  if (top + height > screen_height) top = screen_height - height;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM lparam, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    CentreOnScreen(dialog);
    // data is the lParam given in BrowseForFolder: the start folder's text. It is selected only if
    // it exists as a directory.
    const auto* folder = reinterpret_cast<const char*>(data);
    if (IsFolder(folder)) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
  } else if (message == BFFM_SELCHANGED) {
    std::string path = PathOfItem(reinterpret_cast<LPCITEMIDLIST>(lparam));
    // OK is enabled only for items with a file-system path that names a directory, so virtual
    // items cannot be chosen.
    BOOL enable = !path.empty() && IsFolder(path.c_str());
    SendMessageA(dialog, BFFM_ENABLEOK, 0, enable);
  }
  return 0;
}

// Disables the program's other windows while a dialog runs, and restores
// them and the active window afterwards.
class ModalScope {
 public:
  // The active window is captured before the owner is disabled, so it can be reactivated
  // afterwards.
  explicit ModalScope(HWND owner) : owner_(owner), active_(GetActiveWindow()) {
    if (owner_) EnableWindow(owner_, FALSE);
  }
  ~ModalScope() {
    // The owner is re-enabled before the saved window is activated, so activation is not aimed at
    // a disabled window.
    if (owner_) EnableWindow(owner_, TRUE);
    if (active_) SetActiveWindow(active_);
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  HWND owner_;
  HWND active_;
};

}  // namespace

std::string Win32Shell::UserProgramFilesPath() {
  // Looked up: systems before Windows 7 have no per-user programs folder.
  using GetKnownFolderCall = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, wchar_t**);
  const auto get_known_folder =
      LaterCall<GetKnownFolderCall>("shell32.dll", "SHGetKnownFolderPath");
  // FOLDERID_UserProgramFiles; KF_FLAG_DONT_VERIFY gives it before it exists.
  static constexpr GUID kUserProgramFiles = {
      0x5CD7AEE2, 0x2219, 0x4A67, {0xB8, 0x5D, 0x6C, 0x9C, 0xE1, 0x56, 0x60, 0xCB}};
  constexpr DWORD kDontVerify = 0x00004000;
  // Zeroed so that a missing function or a failed lookup returns the empty string.
  char path[MAX_PATH] = {};
  wchar_t* wide = nullptr;
  if (get_known_folder && SUCCEEDED(get_known_folder(kUserProgramFiles, kDontVerify, nullptr, &wide))) {
    BOOL lossy = FALSE;
    if (!WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, path, MAX_PATH, nullptr,
                             &lossy) ||
        lossy) {
      path[0] = '\0';
    }
  }
  // Runs on every path; when nothing was returned, wide is still null.
  CoTaskMemFree(wide);
  return path;
}

Win32Shell::Win32Shell(std::function<HWND()> wizard_window)
    : wizard_window_(std::move(wizard_window)) {}

Win32Shell::~Win32Shell() {
  if (com_initialised_) CoUninitialize();
}

void Win32Shell::Execute(const std::string& verb, const std::string& file,
                         const std::string& parameters, ShowCommand show, ShellOwner owner) {
  // Only wizard-owned calls ask the callback, which may give null before the window exists.
  HWND owner_window = owner == ShellOwner::kWizard ? wizard_window_() : nullptr;
  // An empty verb or empty parameters are passed as null, so the file's default verb runs. The
  // launch result is not reported.
  ShellExecuteA(owner_window, verb.empty() ? nullptr : verb.c_str(), file.c_str(),
                parameters.empty() ? nullptr : parameters.c_str(), nullptr, static_cast<int>(show));
}

std::optional<std::string> Win32Shell::SpecialFolderPath(SpecialFolder folder, ShellOwner owner) {
  ScopedItemList item;
  HWND owner_window = owner == ShellOwner::kWizard ? wizard_window_() : nullptr;
  // The CSIDL value is passed straight through, as the static_asserts above guarantee.
  if (FAILED(SHGetSpecialFolderLocation(owner_window, static_cast<int>(folder), item.out()))) {
    return std::nullopt;
  }
  // A folder with no file-system path yields an empty string rather than nullopt.
  return PathOfItem(item.get());
}

bool Win32Shell::WriteShortcut(const std::string& link_path, const std::string& target,
                               std::string_view arguments, const std::string& icon) {
  // COM stays initialised from the first link until the shell goes: one
  // apartment for all links instead of one set up and torn down per link.
  if (!com_initialised_) com_initialised_ = SUCCEEDED(CoInitialize(nullptr));
  ComPtr<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              IID_IShellLinkA, link.out_void()))) {
    return false;
  }
  ComPtr<IPersistFile> file;
  // Saving goes through IPersistFile, so without it no link can be written.
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.out_void()))) return false;
  link->SetPath(target.c_str());
  // Empty arguments are not set, so the link gets none.
  if (!arguments.empty()) link->SetArguments(std::string(arguments).c_str());
  link->SetIconLocation(icon.c_str(), 0);
  wchar_t wide_path[MAX_PATH];
  // The link path must fit in MAX_PATH wide characters, terminator included; a longer one fails
  // here.
  if (MultiByteToWideChar(CP_ACP, 0, link_path.c_str(), -1, wide_path, MAX_PATH) == 0) return false;
  return SUCCEEDED(file->Save(wide_path, TRUE));
}

std::optional<std::string> Win32Shell::BrowseForFolder(const std::string& folder,
                                                       const std::string& text) {
  HWND owner = wizard_window_();
  char display_name[MAX_PATH] = {};
  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.pidlRoot = nullptr;
  info.pszDisplayName = display_name;
  info.lpszTitle = text.empty() ? nullptr : text.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
  info.lpfn = BrowseCallback;
  // folder outlives the modal call, so the pointer stays valid while the callback reads it.
  info.lParam = reinterpret_cast<LPARAM>(folder.c_str());
  ScopedItemList chosen;
  {
    // The scope ends before the result is read, so the wizard is enabled again whether a folder
    // was chosen or not.
    ModalScope modal(owner);
    *chosen.out() = SHBrowseForFolderA(&info);
  }
  // Cancelling the dialog returns no item, which is reported as nullopt.
  if (!chosen.get()) return std::nullopt;
  return PathOfItem(chosen.get());
}

}  // namespace scrsetup::win32
