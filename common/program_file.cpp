#include "common/program_file.h"

#include "common/pe_header.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vorbix {

namespace {

constexpr quint16 MachineI386 = 0x014c;
constexpr quint16 MachineAmd64 = 0x8664;
constexpr quint16 MachineArm64 = 0xaa64;

// The machine field of a PE header, or 0 where there is none.
quint16 peMachine(QFile &file) {
    const std::optional<PeHeader> header = readPeHeader(file);
    return header ? header->machine : 0;
}

// Debian's and Ubuntu's "wine" is a script that runs the 32-bit loader it names when
// that loader is installed, and the 64-bit one otherwise.
Wine32Support fromWrapperScript(const QByteArray &script) {
    static const QRegularExpression loader(QStringLiteral("^wine32=(/\\S+)$"),
                                           QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = loader.match(QString::fromUtf8(script));
    if (!match.hasMatch())
        return Wine32Support::Unknown;
    const QFileInfo named(match.captured(1));
    return named.isFile() && named.isExecutable() ? Wine32Support::Yes : Wine32Support::No;
}

} // namespace

WindowsBitness windowsBitnessOf(const QString &path) {
    if (!path.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return WindowsBitness::Unknown;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return WindowsBitness::Unknown;
    if (file.peek(2) != "MZ")
        return WindowsBitness::NotAProgram;
    switch (peMachine(file)) {
    case MachineI386:
        return WindowsBitness::Bits32;
    case MachineAmd64:
    case MachineArm64:
        return WindowsBitness::Bits64;
    default:
        return WindowsBitness::Unknown;
    }
}

Wine32Support wine32SupportOf(const QString &wineProgram) {
    QFile file(QFileInfo(wineProgram).canonicalFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return Wine32Support::Unknown;
    const QByteArray head = file.read(4096);
    if (head.startsWith("#!"))
        return fromWrapperScript(head);
    // A 32-bit loader runs 32-bit programs; a 64-bit one may or may not (WoW64 builds do).
    constexpr char ElfClass32 = 1;
    if (head.startsWith("\x7f"
                        "ELF") &&
        head.size() > 4 && head[4] == ElfClass32)
        return Wine32Support::Yes;
    return Wine32Support::Unknown;
}

} // namespace vorbix
