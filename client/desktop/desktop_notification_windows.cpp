#include "client/desktop/desktop_notification.h"

#include <QDeadlineTimer>

#include <chrono>
#include <string>

// The other Windows headers build on windows.h.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace vorbix {

namespace {

constexpr UINT BalloonEvent = WM_APP + 1;
const wchar_t WindowClass[] = L"VorbixDesktopNotification";

enum class Balloon { Shown, Gone };

// The notification area tells a window of its own what becomes of the balloon.
LRESULT CALLBACK balloonWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != BalloonEvent)
        return DefWindowProcW(window, message, wParam, lParam);
    auto *balloon = reinterpret_cast<Balloon *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (LOWORD(lParam)) {
    case NIN_BALLOONHIDE:
    case NIN_BALLOONTIMEOUT:
    case NIN_BALLOONUSERCLICK:
        *balloon = Balloon::Gone;
        break;
    default:
        break;
    }
    return 0;
}

// Whether text fits a field of the balloon, which cuts it off after its size.
template <std::size_t Size> bool copyInto(wchar_t (&field)[Size], const QString &text) {
    const std::wstring wide = text.toStdWString();
    if (wide.size() >= Size)
        return false;
    wide.copy(field, wide.size());
    field[wide.size()] = L'\0';
    return true;
}

// The program's own icon, as Explorer shows its file.
HICON programIcon() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    HICON icon = ExtractIconW(GetModuleHandleW(nullptr), path, 0);
    return icon && icon != reinterpret_cast<HICON>(1) ? icon : nullptr;
}

// Handles this thread's messages for window until the balloon is gone, or the user's
// settings would have let it go: its icon goes only then, since the balloon goes with it.
void waitUntilGone(HWND window, const Balloon &balloon) {
    ULONG seconds = 5;
    SystemParametersInfoW(SPI_GETMESSAGEDURATION, 0, &seconds, 0);
    const QDeadlineTimer shown{std::chrono::seconds(seconds)};
    while (balloon != Balloon::Gone && !shown.hasExpired()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(shown.remainingTime()), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, window, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
}

// False when there is no notification area, or the text does not fit a balloon.
bool showBalloon(const QString &summary, const QString &body) {
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
    icon.uCallbackMessage = BalloonEvent;
    icon.dwInfoFlags = NIIF_WARNING;
    icon.uVersion = NOTIFYICON_VERSION_4;
    if (!FindWindowW(L"Shell_TrayWnd", nullptr) ||
        !copyInto(icon.szTip, QStringLiteral("Vorbix")) || !copyInto(icon.szInfoTitle, summary) ||
        !copyInto(icon.szInfo, body))
        return false;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = balloonWindow;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = WindowClass;
    RegisterClassW(&windowClass);
    icon.hWnd = CreateWindowW(WindowClass, L"Vorbix", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              instance, nullptr);
    if (!icon.hWnd)
        return false;
    Balloon balloon = Balloon::Shown;
    SetWindowLongPtrW(icon.hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&balloon));
    HICON own = programIcon();
    icon.hIcon = own ? own : LoadIconW(nullptr, IDI_APPLICATION);
    const bool shown = Shell_NotifyIconW(NIM_ADD, &icon);
    if (shown) {
        Shell_NotifyIconW(NIM_SETVERSION, &icon);
        waitUntilGone(icon.hWnd, balloon);
        Shell_NotifyIconW(NIM_DELETE, &icon);
    }
    DestroyWindow(icon.hWnd);
    if (own)
        DestroyIcon(own);
    return shown;
}

} // namespace

// Without a window, a Windows program says so in the notification area, or in a message
// box where the balloon cannot say it.
bool notifyDesktop(const QString &summary, const QString &body) {
    if (showBalloon(summary, body))
        return true;
    const std::wstring caption = summary.toStdWString();
    const std::wstring text = body.toStdWString();
    return MessageBoxW(nullptr, text.c_str(), caption.c_str(),
                       MB_OK | MB_ICONWARNING | MB_SETFOREGROUND) != 0;
}

// The taskbar's notification area is asked nothing that could wait.
void whenTrayCanBeMade(QObject *context, std::function<void()> make) {
    Q_UNUSED(context);
    make();
}

bool trayTakesMessages(const QSystemTrayIcon *tray) {
    return tray && tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable() &&
           QSystemTrayIcon::supportsMessages();
}

void showTrayMessage(QSystemTrayIcon &tray, const QString &title, const QString &text,
                     QSystemTrayIcon::MessageIcon icon, std::function<void()> notShown) {
    Q_UNUSED(notShown);
    tray.showMessage(title, text, icon);
}

} // namespace vorbix
