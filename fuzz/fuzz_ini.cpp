// The INI reader and writer on any file content. Reads never fail, and a write of a
// plain value is read back exactly and, written once more, changes no byte.
#include "common/ini_file.h"
#include "fuzz/fuzz_support.h"

#include <QFile>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

using vorbix::fuzz::require;

// Names that a program of ours uses: letters, digits and a few Czech letters.
QString nameFrom(FuzzedDataProvider &input) {
    static const QString alphabet = QString::fromUtf8("abcSETINGxyz019_ěščřžýáíéůúĚŠČ");
    QString name;
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(1, 8);
    for (std::size_t i = 0; i < length; ++i)
        name += alphabet[input.ConsumeIntegralInRange<qsizetype>(0, alphabet.size() - 1)];
    return name;
}

bool isReadBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == 0x1A;
}

// Any characters but line breaks and lone surrogates, with no blank or quote at either
// end, so the reader's trimming has nothing to take.
QString plainValueFrom(FuzzedDataProvider &input) {
    QString value;
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 40);
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = input.ConsumeIntegralInRange<char32_t>(1, 0x10FFFF);
        if (c == '\r' || c == '\n' || (c >= 0xD800 && c <= 0xDFFF))
            c = 'v';
        value += QString::fromUcs4(&c, 1);
    }
    if (!value.isEmpty()) {
        const char32_t first = value.front().unicode();
        const char32_t last = value.back().unicode();
        if (isReadBlank(first) || isReadBlank(last) || first == '"' || first == '\'' ||
            last == '"' || last == '\'')
            value = QStringLiteral("v") + value + QStringLiteral("v");
    }
    return value;
}

QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const QString section = nameFrom(input);
    const QString key = nameFrom(input);
    const QString value = plainValueFrom(input);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QString path = vorbix::fuzz::scratchFile(QByteArray(rest.data(), qsizetype(rest.size())));

    const vorbix::IniFile ini(path);
    const QString before = ini.read(section, key, QStringLiteral("default"));
    require(before.size() <= vorbix::IniFile::MaxValueLength,
            "a value is read up to 2047 characters");

    try {
        ini.write(section, key, value);
    } catch (const vorbix::IniWriteError &) {
        require(false, "a write to a writable file succeeds");
    }
    require(ini.read(section, key, QStringLiteral("default")) == value,
            "a written plain value reads back exactly");
    const QByteArray written = contentOf(path);
    ini.write(section, key, value);
    require(contentOf(path) == written, "writing the value it holds changes no byte");
    return 0;
}
