// vorbix_release: the publisher's command line. Creates signing keys and publishes
// a release folder as a signed update folder of the site.

#include "common/games/file_version.h"
#include "common/ini_file.h"
#include "common/release_manifest.h"
#include "common/signature.h"
#include "common/site_config.h"
#include "common/update_files.h"
#include "tools/publish_patches.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

namespace {

using namespace vorbix;

// Runs one of three publisher commands: making a key file, printing its public key, or turning a
// release folder into a signed update folder. main starts the cryptography library before run
// picks the command, and the helpers report trouble by throwing Misuse or Failure, which main
// turns into a message and exit code 2 or 1. Publishing checks options, names, list size and
// serial before it creates anything in the update folder. It then copies the files, builds the
// manifest from the copies, signs that text and writes the small files that describe the release.
constexpr int ExitFailure = 1;
constexpr int ExitMisuse = 2;
// The buffer of copyWhole, 1 MiB, so memory use does not grow with the size of a released file.
constexpr qint64 CopyPiece = 1 << 20;

const char Usage[] = "usage: vorbix_release keygen <secret-key-file> | "
                     "pubkey <secret-key-file> [--site-ini <file>] | "
                     "publish --key <secret-key-file> --new1 <text> --new2 <text> "
                     "--from <release folder> --to <update folder> [--version <ver>] "
                     "[--serial <n>] [--expires <YYYY-MM-DDTHH:MM:SSZ>] | "
                     "verify <update folder> --site-ini <file> | --help";
// The programs whose version a release is: the Linux client, which says it when asked
// (within this time), and the Windows one, whose version resource says it.
const QString ClientProgram = QStringLiteral("Vorbix");
const QString WindowsClientProgram = QStringLiteral("Vorbix.exe");
constexpr int VersionAnswerMs = 30000;
// Beside the update folder's files: every manifest published into it, by serial, so that
// verify can tell what a player of each earlier release downloads.
const QString HistoryFolder = release_patch::HistoryFolder;
// What an install lays out for its own app folder only: never published.
const QStringList InstallRecords{QStringLiteral("release.dat"), QStringLiteral("install.manifest")};

// A mistake of the caller: exit code 2.
struct Misuse : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Something that went wrong while doing what was asked: exit code 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Gives UTF-8, the form in which messages travel through the exceptions to printLine.
std::string text(const QString &s) {
    return s.toStdString();
}

// The line is an argument and not the format, so a % in a file name prints as it is.
void printLine(FILE *stream, const std::string &line) {
    std::fprintf(stream, "%s\n", line.c_str());
}

signature::SigningKey readSecretKey(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Misuse("cannot read secret key file " + text(path));
    // Two hex digits for each seed byte, and two bytes more for a line ending such as the newline
    // that keygen writes.
    QByteArray content = file.read(2 * signature::SeedBytes + 2);
    auto key = signature::SigningKey::fromSeedHex(content);
    // Wiped before the result is tested, so the hex text is cleared from this buffer on the
    // failing path too.
    content.fill('\0');
    if (!key)
        throw Misuse("not a secret key file: " + text(path));
    return std::move(*key);
}

void keygen(const QString &path) {
    QFile file(path);
    // exists() follows links and says no for a dangling one, so a link is tested for separately.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        throw Misuse("refusing to overwrite " + text(path));
    // NewOnly makes the open itself fail if the file has appeared since the check above, and the
    // permissions apply from creation, so the key is at no moment readable by other users.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw Failure("cannot create " + text(path) + ": " + text(file.errorString()));
    const auto key = signature::SigningKey::generate();
    QByteArray line = key.seedHex() + '\n';
    // write() may only fill a buffer; flush() brings out an error such as a full disk while the
    // file can still be removed and before a public key is printed.
    const bool written = file.write(line) == line.size() && file.flush();
    line.fill('\0');
    file.close();
    if (!written) {
        // A partial file left behind would make the next keygen for this path refuse to overwrite
        // it.
        file.remove();
        throw Failure("cannot write " + text(path));
    }
    printLine(stdout, signature::toHex(key.publicKey()).toStdString());
}

// Prints the public key; with a site.ini, also makes it the key that the programs
// of that folder trust, leaving every other line of the file as it was.
void pubkey(const QStringList &args) {
    // The order is fixed: the key file comes first, then the option and its file.
    if (args.size() != 1 && !(args.size() == 3 && args[1] == QLatin1String("--site-ini")))
        throw Misuse("usage: vorbix_release pubkey <secret-key-file> [--site-ini <file>]");
    // The key is read before the ini file is touched, so an unreadable key leaves the site's
    // settings alone.
    const QByteArray publicKey = signature::toHex(readSecretKey(args[0]).publicKey());
    if (args.size() == 3) {
        try {
            IniFile(args[2]).write(QStringLiteral("Site"), QStringLiteral("UpdatePublicKey"),
                                   QString::fromLatin1(publicKey));
        } catch (const IniWriteError &error) {
            // Rethrown as Failure because main has handlers for only Misuse and Failure.
            throw Failure(error.what());
        }
    }
    printLine(stdout, publicKey.toStdString());
}

// The values as typed; parsePublishOptions checks only that the required ones are present, and
// publish and its helpers check what they hold.
struct PublishOptions {
    QString key, version, new1, new2, from, to;
    QString serial, expires; // optional: empty when not given
};

PublishOptions parsePublishOptions(const QStringList &args) {
    PublishOptions options;
    struct Field {
        QString *value;
        bool required;
    };
    const std::map<QString, Field> fields{
        {"--key", {&options.key, true}},        {"--version", {&options.version, false}},
        {"--new1", {&options.new1, true}},      {"--new2", {&options.new2, true}},
        {"--from", {&options.from, true}},      {"--to", {&options.to, true}},
        {"--serial", {&options.serial, false}}, {"--expires", {&options.expires, false}}};
    std::map<QString, bool> seen;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const auto field = fields.find(args[i]);
        if (field == fields.end())
            throw Misuse("unknown option " + text(args[i]));
        if (i + 1 >= args.size())
            throw Misuse("option " + text(args[i]) + " needs a value");
        if (seen[args[i]])
            throw Misuse("option " + text(args[i]) + " given twice");
        seen[args[i]] = true;
        *field->second.value = args[i + 1];
    }
    for (const auto &[name, field] : fields) {
        if (field.required && !seen[name])
            throw Misuse("missing option " + text(name));
    }
    return options;
}

