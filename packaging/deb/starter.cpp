// vorbix, the command of the Debian package: the package's app folder under /usr is the
// pristine copy of a release, which the player cannot write to, while the updater replaces
// files in the app folder it runs from. So each player runs Vorbix from an app folder of
// their own, ~/.local/share/vorbix ($XDG_DATA_HOME/vorbix): laid out from the package's copy
// at the first start, brought up to it when the package holds a newer release (a higher
// serial in release.dat), and left alone otherwise, so that the player's self-updates stay.
// A player's release.dat that is damaged never makes their folder count older than the
// client in it was built as (the serial its program file carries), and is written anew.
// Then the client of that folder replaces this process, with the same arguments.
//
// VORBIX_PACKAGE_FOLDER names another package folder (the tests lay one out of their own).

#include "common/built_serial_marker.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// A serial as the programs write it: decimal digits without sign, blank or leading zero,
// below 2^63.
std::optional<std::uint64_t> parseSerial(std::string_view text) {
    constexpr std::size_t MaxDigits = 18;
    if (text.empty() || text.size() > MaxDigits || (text.size() > 1 && text.front() == '0') ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoull(std::string(text));
}

// The serial that an app folder's release.dat records, [Setting] serial= as the programs
// write it; nothing when it is missing, empty, a folder, a link or malformed.
std::optional<std::uint64_t> recordedSerial(const fs::path &folder) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(folder / ReleaseFile, error)))
        return std::nullopt;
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
        if (inSetting && equals != std::string_view::npos &&
            sameName(trimmed(text.substr(0, equals)), "serial"))
            return parseSerial(trimmed(text.substr(equals + 1)));
    }
    return std::nullopt;
}

// The serial a program file was built with, read from its marker without running it; 0
// for a program without one (or none at all).
std::uint64_t builtSerial(const fs::path &program) {
    static constexpr std::string_view Marker = VORBIX_BUILT_SERIAL_MARKER;
    constexpr std::size_t Piece = 1 << 16;
    constexpr std::size_t Tail = 32; // the marker's digits, read whole across two pieces
    std::ifstream file(program, std::ios::binary);
    std::string window;
    std::string piece(Piece, '\0');
    while (file) {
        file.read(piece.data(), Piece);
        window.append(piece, 0, static_cast<std::size_t>(file.gcount()));
        for (std::size_t at = window.find(Marker); at != std::string::npos;
             at = window.find(Marker, at + 1)) {
            const std::size_t digits = at + Marker.size();
            const std::size_t end = window.find('\0', digits);
            if (end == std::string::npos && file)
                break; // its digits go on in the next piece
            const auto serial = parseSerial(std::string_view(window).substr(digits, end - digits));
            if (serial)
                return *serial;
        }
        const std::size_t keep = Marker.size() + Tail;
        if (window.size() > keep)
            window.erase(0, window.size() - keep);
    }
    return 0;
}

bool isPlayersFile(const fs::path &name) {
    for (const std::string_view players : PlayersFiles)
        if (name == players)
            return true;
    return false;
}

fs::path partialBeside(const fs::path &target) {
    return target.parent_path() /
           ("." + target.filename().string() + ".vorbix-" + std::to_string(getpid()));
}

// Written beside the target, then renamed over it: a running client keeps its own file, no
// half-written file ever stands under the target's name, and none is left beside it.
template <typename Write> void replaceWith(const fs::path &target, Write write) {
    const fs::path partial = partialBeside(target);
    try {
        write(partial);
        fs::rename(partial, target);
    } catch (...) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw;
    }
}

void replaceFile(const fs::path &from, const fs::path &to) {
    replaceWith(to, [&from](const fs::path &partial) {
        fs::copy_file(from, partial, fs::copy_options::overwrite_existing); // with its mode
    });
}

// release.dat anew, as the programs write it, whatever stood under its name: a link goes
// (never what it leads to), and so does a folder.
void writeRecord(const fs::path &players, std::uint64_t serial) {
    const fs::path target = players / ReleaseFile;
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(target, error)))
        fs::remove_all(target);
    replaceWith(target, [serial](const fs::path &partial) {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << "[Setting]\r\nserial=" << serial << "\r\n";
        out.close();
        if (!out)
            throw fs::filesystem_error("cannot write", partial,
                                       std::make_error_code(std::errc::io_error));
    });
}

// Every file of the package into the player's folder, the player's own files aside. The
// client goes last: until it is in, the folder counts as older than the package, and a
// bring-up that stops half way is done again at the next start.
void bringUp(const fs::path &package, const fs::path &players) {
    fs::create_directories(players);
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(package)) {
        const fs::path relative = fs::relative(entry.path(), package);
        if (entry.is_directory())
            fs::create_directories(players / relative);
        else if (relative != ReleaseFile && relative != Client && !isPlayersFile(relative))
            replaceFile(entry.path(), players / relative);
    }
    replaceFile(package / Client, players / Client);
}

// The release a player's folder holds: what its release.dat records, never lower than the
// serial its client was built with. The client's program is read only when the record
// alone does not settle whether the package is newer.
std::uint64_t playersSerial(const std::optional<std::uint64_t> &recorded, const fs::path &players,
                            std::uint64_t packageSerial) {
    if (recorded && *recorded >= packageSerial)
        return *recorded;
    return std::max(recorded.value_or(0), builtSerial(players / Client));
}

int fail(const std::string &what) {
    std::fprintf(stderr, "vorbix: %s\n", what.c_str());
    return 1;
}

std::string described(const fs::filesystem_error &error) {
    return error.code().message() + " (" + error.path1().string() + ")";
}

} // namespace

int main(int, char **argv) {
    const fs::path package = packageFolder();
    const std::optional<fs::path> players = playersFolder();
    if (!players)
        return fail("HOME is not set, so there is no folder of yours to run Vorbix from");
    const std::uint64_t packageSerial = recordedSerial(package).value_or(0);
    const std::optional<std::uint64_t> recorded = recordedSerial(*players);
    std::uint64_t serial = playersSerial(recorded, *players, packageSerial);
    try {
        if (!fs::exists(*players / Client) || packageSerial > serial) {
            bringUp(package, *players);
            serial = std::max(serial, packageSerial);
        }
    } catch (const fs::filesystem_error &error) {
        return fail("cannot lay out " + players->string() + " from " + package.string() + ": " +
                    described(error));
    }
    // Without its record the folder still starts: its programs know the serial they are.
    try {
        if (recorded != serial)
            writeRecord(*players, serial);
    } catch (const fs::filesystem_error &error) {
        std::fprintf(stderr, "vorbix: cannot write the release record: %s\n",
                     described(error).c_str());
    }
    // argv[0] stays the name the player typed, which the client's usage shows.
    const std::string client = (*players / Client).string();
    execv(client.c_str(), argv);
    return fail("cannot start " + client + ": " + std::strerror(errno));
}
