/*
 * Asks the X server whether it has DRI3 or DRI2, and reports software rendering only when it was
 * reached and has neither. The connection that asked stays in heldConnection until
 * closeDisplayProbe or the next probe.
 */
#include "client/web/display_probe.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace vorbix {

namespace {

// Qt shows the windows on X: the platform is xcb, named or by default.
bool showsOnX() {
    // A named platform decides alone: "wayland" gives false even when DISPLAY is set.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return platform.startsWith("xcb");
    return !qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

xcb_connection_t *heldConnection = nullptr;

} // namespace

bool displayHasOnlySoftwareOpenGL() {
    if (!showsOnX())
        return false;
    // Drops the connection of an earlier call, which would otherwise be lost when heldConnection
    // is set again.
    closeDisplayProbe();
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        // xcb_connect returns an object even on failure, and it must still be released.
        xcb_disconnect(connection);
        return false;
    }
    heldConnection = connection;
    // Both questions go out before the first answer is read: one round trip.
    const std::array<const char *, 2> extensions = {"DRI3", "DRI2"};
    std::array<xcb_query_extension_cookie_t, 2> cookies{};
    for (std::size_t i = 0; i < extensions.size(); ++i)
        cookies[i] = xcb_query_extension(connection, std::strlen(extensions[i]), extensions[i]);
    bool direct = false;
    for (const xcb_query_extension_cookie_t &cookie : cookies) {
        xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookie, nullptr);
        // A null reply counts as absent.
        direct = direct || (reply && reply->present);
        std::free(reply);
    }
    return !direct;
}

void closeDisplayProbe() {
    if (heldConnection)
        xcb_disconnect(heldConnection);
    heldConnection = nullptr;
}

} // namespace vorbix
