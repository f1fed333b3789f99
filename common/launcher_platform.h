#pragma once

#include <QChar>
#include <QString>
#include <QUrl>

// What starting a program does differently on each system (launcher_linux.cpp,
// launcher_windows.cpp).
namespace vorbix {

// A character that ends a path's folder: "/"; on Windows also "\" and a drive's ":".
bool isPathSeparator(QChar c);

// The file of one of our programs by its name: "Vorbix" is "Vorbix.exe" on Windows.
QString programFileName(const QString &name);

// Hands an address (already checked) to the desktop's default browser; false when
// nothing would take it.
bool openInDefaultBrowser(const QUrl &url);

} // namespace vorbix