// A value for version.inf: one line that a reader gets back unchanged.
void checkManifestValue(const QString &option, const QString &value) {
    if (value.contains('\n') || value.contains('\r'))
        throw Misuse(text(option) + " must be one line");
    if (value != value.trimmed())
        throw Misuse(text(option) + " must not begin or end with blanks");
    // size() counts UTF-16 units, so an accented letter such as é counts once here although it
    // takes two bytes in the written file.
    if (value.size() > 2047)
        throw Misuse(text(option) + " is longer than 2047 characters");
}

// A listed name is used unchanged as a URL path, an INI value and a path in the
// player's folder; only plain names survive all three.
void checkReleaseName(const QString &name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]+)*$"));
    if (!plain.match(name).hasMatch())
        throw Misuse("unsafe file name \"" + text(name) +
                     "\": use letters, digits, '.', '_', '-' and '/' between folders");
    for (const QString &part : name.split('/')) {
        if (part == QLatin1String("..") || part == QLatin1String("."))
            throw Misuse("unsafe file name \"" + text(name) + "\": no '.' or '..' parts");
        if (part.endsWith('.'))
            throw Misuse("unsafe file name \"" + text(name) +
                         "\": no part may end in '.', which Windows drops");
    }
    // In any letter case: a site's disk may not tell them apart.
    if (name.section('/', 0, 0).compare(HistoryFolder, Qt::CaseInsensitive) == 0)
        throw Misuse("file name \"" + text(name) + "\": " + text(HistoryFolder) +
                     "/ holds the update folder's earlier manifests");
    // site.ini is not reserved: a release carries a new one to rotate the signing key.
    if (update_files::isReservedName(name))
        throw Misuse("file name \"" + text(name) +
                     "\" is reserved for the player's or the updater's own files");
    if (!update_files::isInstallableName(name))
        throw Misuse("file name \"" + text(name) + "\" is too long: at most " +
                     std::to_string(update_files::NamePartMaxBytes) + " bytes between '/' and " +
                     std::to_string(update_files::NameMaxBytes) + " in all");
}

