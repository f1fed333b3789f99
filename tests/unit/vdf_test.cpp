// Valve's text KeyValues: what is read, what is refused whole, and a cross-check of the
// reader against python3-vdf on Steam's own files.

#include "common/games/vdf.h"
#include "site/fake_home.h"
#include "tests/unit/steam_files.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cctype>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vorbix::games {
namespace {

// A tree in one line: key=value pairs and key{...} blocks, separated by ";".
QString render(const VdfNode &block) {
    // Only the children are walked, so the root's own key never shows, and nested blocks recurse.
    // An empty block gives "a{}" and an empty value "label=". Values go in unescaped, so expected
    // strings hold real tabs and line breaks.
    QStringList pairs;
    for (const VdfNode &pair : block.children)
        pairs << (pair.block ? pair.key + u'{' + render(pair) + u'}'
                             : pair.key + u'=' + pair.value);
    return pairs.join(u';');
}

// A refusal gets its own marker because empty text is accepted: it parses to a root without
// children and renders as "".
QString renderParsed(const QByteArray &text) {
    const std::optional<VdfNode> root = parseVdf(text);
    return root ? render(*root) : QStringLiteral("<refused>");
}

// Shared by both tables below. VdfRefuses leaves expected empty and never looks at it.
struct Reading {
    const char *what;
    // Bytes rather than a QString, so that a case can hold a NUL or broken UTF-8.
    QByteArray text;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Reading. Failures then show the label instead of a dump of the struct.
void PrintTo(const Reading &reading, std::ostream *out) {
    *out << reading.what;
}

// GoogleTest takes only letters, digits and underscores in a parameter name, and names must differ
// within a suite. "UTF-8 names" becomes "UTF_8_names", so two labels that differ only in
// punctuation would collide.
std::string caseName(const ::testing::TestParamInfo<Reading> &info) {
    std::string name = info.param.what;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// An instantiation feeds every TEST_P of its fixture, so accepted and refused texts need a fixture
// type each.
class VdfReads : public ::testing::TestWithParam<Reading> {};

TEST_P(VdfReads, AsSteamDoes) {
    EXPECT_EQ(renderParsed(GetParam().text), GetParam().expected);
}

// Conditions are skipped, not evaluated: [$WIN32] and [!$X360] both leave their entry in the tree.
// An unknown escape keeps its backslash, as \G does in C:\Games. The UTF-8 literals are split
// before "b" because a hex escape swallows every hex digit that follows it.
INSTANTIATE_TEST_SUITE_P(
    Tokens, VdfReads,
    ::testing::Values(
        Reading{"empty", "", ""}, Reading{"quoted", "\"a\" \"b\"", "a=b"},
        Reading{"unquoted", "AppState { appid 10 name Half-Life }",
                "AppState{appid=10;name=Half-Life}"},
        Reading{"empty value", "\"label\"\t\t\"\"", "label="},
        Reading{"escapes", "\"a\" \"x\\\"y\\\\z\\nw\\tq\"", "a=x\"y\\z\nw\tq"},
        Reading{"unknown escape kept", "\"path\" \"C:\\Games\\Old\"", "path=C:\\Games\\Old"},
        Reading{"line break inside quotes", "\"a\" \"one\ntwo\"", "a=one\ntwo"},
        Reading{"comments", "// top\n\"a\" // after a key\n\"b\" // after a value\n", "a=b"},
        Reading{"comment ends an unquoted token", "a b//c\nd e", "a=b;d=e"},
        Reading{"single slash is text", "a /usr/games", "a=/usr/games"},
        Reading{"braces end unquoted tokens", "a{b c}d{}", "a{b=c};d{}"},
        Reading{"quotes end unquoted tokens", "a\"b\"", "a=b"},
        Reading{"condition after value", "\"a\" \"b\" [$WIN32]\n\"c\" \"d\"", "a=b;c=d"},
        Reading{"condition before block", "\"a\" [!$X360] { \"b\" \"c\" }", "a{b=c}"},
        Reading{"include and base skipped", "#include \"x.vdf\"\n#base \"y.vdf\"\n\"a\" \"b\"",
                "a=b"},
        Reading{"quoted #include is a key", "\"#include\" \"x\"", "#include=x"},
        Reading{"order and repeats kept", "\"b\" \"1\" \"a\" \"2\" \"b\" \"3\"", "b=1;a=2;b=3"},
        Reading{"byte order mark", "\xEF\xBB\xBF\"a\" \"b\"", "a=b"},
        Reading{"UTF-8 names",
                "\"name\" \"P\xC5\x99\xC3\xAD"
                "b\xC4\x9B"
                "h\"",
                QString::fromUtf8("name=P\xC5\x99\xC3\xAD"
                                  "b\xC4\x9B"
                                  "h")},
        Reading{"windows line ends", "\"a\"\r\n{\r\n\t\"b\"\t\t\"c\"\r\n}\r\n", "a{b=c}"},
        Reading{"several top blocks", "a { } b { c d }", "a{};b{c=d}"}),
    caseName);

// nested(2) gives "k" {"k" {}}: as many blocks as asked for, the innermost one empty.
QByteArray nested(int depth) {
    return QByteArray("\"k\" {").repeated(depth) + QByteArray("}").repeated(depth);
}

class VdfRefuses : public ::testing::TestWithParam<Reading> {};

TEST_P(VdfRefuses, TheWholeText) {
    // Nothing read before the fault may survive. In "key at the end" the pair a=b is complete, yet
    // the lone "c" after it costs the whole text.
    EXPECT_EQ(renderParsed(GetParam().text), "<refused>");
}

// The NUL case passes its length, 9, because a plain literal would be cut at the NUL. What
// remained would be an open quote, refused for another reason. The "too big" text is well formed
// and exceeds MaxVdfBytes only by its 6 bytes of key, space and quotes.
INSTANTIATE_TEST_SUITE_P(
    Malformed, VdfRefuses,
    ::testing::Values(Reading{"open quote", "\"a\" \"b", {}},
                      Reading{"backslash at the end", "\"a\" \"b\\", {}},
                      Reading{"key without value", "\"a\" { \"b\" \"c\" \"d\" }", {}},
                      Reading{"key at the end", "\"a\" \"b\" \"c\"", {}},
                      Reading{"block cut short", "\"AppState\"\n{\n\t\"appid\"\t\t\"10\"\n", {}},
                      Reading{"brace too many", "\"a\" { } }", {}},
                      Reading{"close as value", "\"a\" }", {}},
                      Reading{"block as key", "{ \"a\" \"b\" }", {}},
                      Reading{"condition as key", "[$WIN32] \"a\" \"b\"", {}},
                      Reading{"open condition", "\"a\" \"b\" [$WIN32", {}},
                      Reading{"condition as value", "\"a\" [$X] [$Y]", {}},
                      Reading{"not UTF-8",
                              "\"name\" \"P\xF8\xED"
                              "b\xEC"
                              "h\"",
                              {}},
                      Reading{"NUL byte", QByteArray("\"a\" \"b\0c\"", 9), {}},
                      Reading{"one level too deep", nested(MaxVdfDepth + 1), {}},
                      Reading{"too big", "\"a\" \"" + QByteArray(MaxVdfBytes, 'x') + "\"", {}}),
    caseName);

TEST(Vdf, ReadsTheDeepestAllowedNesting) {
    // Together with "one level too deep" above, this pins the limit from both sides: MaxVdfDepth
    // blocks pass, one more is refused.
    const std::optional<VdfNode> root = parseVdf(nested(MaxVdfDepth));
    ASSERT_TRUE(root);
    const VdfNode *node = &*root;
    int depth = 0;
    // Each round steps into the next "k" and counts it. The innermost block has no children, so
    // find returns null there and ends the loop; nested(2) would count 2.
    while ((node = node->find(u"k")))
        ++depth;
    EXPECT_EQ(depth, MaxVdfDepth);
}

TEST(Vdf, FindsKeysInAnyLetterCase) {
    // StateFlags and stateflags differ only in case, so a lookup that ignores case matches both
    // and has to choose one.
    const std::optional<VdfNode> root = parseVdf(
        "\"LibraryFolders\" { \"ContentStatsID\" \"-1\" \"inner\" { } \"StateFlags\" \"4\" "
        "\"stateflags\" \"6\" }");
    ASSERT_TRUE(root);
    const VdfNode *folders = root->find(u"libraryfolders");
    ASSERT_NE(folders, nullptr);
    // Lookup ignores case, but the key keeps the spelling of the file.
    EXPECT_EQ(folders->key, "LibraryFolders");
    EXPECT_EQ(folders->text(u"contentstatsid"), "-1");
    EXPECT_EQ(folders->text(u"STATEFLAGS"), "4"); // the first of repeated keys
    EXPECT_EQ(folders->text(u"inner"), "");       // a block has no text
    EXPECT_EQ(folders->text(u"missing"), "");
    // text() answers "" for a missing key as well as for a block, so find() is the way to tell
    // that a key is absent.
    EXPECT_EQ(folders->find(u"missing"), nullptr);
}

TEST(Vdf, ReadsSteamsManifest) {
    const std::optional<VdfNode> root = parseVdf(steamfiles::appManifest(
        10, QStringLiteral("Counter-Strike"), "4", QStringLiteral("Half-Life")));
    ASSERT_TRUE(root);
    // The whole tree is compared, order included, so a field added to or moved in the manifest
    // fixture has to change here too.
    EXPECT_EQ(render(*root),
              "AppState{appid=10;universe=1;"
              "LauncherPath=/home/player/.local/share/Steam/ubuntu12_32/steam;"
              "name=Counter-Strike;StateFlags=4;installdir=Half-Life;LastUpdated=1700216393;"
              "SizeOnDisk=562154496;StagingSize=0;buildid=12604237;"
              "LastOwner=76561197960287930;UpdateResult=0;BytesToDownload=0;"
              "BytesDownloaded=0;BytesToStage=0;BytesStaged=0;TargetBuildID=0;"
              "AutoUpdateBehavior=0;AllowOtherDownloadsWhileRunning=0;ScheduledAutoUpdate=0;"
              "InstalledDepots{11{manifest=4569574432410217302;size=562154496}};"
              "UserConfig{language=english};MountedConfig{language=english}}");
}

// Files the reader must leave alone: a folder, a pipe nobody writes, a link to itself.
TEST(VdfFile, RefusesWhatIsNoRegularFileOfBoundedSize) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.vdf");
    {
        // The inner scope closes the file, which flushes the buffered bytes before anything reads
        // them.
        QFile out(good);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("\"a\" \"b\"");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.vdf"));
    // An ordinary open for reading blocks on a pipe until a writer appears, so a reader that
    // merely opened the path would hang here instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.vdf")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir.filePath("loop.vdf"), dir.filePath("loop.vdf")));
    {
        QFile out(dir.filePath("huge.vdf"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Well-formed text, so its size is the only ground for refusing it.
        out.write("\"a\" \"" + QByteArray(MaxVdfBytes, 'x') + "\"");
    }

    // Without a file that does read, the loop below would also pass for a reader that refuses
    // everything.
    const std::optional<VdfNode> read = readVdfFile(good);
    ASSERT_TRUE(read);
    EXPECT_EQ(render(*read), "a=b");
    for (const char *name : {"missing.vdf", "folder.vdf", "pipe.vdf", "loop.vdf", "huge.vdf"})
        EXPECT_FALSE(readVdfFile(dir.filePath(name))) << name;
}

// Every value becomes a JSON string, numbers too. A repeated key keeps only its last value and the
// order is lost, so the comparison with python covers neither; the rendered cases do.
QJsonValue asJson(const VdfNode &node) {
    if (!node.block)
        return node.value;
    QJsonObject object;
    for (const VdfNode &child : node.children)
        object.insert(child.key, asJson(child));
    return object;
}

// The python3 that has python3-vdf (Debian's, which may not be the first on PATH).
QString pythonWithVdf() {
    for (const QString &python :
         {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable("python3")}) {
        // findExecutable returns an empty string when PATH has no python3.
        if (python.isEmpty())
            continue;
        QProcess probe;
        probe.start(python, {"-c", "import vdf"});
        // waitForFinished is false if the program could not start or took over 10 seconds. A
        // failed import shows as a non-zero exit code.
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return python;
    }
    return {};
}

TEST(Vdf, ReadsSteamsFilesAsPythonVdfDoes) {
    const QString python = pythonWithVdf();
    if (python.isEmpty())
        GTEST_SKIP() << "python3-vdf is not installed (apt-get install python3-vdf)";
    using namespace steamfiles;
    const QList<QPair<const char *, QByteArray>> files{
        {"libraryfolders.vdf", libraryFolders({{"/home/player/.local/share/Steam", {10, 228980}},
                                               {"/mnt/games/SteamLibrary", {2630, 13230}}})},
        {"old-libraryfolders.vdf",
         oldLibraryFolders({"/mnt/games/SteamLibrary", "/media/player/Hry Steam"})},
        {"appmanifest_2630.acf",
         appManifest(2630, QStringLiteral("Call of Duty 2"), "1026", "Call of Duty 2")},
        {"appmanifest_13230.acf",
         appManifest(13230,
                     QString::fromUtf8("Unreal Tournament 2004: Edice \xC4\x8D"
                                       "e\xC5\xA1tina"),
                     "4", "Unreal Tournament 2004")},
        {"escapes.vdf", "\"config\"\n{\n\t\"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"\n"
                        "\t\"quote\"\t\t\"say \\\"hi\\\"\"\n\t\"lines\"\t\t\"a\\nb\\tc\"\n}\n"},
    };
    QTemporaryDir dir;
    // A failed ASSERT returns from this lambda only, so the remaining files are still compared.
    const auto readAsThePeerDoes = [&](const QString &path) {
        SCOPED_TRACE(path.toStdString());
        QProcess peer;
        // The path travels as an argument of its own, without a shell, so spaces in it need no
        // quoting. The explicit encoding makes the read independent of the locale, and json.dumps
        // writes plain ASCII by default.
        peer.start(python, {"-c",
                            "import vdf,json,sys; "
                            "print(json.dumps(vdf.load(open(sys.argv[1], encoding='utf-8'))))",
                            path});
        ASSERT_TRUE(peer.waitForFinished(10000));
        ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
        const QJsonDocument expected = QJsonDocument::fromJson(peer.readAllStandardOutput());
        ASSERT_TRUE(expected.isObject());

        const std::optional<VdfNode> ours = readVdfFile(path);
        ASSERT_TRUE(ours);
        // JSON objects compare by key and value, so the order in which either side lists its keys
        // does not matter.
        EXPECT_EQ(asJson(*ours).toObject(), expected.object());
    };
    for (const auto &[name, text] : files) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        // The file object lives until the end of the round, so it has to be closed here for both
        // readers to see the full text.
        out.close();
        readAsThePeerDoes(path);
    }
    // The Steam of the fake home that the other tests and the demo use.
    vorbix::testing::FakeHome home(dir.filePath("home"));
    home.layOutSteam();
    for (const char *file : {".local/share/Steam/steamapps/libraryfolders.vdf",
                             ".local/share/Steam/steamapps/appmanifest_10.acf",
                             ".local/share/Steam/steamapps/appmanifest_13240.acf",
                             "Disks/Games/SteamLibrary/steamapps/appmanifest_2630.acf"})
        readAsThePeerDoes(home.at(QString::fromLatin1(file)));
}

} // namespace
} // namespace vorbix::games
