#pragma once

#include <QString>

namespace vorbix {

// The folder that holds the running executable, with a trailing separator.
// Every local file of both programs is named relative to it.
class AppFolder {
public:
    static QString path();
    static QString file(const QString &name) { return path() + name; }

    // main() points it at the executable's folder; tests at a temporary one.
    static void set(const QString &folder);
};

} // namespace vorbix
