// vorbix, the command of the Debian package: the package's app folder under /usr is the
// pristine copy of a release, which the player cannot write to, while the updater replaces
// files in the app folder it runs from. So each player runs Vorbix from an app folder of
// their own, ~/.local/share/vorbix ($XDG_DATA_HOME/vorbix): laid out from the package's copy
// at the first start, brought up to it when the package holds a newer release (a higher
// serial in release.dat), and left alone otherwise, so that the player's self-updates stay.
// Then the client of that folder replaces this process, with the same arguments.
//
// VORBIX_PACKAGE_FOLDER names another package folder (the tests lay one out of their own).

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

#ifndef VORBIX_PACKAGE_FOLDER
#define VORBIX_PACKAGE_FOLDER "/usr/lib/vorbix"
#endif

constexpr char Client[] = "Vorbix";
constexpr char ReleaseFile[] = "release.dat";
// The player's own files: never in the package, and never replaced.
constexpr std::string_view PlayersFiles[] = {"data.dat", "lng.dat"};

std::string environment(const char *name) {
    const char *value = std::getenv(name);
    return value ? value : "";
}

fs::path packageFolder() {
    const std::string chosen = environment("VORBIX_PACKAGE_FOLDER");
    return chosen.empty() ? fs::path(VORBIX_PACKAGE_FOLDER) : fs::path(chosen);
}

std::optional<fs::path> playersFolder() {
    const std::string data = environment("XDG_DATA_HOME");
    if (!data.empty() && data.front() == '/')
        return fs::path(data) / "vorbix";
    const std::string home = environment("HOME");
    if (home.empty())
        return std::nullopt;
    return fs::path(home) / ".local/share/vorbix";
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The serial of the release an app folder holds: [Setting] serial= of its release.dat, as
// the programs write it; 0 where there is none.
std::uint64_t releaseSerial(const fs::path &folder) {
    std::ifstream file(folder / ReleaseFile);
    std::string line;
    bool inSetting = false;
    while (std::getline(file, line)) {
        const std::string_view text = trimmed(line);
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
            inSetting = sameName(trimmed(text.substr(1, text.size() - 2)), "Setting");
            continue;
        }
        const auto equals = text.find('=');
        if (!inSetting || equals == std::string_view::npos ||
            !sameName(trimmed(text.substr(0, equals)), "serial"))
            continue;
        const std::string value(trimmed(text.substr(equals + 1)));
        char *end = nullptr;
        errno = 0;
        const unsigned long long serial = std::strtoull(value.c_str(), &end, 10);
        return !value.empty() && *end == '\0' && errno == 0 ? serial : 0;
    }
    return 0;
}

bool isPlayersFile(const fs::path &name) {
    for (const std::string_view players : PlayersFiles)
        if (name == players)
            return true;
    return false;
}

// Copied beside the target, then renamed over it: a running client keeps its own file, and
// no half-copied file ever stands under the target's name.
void replaceFile(const fs::path &from, const fs::path &to) {
    const fs::path partial =
        to.parent_path() / ("." + to.filename().string() + ".vorbix-" + std::to_string(getpid()));
    fs::copy_file(from, partial, fs::copy_options::overwrite_existing); // with its mode
    fs::rename(partial, to);
}

// Every file of the package into the player's folder, the player's own files aside.
// release.dat goes last: a bring-up that stops half way is done again at the next start.
void bringUp(const fs::path &package, const fs::path &players) {
    fs::create_directories(players);
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(package)) {
        const fs::path relative = fs::relative(entry.path(), package);
        if (entry.is_directory())
            fs::create_directories(players / relative);
        else if (relative != ReleaseFile && !isPlayersFile(relative))
            replaceFile(entry.path(), players / relative);
    }
    replaceFile(package / ReleaseFile, players / ReleaseFile);
}

bool needsBringUp(const fs::path &package, const fs::path &players) {
    return !fs::exists(players / Client) || releaseSerial(package) > releaseSerial(players);
}

int fail(const std::string &what) {
    std::fprintf(stderr, "vorbix: %s\n", what.c_str());
    return 1;
}

} // namespace

int main(int, char **argv) {
    const fs::path package = packageFolder();
    const std::optional<fs::path> players = playersFolder();
    if (!players)
        return fail("HOME is not set, so there is no folder of yours to run Vorbix from");
    try {
        if (needsBringUp(package, *players))
            bringUp(package, *players);
    } catch (const fs::filesystem_error &error) {
        return fail("cannot lay out " + players->string() + " from " + package.string() + ": " +
                    error.code().message() + " (" + error.path1().string() + ")");
    }
    // argv[0] stays the name the player typed, which the client's usage shows.
    const std::string client = (*players / Client).string();
    execv(client.c_str(), argv);
    return fail("cannot start " + client + ": " + std::strerror(errno));
}
