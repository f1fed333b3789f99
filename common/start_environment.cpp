/*
 * Keeps one process-wide snapshot of the environment; a second keepStartEnvironment() replaces it.
 */
#include "common/started_process.h"

#include <optional>

namespace vorbix {

namespace {

std::optional<QProcessEnvironment> &kept() {
    static std::optional<QProcessEnvironment> environment;
    return environment;
}

} // namespace

void keepStartEnvironment() {
    kept() = QProcessEnvironment::systemEnvironment();
}

QProcessEnvironment startEnvironment() {
    // The live variables are read even when a snapshot exists.
    return kept().value_or(QProcessEnvironment::systemEnvironment());
}

} // namespace vorbix
