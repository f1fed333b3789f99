#pragma once

#include "common/games/installer_keys.h"

namespace vorbix::games {

// The keys below HKEY_LOCAL_MACHINE\Software or HKEY_CURRENT_USER\Software in one view of
// Windows' own registry, read through the Windows API and never written
// (windows_registry_windows.cpp; Windows only). On 64-bit Windows a 32-bit installer's
// HKLM keys lie in the 32-bit view (Software\WOW6432Node); HKCU\Software is one for both.
class WindowsSoftwareKeys : public SoftwareKeys {
public:
    enum class Hive { LocalMachine, CurrentUser };
    enum class View { Bits64, Bits32 };

    WindowsSoftwareKeys(Hive hive, View view)
        : hive_(hive)
        , view_(view) {}

    // REG_EXPAND_SZ comes with its variables expanded, as Windows' own readers take it.
    std::optional<QString> text(const QString &key, const QString &name) const override;
    // In the order the registry gives them (by name).
    QStringList subkeys(const QString &key) const override;

private:
    Hive hive_;
    View view_;
};

} // namespace vorbix::games
