// Wine's registry files on any content: reading never fails, a branch kept alone reads
// as in the whole file, and a string escaped the way Wine's writer escapes it reads
// back exactly.
#include "common/games/wine_registry.h"
#include "fuzz/fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

using vorbix::fuzz::require;
using vorbix::games::WineRegistry;

bool isHexDigit(char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// What Wine writes for a string: quotes and backslashes escaped, C escapes for the
// controls that have one, octal for the others, \x for all beyond ASCII, each as short
// as the character after it allows.
QByteArray escapedAsWine(const QString &text) {
    static const char controls[33] = ".......abtnvfr.............e....";
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char16_t next = i + 1 < text.size() ? text[i + 1].unicode() : 0;
        if (c > 127) {
            out += (isHexDigit(next) ? QByteArray::number(c, 16).rightJustified(4, '0')
                                     : QByteArray::number(c, 16))
                       .prepend("\\x");
        } else if (c < 32) {
            if (controls[c] != '.')
                out += QByteArray("\\") + controls[c];
            else if (next >= '0' && next <= '7')
                out += "\\" + QByteArray::number(c, 8).rightJustified(3, '0');
            else
                out += "\\" + QByteArray::number(c, 8);
        } else {
            if (c == '\\' || c == '"')
                out += '\\';
            out += char(c);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    QString text;
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 40);
    for (std::size_t i = 0; i < length; ++i)
        text += QChar(input.ConsumeIntegralInRange<char16_t>(1, 0xffff));
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray content(rest.data(), qsizetype(rest.size()));

    const QString branch = QStringLiteral("Software\\Activision");
    const WineRegistry whole = WineRegistry::read(vorbix::fuzz::scratchFile(content));
    const WineRegistry kept = WineRegistry::parse(content, {branch});
    for (const QString &game : kept.subkeys(branch)) {
        const QString key = branch + QLatin1Char('\\') + game;
        require(whole.hasKey(key), "a key kept alone is in the whole file");
        require(kept.value(key, QStringLiteral("InstallPath")) ==
                    whole.value(key, QStringLiteral("InstallPath")),
                "a kept value reads as in the whole file");
    }

    const QByteArray written = "WINE REGISTRY Version 2\n\n[Software\\\\Fuzz] 1\n\"" +
                               escapedAsWine(text) + "\"=\"" + escapedAsWine(text) + "\"\n";
    const WineRegistry registry = WineRegistry::parse(written);
    require(registry.text(QStringLiteral("software\\fuzz"), text) == text,
            "a string escaped as Wine does reads back exactly");
    return 0;
}
