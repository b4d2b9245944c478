// A Direct3D 9 device cleared to red and presented again and again, in a
// top-level window of 300 by 200 client pixels titled "surface probe", either
// on that window itself or on a child window that fills its client area:
//   wine_surface_probe.exe toplevel|child [STYLE_HEX] [CLASS_STYLE_HEX]
// STYLE_HEX adds window styles to the device window, CLASS_STYLE_HEX class
// styles to its class, so that such settings can be tried too. It prints
// "ready" once it has presented, and ends at a close request or after a
// minute. Used by tools/wine-surface-probe to see what the screen shows.
#include <windows.h>
#include <d3d9.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (std::strcmp(argv[1], "toplevel") != 0 && std::strcmp(argv[1], "child") != 0)) {
        std::fprintf(stderr, "usage: wine_surface_probe toplevel|child [STYLE_HEX] [CLASS_STYLE_HEX]\n");
        return 2;
    }
    const bool child = std::strcmp(argv[1], "child") == 0;
    const DWORD extraStyle = argc > 2 ? std::strtoul(argv[2], nullptr, 16) : 0;
    const UINT extraClassStyle = argc > 3 ? static_cast<UINT>(std::strtoul(argv[3], nullptr, 16)) : 0;

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA top{};
    top.lpfnWndProc = Procedure;
    top.hInstance = instance;
    top.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    top.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    top.lpszClassName = "ProbeTop";
    top.style = child ? 0 : extraClassStyle;
    RegisterClassA(&top);
    WNDCLASSA inner = top;
    inner.lpszClassName = "ProbeChild";
    inner.style = extraClassStyle;
    RegisterClassA(&inner);

    const DWORD topStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | (child ? 0 : extraStyle);
    RECT outer{0, 0, 300, 200};
    AdjustWindowRect(&outer, topStyle, FALSE);
    HWND window = CreateWindowExA(0, "ProbeTop", "surface probe", topStyle, 100, 100, outer.right - outer.left,
                                  outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "wine_surface_probe: no window\n");
        return 1;
    }
    HWND deviceWindow = window;
    if (child) {
        deviceWindow = CreateWindowExA(0, "ProbeChild", nullptr, WS_CHILD | WS_VISIBLE | extraStyle, 0, 0, 300, 200,
                                       window, reinterpret_cast<HMENU>(4), instance, nullptr);
        if (deviceWindow == nullptr) {
            std::fprintf(stderr, "wine_surface_probe: no child window\n");
            return 1;
        }
    }

    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (d3d == nullptr) {
        std::fprintf(stderr, "wine_surface_probe: Direct3DCreate9 failed\n");
        return 1;
    }
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.BackBufferFormat = D3DFMT_UNKNOWN;
    parameters.hDeviceWindow = deviceWindow;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice9* device = nullptr;
    const HRESULT created = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, deviceWindow,
                                              D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device);
    if (FAILED(created)) {
        std::fprintf(stderr, "wine_surface_probe: CreateDevice failed: 0x%08lx\n", static_cast<unsigned long>(created));
        d3d->Release();
        return 1;
    }

    bool announced = false;
    const DWORD start = GetTickCount();
    MSG message{};
    bool quit = false;
    while (!quit && GetTickCount() - start < 60000) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) quit = true;
            DispatchMessageA(&message);
        }
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0);
        const HRESULT presented = device->Present(nullptr, nullptr, nullptr, nullptr);
        if (!announced) {
            std::printf("ready %s present 0x%08lx\n", child ? "child" : "toplevel",
                        static_cast<unsigned long>(presented));
            std::fflush(stdout);
            announced = true;
        }
        Sleep(20);
    }
    device->Release();
    d3d->Release();
    DestroyWindow(window);
    return 0;
}