bool isExecutable(const QString &path) {
    return QFileInfo(path).permissions() & QFileDevice::ExeOwner;
}

// Which system's app folder a release folder is: the one whose client it holds, if any.
enum class ReleaseSystem { Linux, Windows };

std::optional<ReleaseSystem> releaseSystem(const QString &from) {
    const bool hasLinuxClient = QFileInfo(QDir(from).filePath(ClientProgram)).isFile();
    const bool hasWindowsClient = QFileInfo(QDir(from).filePath(WindowsClientProgram)).isFile();
    if (hasLinuxClient && hasWindowsClient)
        throw Misuse("the release folder holds both " + text(ClientProgram) + " and " +
                     text(WindowsClientProgram) + ": publish the app folder of one system");
    if (hasWindowsClient)
        return ReleaseSystem::Windows;
    return hasLinuxClient ? std::optional(ReleaseSystem::Linux) : std::nullopt;
}

// Our own programs on Linux: published without the execute bit (a plain copy), they would
// be installed without it, and the updater could never be started again. A Windows
// program is one by its name.
void checkProgramMode(std::optional<ReleaseSystem> system, const QString &name,
                      const QString &source) {
    static const QStringList programs{QStringLiteral("Vorbix"), QStringLiteral("vorbix_update")};
    if (system != ReleaseSystem::Windows && programs.contains(name) && !isExecutable(source))
        throw Misuse(text(name) + " is not executable; run chmod +x on it in the release folder");
}

// The published copy is executable exactly where its source is, for whoever may read it.
void copyMode(const QString &source, const QString &target) {
    const auto mode =
        update_files::withExecuteBits(QFileInfo(target).permissions(), isExecutable(source));
    if (!QFile::setPermissions(target, mode))
        throw Failure("cannot set the mode of " + text(target));
}

