/* Test helper: "accessible_names CAPTION" prints, for every descendant of
 * the visible top-level window captioned exactly CAPTION, in the order
 * Windows enumerates them, what a screen reader is told of it through the
 * accessibility interface (oleacc's AccessibleObjectFromWindow on the
 * control's client object): "Class, role: name", the name being "(none)"
 * when the object has none, and after the role ", invisible" for a hidden
 * control (one on another page), ", unavailable" for a disabled one and
 * ", focused" for the one with the keyboard focus. The panes that only hold controls are
 * left out. Exits 0 when the window exists, 1 when it does not, 2 on bad
 * usage or when the interface cannot be had at all. */
#define COBJMACROS
#include <fcntl.h>
#include <io.h>
#include <oleacc.h>
#include <stdio.h>
#include <windows.h>

#include "find_window.h"

/* IID_IAccessible, given here: mingw-w64's liboleacc.a resolves the name
 * to an import thunk of oleacc.dll's export of the same name, whose code
 * bytes then pass for the interface id, and every request fails with
 * E_NOINTERFACE. */
static const IID accessible_iid = {0x618736e0, 0x3c3d, 0x11cf,
                                   {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};


static void print_bstr(BSTR text)
{
    char bytes[4096];
    int length = WideCharToMultiByte(CP_ACP, 0, text, (int)SysStringLen(text), bytes,
                                     sizeof bytes - 1, NULL, NULL);
    bytes[length > 0 ? length : 0] = '\0';
    fputs(bytes, stdout);
}

static BOOL CALLBACK print_child(HWND child, LPARAM param)
{
    int *failed = (int *)param;
    char class_name[256], role_text[128] = "";
    IAccessible *accessible = NULL;
    VARIANT self, role, state;
    BSTR name = NULL;

    LONG states = 0;

    if (!GetClassNameA(child, class_name, sizeof class_name))
        return TRUE;
    if (strncmp(class_name, "TSCRSetup", 9) == 0)  /* a page or the band */
        return TRUE;
    if (FAILED(AccessibleObjectFromWindow(child, OBJID_CLIENT, &accessible_iid,
                                          (void **)&accessible))) {
        printf("%s: no accessible object\n", class_name);
        *failed = 1;
        return TRUE;
    }
    VariantInit(&self);
    V_VT(&self) = VT_I4;
    V_I4(&self) = CHILDID_SELF;
    VariantInit(&role);
    if (SUCCEEDED(IAccessible_get_accRole(accessible, self, &role)) && V_VT(&role) == VT_I4)
        GetRoleTextA(V_I4(&role), role_text, sizeof role_text);
    VariantInit(&state);
    if (SUCCEEDED(IAccessible_get_accState(accessible, self, &state)) && V_VT(&state) == VT_I4)
        states = V_I4(&state);
    printf("%s, %s%s%s%s: ", class_name, role_text,
           states & STATE_SYSTEM_INVISIBLE ? ", invisible" : "",
           states & STATE_SYSTEM_UNAVAILABLE ? ", unavailable" : "",
           states & STATE_SYSTEM_FOCUSED ? ", focused" : "");
    if (IAccessible_get_accName(accessible, self, &name) == S_OK && name && SysStringLen(name))
        print_bstr(name);
    else
        fputs("(none)", stdout);
    putchar('\n');
    SysFreeString(name);
    IAccessible_Release(accessible);
    return TRUE;
}

int main(int argc, char **argv)
{
    HWND top;
    int failed = 0;

    if (argc != 2)
        return 2;
    _setmode(_fileno(stdout), _O_BINARY);
    if (FAILED(CoInitialize(NULL)))
        return 2;
    top = find_window_captioned(argv[1]);
    if (top)
        EnumChildWindows(top, print_child, (LPARAM)&failed);
    fflush(stdout);
    CoUninitialize();
    return !top ? 1 : failed ? 2 : 0;
}
