#include "common/games/windows_registry.h"

// windows.h comes first.
// clang-format off
#include <windows.h>
// clang-format on

#include <string>

namespace vorbix::games {

namespace {

// Opens Software\<key> for reading only, in the view asked for; closed when it goes.
class OpenKey {
public:
    OpenKey(WindowsSoftwareKeys::Hive hive, WindowsSoftwareKeys::View view, const QString &key) {
        const HKEY root = hive == WindowsSoftwareKeys::Hive::LocalMachine ? HKEY_LOCAL_MACHINE
                                                                          : HKEY_CURRENT_USER;
        const REGSAM viewFlag =
            view == WindowsSoftwareKeys::View::Bits64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
        const std::wstring path = (QStringLiteral("Software\\") + key).toStdWString();
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | viewFlag, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~OpenKey() {
        if (key_)
            RegCloseKey(key_);
    }
    OpenKey(const OpenKey &) = delete;
    OpenKey &operator=(const OpenKey &) = delete;

    HKEY handle() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// Paths and names of the records are short; anything longer is no record of ours.
constexpr DWORD MaxTextBytes = 64 * 1024;

} // namespace

std::optional<QString> WindowsSoftwareKeys::text(const QString &key, const QString &name) const {
    const OpenKey opened(hive_, view_, key);
    if (!opened.handle())
        return std::nullopt;
    const std::wstring value = name.toStdWString();
    // RRF_RT_REG_SZ takes REG_EXPAND_SZ too, expanded (RRF_NOEXPAND not given).
    DWORD bytes = 0;
    LSTATUS status = RegGetValueW(opened.handle(), nullptr, value.c_str(), RRF_RT_REG_SZ, nullptr,
                                  nullptr, &bytes);
    std::wstring text;
    // An expanded text may need more room than the first answer said.
    for (int attempt = 0; attempt < 3 && status == ERROR_SUCCESS && bytes <= MaxTextBytes;
         ++attempt) {
        text.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = DWORD(text.size() * sizeof(wchar_t));
        status = RegGetValueW(opened.handle(), nullptr, value.c_str(), RRF_RT_REG_SZ, nullptr,
                              text.data(), &bytes);
        if (status == ERROR_SUCCESS) {
            text.resize(wcsnlen(text.c_str(), text.size()));
            return QString::fromStdWString(text);
        }
        if (status == ERROR_MORE_DATA)
            status = ERROR_SUCCESS;
    }
    return std::nullopt;
}

QStringList WindowsSoftwareKeys::subkeys(const QString &key) const {
    const OpenKey opened(hive_, view_, key);
    QStringList names;
    if (!opened.handle())
        return names;
    // A key name has at most 255 characters.
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = 256;
        const LSTATUS status = RegEnumKeyExW(opened.handle(), index, name, &length, nullptr,
                                             nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            break;
        names << QString::fromWCharArray(name, int(length));
    }
    return names;
}

} // namespace vorbix::games
