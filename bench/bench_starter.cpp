// What the Debian package's starter /usr/bin/vorbix adds to a start: a later start (the
// player's folder laid out already: two serials read, then exec) against starting the
// player's client directly, and the first start, which copies the package's app folder.
// The client here is /bin/true under the name Vorbix, so that only the starter's own
// work is timed; the package folder otherwise holds the build's programs and cues.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

extern char **environ;

namespace {

constexpr int Runs = 200;

// Milliseconds from the spawn of the program until it has ended, or -1.
double runOnce(const std::string &program) {
    const auto start = std::chrono::steady_clock::now();
    char *argv[] = {const_cast<char *>("vorbix"), const_cast<char *>("--status"), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<double> timed(const std::string &program) {
    std::vector<double> times;
    for (int i = 0; i < Runs; ++i)
        times.push_back(runOnce(program));
    return times;
}

bool failed(const std::vector<double> &times) {
    return std::find(times.begin(), times.end(), -1.0) != times.end();
}

} // namespace

int main() {
    char folder[] = "/tmp/bench_starter-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const fs::path top = folder, package = top / "package", home = top / "home";
    fs::create_directories(package);
    for (const char *name :
         {"vorbix_update", "vorbix_webengine.so", "site.ini", "press.wav", "click.wav", "tada.wav",
          "tada2.wav", "tada3.wav", "firstrun.wav", "error.wav"})
        fs::copy_file(fs::path(VORBIX_APP_DIR) / name, package / name);
    fs::copy_file("/bin/true", package / "Vorbix");
    std::ofstream(package / "release.dat") << "[Setting]\r\nserial=7\r\n";
    setenv("VORBIX_PACKAGE_FOLDER", package.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");

    const fs::path players = home / ".local/share/vorbix";
    std::vector<double> first;
    for (int i = 0; i < 20; ++i) {
        fs::remove_all(home);
        first.push_back(runOnce(VORBIX_STARTER));
    }
    const std::vector<double> direct = timed((players / "Vorbix").string());
    const std::vector<double> throughStarter = timed(VORBIX_STARTER);
    fs::remove_all(top);
    if (failed(first) || failed(direct) || failed(throughStarter)) {
        std::fprintf(stderr, "bench_starter: a start failed\n");
        return 1;
    }
    std::printf("  client started directly: median %.2f ms\n", median(direct));
    std::printf("  through the starter, folder laid out: median %.2f ms (+%.2f ms)\n",
                median(throughStarter), median(throughStarter) - median(direct));
    std::printf("  first start (the package's folder copied): median %.1f ms\n", median(first));
    return 0;
}
