#pragma once

#include <QString>

#include <stdexcept>

namespace vorbix {

// A failed write; what() is "Unable to write to " + path(), the file's full path as the
// system writes it (C:\Hry\data.dat on Windows).
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const QString &path);
    QString path() const { return path_; }

private:
    QString path_;
};

// A private-profile file: section and key names match without regard to case,
// blanks (and ^Z) around names and values are ignored, values are read up to 2047
// characters, and a write changes only the one line it must.
//
// Files may come from a Czech Windows in its code page: a line whose bytes are not
// UTF-8 is read as windows-1250. A line written into such a file is in that code
// page when it can be, else in UTF-8 (docs/settings-files.md).
class IniFile {
public:
    static constexpr int MaxValueLength = 2047;

    explicit IniFile(QString path);

    const QString &path() const { return path_; }

    // The value, or defaultValue when the file, the section or the key is missing
    // or the file cannot be read.
    QString read(const QString &section, const QString &key, const QString &defaultValue) const;

    // Creates the file, the section or the key as needed and leaves every other
    // byte as it was. The file is replaced whole, never left half written; when the
    // key already holds the value, it is not touched at all.
    // Throws IniWriteError, leaving the file untouched.
    void write(const QString &section, const QString &key, const QString &value) const;

private:
    QString path_;
};

} // namespace vorbix