QStringList releaseNames(const QString &from, std::optional<ReleaseSystem> system) {
    // Absolute: names relative to a relative folder would keep the folder's own path.
    const QDir root(QFileInfo(from).absoluteFilePath());
    QStringList names, leftOut;
    QDirIterator it(root.path(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString name = root.relativeFilePath(entry.filePath());
        if (entry.isSymLink() || !(entry.isFile() || entry.isDir()))
            throw Misuse("not a plain file or folder: " + text(name));
        if (entry.isFile() && InstallRecords.contains(name)) {
            leftOut << name;
        } else if (entry.isFile()) {
            checkReleaseName(name);
            checkProgramMode(system, name, entry.filePath());
            names << name;
        }
    }
    if (names.size() > update_files::ListSlots)
        throw Misuse("too many files: " + std::to_string(names.size()) + ", at most " +
                     std::to_string(update_files::ListSlots));
    names.sort();
    leftOut.sort();
    for (const QString &name : leftOut)
        printLine(stdout, "left out " + text(name) + ": the install's own record");
    return names;
}

// The release's version is its client's: the one that the players' clients compare with
// version.inf once the release is installed.
QString linuxClientVersion(const QString &from) {
    const QString program = QDir(from).filePath(ClientProgram);
    QProcess client;
    client.start(program, {QStringLiteral("--version")});
    if (!client.waitForFinished(VersionAnswerMs) || client.exitStatus() != QProcess::NormalExit ||
        client.exitCode() != 0)
        throw Failure("cannot run " + text(program) + " --version");
    const QString version = QString::fromUtf8(client.readAllStandardOutput()).trimmed();
    if (version.isEmpty() || version.contains('\n'))
        throw Failure(text(program) + " --version names no version");
    return version;
}

// Read, not run: the release is made on Linux. The build writes project(VERSION) as the
// resource's ProductVersion (packaging/windows/vorbix.rc.in).
QString windowsClientVersion(const QString &from) {
    const QString program = QDir(from).filePath(WindowsClientProgram);
    const auto version =
        games::windowsVersionText(program, QStringLiteral("ProductVersion")).value_or(QString());
    if (version.isEmpty() || version.contains('\n') || version.contains('\r'))
        throw Failure(text(program) + " carries no version resource with a ProductVersion");
    return version;
}

QString releaseVersion(const PublishOptions &options, std::optional<ReleaseSystem> system) {
    if (!system)
        throw Misuse("the release folder holds no " + text(ClientProgram) +
                     ": publish the whole app folder of the release build (docs/releasing.md)");
    const bool windows = system == ReleaseSystem::Windows;
    const QString version =
        windows ? windowsClientVersion(options.from) : linuxClientVersion(options.from);
    if (!options.version.isEmpty() && options.version != version)
        throw Misuse("--version " + text(options.version) + " differs from " +
                     (windows ? "the version resource of " + text(WindowsClientProgram)
                              : text(ClientProgram) + " --version") +
                     " of the release folder, " + text(version) +
                     "; the version is project(VERSION) in CMakeLists.txt");
    return version;
}

// QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves an
// earlier file of that name as it was.
void writeWhole(const QString &path, const QByteArray &content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw Failure("cannot write " + text(path) + ": " + text(file.errorString()));
}

// Streams source into target, which appears only when complete.
void copyWhole(const QString &source, const QString &target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Failure("cannot read " + text(source) + ": " + text(in.errorString()));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw Failure("cannot write " + text(target) + ": " + text(out.errorString()));
    QByteArray piece(CopyPiece, Qt::Uninitialized);
    qint64 got = 0;
    // read() gives 0 at the end of the file and -1 on an error; both end the loop.
    while ((got = in.read(piece.data(), piece.size())) > 0) {
        if (out.write(piece.constData(), got) != got)
            break;
    }
    // A read error leaves got at -1 and a short write leaves it positive, so one test covers both.
    // commit() is then not called, and the temporary file is dropped with out.
    if (got != 0 || !out.commit())
        throw Failure("cannot copy " + text(source) + " to " + text(target));
}

// Keys keep the order given, and values are written without escaping, so a line break in one would
// start a new line of the file; checkManifestValue refuses such text.
QByteArray iniSection(const std::vector<std::pair<QString, QString>> &keys) {
    QByteArray content = "[" + update_files::Section.toUtf8() + "]\n";
    for (const auto &[key, value] : keys)
        content += key.toUtf8() + '=' + value.toUtf8() + '\n';
    return content;
}

// Writes a line for every slot, used or not: with three names, file0 to file2 carry them and the
// remaining slots hold Vacant. The caller must pass no more than ListSlots names, since further
// ones would be dropped; releaseNames sees to that.
QByteArray listFile(const QStringList &names) {
    std::vector<std::pair<QString, QString>> keys;
    for (int slot = 0; slot < update_files::ListSlots; ++slot)
        keys.emplace_back(QStringLiteral("file%1").arg(slot),
                          slot < names.size() ? names[slot] : update_files::Vacant);
    keys.emplace_back(QStringLiteral("ok"), QStringLiteral("true"));
    return iniSection(keys);
}

// The manifest that the update folder holds now, nothing when it holds none.
std::optional<release_manifest::Manifest> publishedManifest(const QDir &to) {
    QFile file(to.filePath(release_manifest::ManifestFile));
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw Failure("cannot read " + text(file.fileName()));
    const auto manifest =
        release_manifest::parse(file.read(release_manifest::ManifestMaxBytes + 1));
    if (!manifest)
        throw Failure("cannot read the serial of " + text(file.fileName()) + "; give --serial");
    return manifest;
}

// The serial of the manifest that the update folder holds now, 0 when it holds none.
quint64 publishedSerial(const QDir &to) {
    const auto manifest = publishedManifest(to);
    return manifest ? manifest->serial : 0;
}

quint64 givenSerial(const QString &text) {
    bool ok = false;
    const quint64 serial = text.toULongLong(&ok);
    if (!ok || serial == 0 || text != QString::number(serial) || serial > 999999999999999999ULL)
        throw Misuse("--serial must be a whole number from 1 to 999999999999999999");
    return serial;
}

// The serial the release build carries (VORBIX_RELEASE_SERIAL, as the install's
// release.dat in the release folder); nothing when the folder has no release.dat.
std::optional<quint64> builtSerial(const QString &from) {
    const QString path = QDir(from).filePath(release_manifest::SerialFile);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const auto serial = release_manifest::recordedSerial(path);
    if (!serial || *serial == 0)
        throw Misuse("the release folder's release.dat holds no serial: build the release with "
                     "-DVORBIX_RELEASE_SERIAL=<serial> (docs/releasing.md)");
    return serial;
}

// The release build's serial, else --serial, else one more than the published one; a
// --serial that differs from the build's is refused, and the serial must be higher than
// the published one.
quint64 releaseSerial(const PublishOptions &options, const QDir &to) {
    const quint64 previous = publishedSerial(to);
    const auto built = builtSerial(options.from);
    const auto given =
        options.serial.isEmpty() ? std::nullopt : std::optional(givenSerial(options.serial));
    if (built && given && *built != *given)
        throw Misuse("--serial " + std::to_string(*given) + " differs from the serial " +
                     std::to_string(*built) + " that the release build carries (release.dat)");
    const quint64 serial = built ? *built : given ? *given : previous + 1;
    if (serial <= previous)
        throw Misuse((built ? "the release build's serial " : "--serial ") +
                     std::to_string(serial) + " must be higher than the published serial " +
                     std::to_string(previous));
    return serial;
}

std::optional<QDateTime> releaseExpiry(const QString &expires) {
    // No value means a manifest without an expiry time.
    if (expires.isEmpty())
        return std::nullopt;
    QDateTime when = QDateTime::fromString(expires, Qt::ISODate);
    // ISODate also accepts shorter and offset forms, such as a bare 2027-01-31; the Z and the
    // length of 20 leave only the full form in UTC, to the second.
    if (!when.isValid() || !expires.endsWith('Z') || expires.size() != 20)
        throw Misuse("--expires must be a UTC time like 2027-01-31T00:00:00Z");
    if (when <= QDateTime::currentDateTimeUtc())
        throw Misuse("--expires lies in the past");
    return when;
}

QString historyFile(quint64 serial) {
    return HistoryFolder + QStringLiteral("/%1.manifest").arg(serial);
}

// One line on the release's patches, when it has any.
void printPatches(const char *done, const release_patch::PatchList &list) {
    qint64 bytes = 0;
    for (const auto &patch : list.patches)
        bytes += patch.patchSize;
    if (!list.patches.empty())
        printLine(stdout, std::string(done) + " " + std::to_string(list.patches.size()) +
                              " patches from earlier releases, " + std::to_string(bytes) +
                              " bytes");
}

QByteArray readWhole(const QString &path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure("cannot read " + text(path));
    return file.read(maxBytes + 1);
}

// A player's client offers a release only when its version differs from its own: one
// published with the version of an earlier release is never offered to the players of
// that one (the version bump forgotten).
std::optional<quint64>
serialWithVersion(const std::map<quint64, release_manifest::Manifest> &earlier,
                  const QString &version) {
    for (const auto &[serial, release] : earlier)
        if (release.version == version)
            return serial;
    return std::nullopt;
}

std::string sameVersionProblem(const QString &version, quint64 serial) {
    return "version " + text(version) + " was published already, as serial " +
           std::to_string(serial) +
           ": the players of that release would never be offered this one; raise "
           "project(VERSION) in CMakeLists.txt and build again";
}

void publish(const QStringList &args) {
    PublishOptions options = parsePublishOptions(args);
    const auto key = readSecretKey(options.key);
    if (args.contains(QStringLiteral("--version")) && options.version.isEmpty())
        throw Misuse("--version must not be empty");
    const auto expires = releaseExpiry(options.expires);
    if (!QDir(options.from).exists())
        throw Misuse("no such folder: " + text(options.from));
    const auto system = releaseSystem(options.from);
    const QStringList names = releaseNames(options.from, system);
    options.version = releaseVersion(options, system);
    for (const auto &[option, value] : {std::pair{"--version", options.version},
                                        {"--new1", options.new1},
                                        {"--new2", options.new2}})
        checkManifestValue(option, value);
    if (QFileInfo(options.from).canonicalFilePath() == QFileInfo(options.to).canonicalFilePath())
        throw Misuse("--from and --to must be different folders");
    const QByteArray list = listFile(names);
    if (list.size() > update_files::ListMaxBytes)
        throw Misuse("the file names are too long for list.inf (at most " +
                     std::to_string(update_files::ListMaxBytes) + " bytes)");

    const QDir to(options.to);
    const quint64 serial = releaseSerial(options, to);
    if (const auto earlier = serialWithVersion(
            publish_patches::earlierReleases(to, std::numeric_limits<quint64>::max()),
            options.version))
        throw Misuse(sameVersionProblem(options.version, *earlier));
    if (!to.mkpath(QStringLiteral(".")))
        throw Failure("cannot create " + text(options.to));
    // The published release's files, before they are overwritten: the bases of patches.
    if (const auto published = publishedManifest(to))
        publish_patches::keepFiles(to, *published, to);

    // The files first and the manifest last, so that a client never sees a
    // release whose files are not there yet.
    release_manifest::Manifest manifest{options.version, serial, expires, {}};
    for (qsizetype slot = 0; slot < names.size(); ++slot) {
        const QString &name = names[slot];
        const QString source = QDir(options.from).filePath(name);
        const QString target = to.filePath(name);
        if (!QDir().mkpath(QFileInfo(target).path()))
            throw Failure("cannot create the folder of " + text(target));
        copyWhole(source, target);
        copyMode(source, target);
        // The digest of what was written, not of what was meant to be.
        const auto digest = signature::sha256OfFile(target);
        if (!digest)
            throw Failure("cannot read back " + text(target));
        manifest.files[slot] = release_manifest::FileEntry{name, QFileInfo(target).size(), *digest,
                                                           isExecutable(source)};
    }
    const QByteArray manifestText = release_manifest::format(manifest);
    if (!to.mkpath(HistoryFolder))
        throw Failure("cannot create " + text(to.filePath(HistoryFolder)));
    publish_patches::keepFiles(to, manifest, to);
    const auto patches = publish_patches::makePatches(to, manifest, manifestText);
    const QByteArray patchList = release_patch::format(patches);
    writeWhole(to.filePath(release_patch::listFile(serial)), patchList);
    writeWhole(to.filePath(release_patch::signatureFile(serial)),
               signature::toHex(key.sign(patchList)) + '\n');
    writeWhole(to.filePath(historyFile(serial)), manifestText);
    writeWhole(to.filePath(release_manifest::ManifestFile), manifestText);
    writeWhole(to.filePath(release_manifest::SignatureFile),
               signature::toHex(key.sign(manifestText)) + '\n');
    writeWhole(to.filePath(update_files::ListFile), list);
    writeWhole(to.filePath(update_files::VersionFile),
               iniSection({{"ver", options.version},
                           {"new1", options.new1},
                           {"new2", options.new2},
                           // Each publish its own version.inf: a refused release is offered again
                           // only once another one is published (refused.dat).
                           {"serial", QString::number(serial)}}));
    publish_patches::prune(to, patches);
    printLine(stdout, "published " + text(options.version) + " (serial " + std::to_string(serial) +
                          "): " + std::to_string(names.size()) + " files into " + text(options.to));
    printPatches("made", patches);
}

// The manifest of the update folder, its signature checked with the key players trust.
release_manifest::Manifest signedManifest(const QDir &folder, const QString &siteIni) {
    const auto key = signature::parsePublicKey(SiteConfig::load(siteIni).updatePublicKey);
    if (!key)
        throw Misuse(text(siteIni) + " has no UpdatePublicKey of 64 hex digits");
    const QByteArray manifestText = readWhole(folder.filePath(release_manifest::ManifestFile),
                                              release_manifest::ManifestMaxBytes);
    const auto signatureBytes = signature::parseSignature(readWhole(
        folder.filePath(release_manifest::SignatureFile), release_manifest::SignatureMaxBytes));
    if (!signatureBytes || !signature::verify(manifestText, *signatureBytes, *key))
        throw Failure("release.manifest is not signed with the UpdatePublicKey of " +
                      text(siteIni));
    const auto manifest = release_manifest::parse(manifestText);
    if (!manifest)
        throw Failure("release.manifest is signed but malformed");
    return *manifest;
}

// list.inf, version.inf and every listed file as the manifest says; the listed files.
int checkPublishedFiles(const QDir &folder, const release_manifest::Manifest &manifest) {
    const auto list = update_files::readFileList(folder.filePath(update_files::ListFile));
    const auto site = update_files::readSiteRelease(folder.filePath(update_files::VersionFile));
    if (site.ver != manifest.version || site.serial != QString::number(manifest.serial))
        throw Failure("version.inf names " + text(site.ver) + " (serial " + text(site.serial) +
                      "), the manifest " + text(manifest.version) + " (serial " +
                      std::to_string(manifest.serial) + ")");
    if (!list.consistent())
        throw Failure("list.inf is marked inconsistent");
    int files = 0;
    for (int slot = 0; slot < update_files::ListSlots; ++slot) {
        const auto &entry = manifest.files[slot];
        if (list.names[slot] != (entry ? entry->name : update_files::Vacant))
            throw Failure("list.inf slot " + std::to_string(slot) + " differs from the manifest");
        if (!entry)
            continue;
        const QString path = folder.filePath(entry->name);
        const auto digest = signature::sha256OfFile(path);
        if (!digest || *digest != entry->sha256 || QFileInfo(path).size() != entry->size ||
            isExecutable(path) != entry->executable)
            throw Failure(text(entry->name) + " is not the file the manifest lists");
        ++files;
    }
    return files;
}

// What a player of an earlier release fetches: the listed files that the player's
// release does not have with the same bytes and mode, each through its patch where one
// is listed and smaller.
void printDownloads(const release_manifest::Manifest &earlier,
                    const release_manifest::Manifest &manifest,
                    const release_patch::PatchList &patches) {
    QStringList names;
    qint64 bytes = 0;
    for (const auto &entry : manifest.files) {
        const auto download =
            entry ? publish_patches::downloadFor(earlier, *entry, patches) : std::nullopt;
        if (download) {
            names << entry->name + (download->patch ? QStringLiteral(" (patch)") : QString());
            bytes += download->bytes;
        }
    }
    printLine(stdout, "a player of serial " + std::to_string(earlier.serial) + " (" +
                          text(earlier.version) + ") downloads " + std::to_string(names.size()) +
                          " files, " + std::to_string(bytes) + " bytes" +
                          (names.isEmpty() ? "" : ": " + text(names.join(", "))));
}

// Checks the update folder as a player's updater would, then tells what a player of each
// earlier release published into it downloads.
void verify(const QStringList &args) {
    if (args.size() != 3 || args[1] != QLatin1String("--site-ini"))
        throw Misuse("usage: vorbix_release verify <update folder> --site-ini <file>");
    const QDir folder(args[0]);
    const auto manifest = signedManifest(folder, args[2]);
    const int files = checkPublishedFiles(folder, manifest);
    std::map<quint64, release_manifest::Manifest> earlier =
        publish_patches::earlierReleases(folder, manifest.serial);
    if (const auto same = serialWithVersion(earlier, manifest.version))
        throw Failure(sameVersionProblem(manifest.version, *same));
    const auto patches = publish_patches::checkPatches(
        folder, manifest, *signature::parsePublicKey(SiteConfig::load(args[2]).updatePublicKey));
    printLine(stdout, "verified " + text(manifest.version) + " (serial " +
                          std::to_string(manifest.serial) + "): " + std::to_string(files) +
                          " files signed with the key of " + text(args[2]));
    printPatches("checked", patches);
    for (const auto &[serial, old] : earlier)
        printDownloads(old, manifest, patches);
}

void run(const QStringList &args) {
    if (args.isEmpty())
        throw Misuse(Usage);
    if (args == QStringList{QStringLiteral("--help")}) {
        printLine(stdout, Usage);
        return;
    }
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    if (command == QLatin1String("keygen")) {
        if (rest.size() != 1)
            throw Misuse("usage: vorbix_release keygen <secret-key-file>");
        keygen(rest.first());
    } else if (command == QLatin1String("pubkey")) {
        pubkey(rest);
    } else if (command == QLatin1String("publish")) {
        publish(rest);
    } else if (command == QLatin1String("verify")) {
        verify(rest);
    } else {
        throw Misuse("unknown command " + text(command) + "; " + Usage);
    }
}

} // namespace

int main(int argc, char **argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!signature::initialise()) {
        printLine(stderr, "vorbix_release: the cryptography library cannot start");
        return ExitFailure;
    }
    try {
        run(args);
        return 0;
    } catch (const Misuse &error) {
        printLine(stderr, std::string("vorbix_release: ") + error.what());
        return ExitMisuse;
    } catch (const std::runtime_error &error) { // Failure and publish_patches::Failure
        printLine(stderr, std::string("vorbix_release: ") + error.what());
        return ExitFailure;
    }
}
