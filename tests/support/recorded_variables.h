#pragma once

// What vorbix_recorder records of its environment besides WINEPREFIX: the variables that
// the ways of starting a game set, two that a player sets for a game (in a launcher, or for
// the whole session), and those that the web engine and Qt set for a client of their own,
// which no game should get.
namespace vorbix::testing {

inline constexpr const char *RecordedVariables[] = {
    "STEAM_COMPAT_DATA_PATH",
    "STEAM_COMPAT_CLIENT_INSTALL_PATH",
    "PROTONPATH",
    "GAMEID",
    "STORE",
    "WINEARCH",
    "WINEDLLOVERRIDES",
    "WINEESYNC",
    "WINEFSYNC",
    "WINENTSYNC",
    "LC_ALL",
    "SDL_VIDEODRIVER",
    "STEAM_COMPAT_APP_ID",
    "STEAM_COMPAT_INSTALL_PATH",
    "SteamAppId",
    "SteamGameId",
    "PROTON_NO_ESYNC",
    "PROTON_NO_FSYNC",
    "DXVK_HUD",
    "QTWEBENGINE_CHROMIUM_FLAGS",
    "QTWEBENGINE_DISABLE_SANDBOX",
    "force_s3tc_enable",
    "QT_XCB_GL_INTEGRATION",
};

} // namespace vorbix::testing
