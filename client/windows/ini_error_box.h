#pragma once

class QWidget;

namespace vorbix {

class IniWriteError;

// The application's standard error box for a failed settings write:
// "Unable to write to <full path>."
void showIniWriteError(QWidget *parent, const IniWriteError &error);

} // namespace vorbix
