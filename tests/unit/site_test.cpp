/*
 * Checks what three web servers answer over real loopback connections: a test server object, a
 * separate site program and nginx. Where a test needs status lines, headers or malformed input it
 * sends raw bytes through exchange(); where the body is enough it lets UrlDownloader save it to a
 * file and reads that back. The fixtures lay out a temporary folder, start a server on it and end
 * the server before the folder is deleted. Ports are learnt at run time, from the server object,
 * from the line the program prints or from a probe socket, so the tests need no fixed port.
 */
#include "common/download.h"
#include "common/version.h"
#include "tests/support/test_http_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>

using vorbix::UrlDownloader;
using vorbix::test::TestHttpServer;

namespace {

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file
// and an empty one look different in a failed comparison.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Sends raw bytes and returns the whole answer (the server closes after one response).
QByteArray exchange(quint16 port, const QByteArray &request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return "<no connection>";
    socket.write(request);
    socket.waitForBytesWritten(5000);
    QByteArray answer;
    // Each wait lasts up to 5 seconds and starts anew after every piece of data, so a long answer
    // is not cut off. The loop ends when the server closes the connection or stays silent for the
    // whole wait.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    // Bytes that arrived together with the close are still buffered when the loop sees the socket
    // is no longer connected; this last read picks them up.
    return answer + socket.readAll();
}

// Without a line end indexOf() gives -1, and QByteArray::left() turns a negative length into an
// empty result. So both an empty answer and "<no connection>" yield an empty status line, which
// NginxSite::answers() relies on.
QByteArray statusLine(const QByteArray &answer) {
    return answer.left(answer.indexOf("\r\n"));
}

// --- the server: bad requests and paths that try to leave the served folder -------------

struct RawCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char *name;
    QByteArray request;
    // The full status line without its line end; empty where the server closes the connection
    // without answering.
    QByteArray status;
};

class RawRequest : public ::testing::TestWithParam<RawCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // Creates "site" along with "sub". The folder "sub" stays empty and serves the redirect
        // and the encoded slash cases.
        QDir(root.path()).mkpath("site/sub");
        // Opening for writing is enough to create the file, empty, one level above the served
        // folder. It has to exist, or a 404 for the paths leading to it would prove nothing.
        QFile(root.filePath("secret.txt")).open(QIODevice::WriteOnly);
        QFile page(root.filePath("site/index.html"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<p>home</p>");
        // A link inside the served folder whose target lies outside it, for the SymlinkOut case.
        QFile::link(root.filePath("secret.txt"), root.filePath("site/escape.txt"));
        site.serveFolder(root.filePath("site"));
    }

    // Declared before the server, so it is destroyed after it and the folder outlives the server
    // that reads from it.
    QTemporaryDir root;
    TestHttpServer site;
};

// The second request goes over a new connection, so it shows that the server itself survived the
// first one, not just that one connection was handled.
TEST_P(RawRequest, AnswersWithTheExpectedStatusAndStaysUp) {
    EXPECT_EQ(statusLine(exchange(site.port(), GetParam().request)), GetParam().status);
    EXPECT_EQ(statusLine(exchange(site.port(), "GET / HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK")
        << "the server must go on answering";
}

// The paths are sent exactly as written, with no client to tidy them first.
// "/sub%2f..%2f..%2fsecret.txt" decodes to "/sub/../../secret.txt": from "sub" up to "site", then
// up to the folder that holds secret.txt. The NUL case spells its byte as %00, so the C string
// literal is not cut short there.
INSTANTIATE_TEST_SUITE_P(
    Requests, RawRequest,
    ::testing::Values(
        RawCase{"Plain", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK"},
        RawCase{"AbsoluteForm", "GET http://127.0.0.1/ HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK"},
        RawCase{"FolderWithoutSlash", "GET /sub HTTP/1.1\r\n\r\n",
                "HTTP/1.1 301 Moved Permanently"},
        RawCase{"Garbage", "GARBAGE\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        RawCase{"NoVersion", "GET /\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        RawCase{"NulInPath", QByteArray("GET /a%00b HTTP/1.1\r\n\r\n"), "HTTP/1.1 400 Bad Request"},
        // cpp-httplib skips a header line without a colon.
        RawCase{"HeaderWithoutColon", "GET / HTTP/1.1\r\nnonsense\r\n\r\n", "HTTP/1.1 200 OK"},
        RawCase{"HugeHeaderBlock", "GET / HTTP/1.1\r\n" + QByteArray(20000, 'a') + "\r\n\r\n",
                "HTTP/1.1 400 Bad Request"},
        // No answer at all: the connection is closed when the request never ends.
        RawCase{"EndlessRequestLine", QByteArray(40000, 'a'), ""},
        RawCase{"Delete", "DELETE / HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        RawCase{"HugeBody", "POST / HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n",
                "HTTP/1.1 413 Payload Too Large"},
        RawCase{"NegativeLength", "POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
                "HTTP/1.1 400 Bad Request"},
        RawCase{"DotDot", "GET /../secret.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        RawCase{"EncodedDotDot", "GET /%2e%2e/secret.txt HTTP/1.1\r\n\r\n",
                "HTTP/1.1 404 Not Found"},
        RawCase{"EncodedSlashes", "GET /sub%2f..%2f..%2fsecret.txt HTTP/1.1\r\n\r\n",
                "HTTP/1.1 404 Not Found"},
        RawCase{"Backslashes", "GET /..\\secret.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        RawCase{"SymlinkOut", "GET /escape.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"}),
    [](const ::testing::TestParamInfo<RawCase> &test) { return std::string(test.param.name); });

TEST(HttpServer, StreamsALargeFileInFullAndCountsRequests) {
    QTemporaryDir root;
    // 25165827 bytes: the odd 3 bytes keep the size from being a multiple of any usual block size,
    // so the last block is a partial one.
    const QByteArray big = QByteArray(24 * 1024 * 1024 + 3, 'v');
    QFile file(root.filePath("big.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(big);
    // Closing flushes the buffered tail; without it the server could read a file that is still too
    // short.
    file.close();
    TestHttpServer site;
    site.serveFolder(root.path(), "/files");

    ASSERT_TRUE(UrlDownloader().fetch(site.url("/files/big.bin"), root.filePath("copy.bin")));
    EXPECT_EQ(readAll(root.filePath("copy.bin")), big);
    // One hit for the path and one in total together mean that the download took a single request
    // and asked for nothing else.
    EXPECT_EQ(site.hits("/files/big.bin"), 1);
    EXPECT_EQ(site.hits(), 1);
}

// --- the demo site program --------------------------------------------------------------

class DemoSite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // The "/." copies the contents of the demo folder into the root instead of creating a
        // subfolder there. Working on a copy keeps anything written below the root out of the
        // source tree.
        ASSERT_EQ(QProcess::execute("cp", {"-r", VORBIX_DEMO_SITE "/.", root.path()}), 0);
        // No port is passed; the fixture learns it from the first line the program prints.
        process.start(VORBIX_SITE_SERVER, {"--root", root.path()});
        ASSERT_TRUE(process.waitForReadyRead(10000));
        const QByteArray line = process.readLine();
        const auto match = QRegularExpression("^Listening on (http://127\\.0\\.0\\.1:\\d+)\n$")
                               .match(QString::fromUtf8(line));
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        // The captured address ends with the port and has no slash, so the paths given to get()
        // must begin with one.
        base = match.captured(1);
        // Downloads go to a folder of their own, so they do not appear in the tree being served.
        folder.reset(new QTemporaryDir);
    }

    void TearDown() override {
        // This also runs when SetUp() stopped at a failed assertion; both calls do nothing harmful
        // to a process that was not started. Waiting makes sure the program has ended before the
        // members delete its root.
        process.kill();
        process.waitForFinished();
    }

    QByteArray get(const QString &path) {
        // Successive calls save under the same name, so the content is read back at once and
        // returned by value.
        const QString target = folder->filePath("page");
        return UrlDownloader().fetch(QUrl(base + path), target) ? readAll(target) : "<failed>";
    }

    QTemporaryDir root;
    QProcess process;
    QString base;
    std::unique_ptr<QTemporaryDir> folder;
};

TEST_F(DemoSite, ServesEveryAddressThePrograms) {
    const QByteArray statistic =
        QByteArray("/serverstatus/statistic/") + vorbix::ClientVersion + "/";
    for (const QByteArray &path : QByteArrayList{
             "/", "/serverstatus/index.php", "/serverstatus/ip11.php", "/serverstatus/news.php",
             "/serverstatus/novinky.php", "/serverstatus/th_news.php", "/serverstatus/bug.php",
             "/serverstatus/speedtest/", "/serverstatus/statistic/",
             "/serverstatus/statistic/online/", statistic, "/amxbans/ban_list.php", "/forum/",
             "/forum/chat/", "/author/"}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray page = get(path);
        // The markers "<failed>" and "<missing>" do not start this way either, so a failed
        // download is caught here and shown in the message.
        EXPECT_TRUE(page.startsWith("<!DOCTYPE html>")) << page.left(80).toStdString();
        EXPECT_FALSE(page.contains("src=\"http")) << "no outside resources";
    }
    // The statistics page of the build's version, filled in from the template.
    EXPECT_TRUE(get(statistic).contains(QByteArray("<h1>Vorbix ") + vorbix::ClientVersion + " – "));
    const QByteArray status = get("/serverstatus/index.php");
    for (const char *caption :
         {"TH^AIM/AWP", "TH^CLASSIC", "TH^FUN", "TH^GunGame", "TH^RENT", "CoD Hurtgen rifle only",
          "CoD RENT", "CoD2 1.0 Public server", "COD2 v1.0 RENT", "CoD2 1.3 No fog",
          "COD2 v1.3 RENT", "AVP2", "UT", "UT2004", "cod2.tarnhold.example:28980"})
        EXPECT_TRUE(status.contains(caption)) << caption;
}

TEST_F(DemoSite, PhpPagesAreHtmlAndFoldersRedirectToTheirSlash) {
    // exchange() is used because get() returns just the body, while this test is about headers.
    // HEAD asks for them without the page.
    const QByteArray page =
        exchange(QUrl(base).port(), "HEAD /serverstatus/news.php HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(page.contains("Content-Type: text/html; charset=utf-8")) << page.toStdString();
    const QByteArray folderAnswer = exchange(QUrl(base).port(), "GET /forum HTTP/1.1\r\n\r\n");
    EXPECT_EQ(statusLine(folderAnswer), "HTTP/1.1 301 Moved Permanently");
    EXPECT_TRUE(folderAnswer.contains("Location: /forum/\r\n"));
}

TEST_F(DemoSite, TheAccessCounterGrowsWithEveryRequestAndOnlineIsANumber) {
    const qlonglong first = get("/serverstatus/statistic/pocet.inc").toLongLong();
    get("/serverstatus/news.php");
    // Reading the counter is a request too. If the first read gives 10, the news page makes it 11
    // and this read gives 12, hence the difference of 2. Another request in between would break
    // the sum.
    const qlonglong second = get("/serverstatus/statistic/pocet.inc").toLongLong();
    // toLongLong() gives 0 for text that is not a number, such as "<failed>", so this also catches
    // a failed read.
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first + 2);
    const QByteArray online = get("/serverstatus/statistic/online/online.inc");
    EXPECT_TRUE(QRegularExpression("^\\d+$").match(QString::fromLatin1(online)).hasMatch())
        << online.toStdString();
}

TEST_F(DemoSite, TheUpdateFolderOffersTheCurrentVersion) {
    const QByteArray manifest = get("/serverstatus/update/version.inf");
    // The section must open the file and the version must be its first key, with Windows line
    // ends; a blank line or another key before it fails the test.
    EXPECT_TRUE(
        manifest.startsWith(QByteArray("[Setting]\r\nver=") + vorbix::ClientVersion + "\r\n"))
        << manifest.toStdString();
    // The leading line end ties the keys to the start of a line, so a longer key that merely ends
    // in "new1" does not count.
    EXPECT_TRUE(manifest.contains("\r\nnew1=") && manifest.contains("\r\nnew2="));
}

TEST(DemoSiteProgram, RefusesBadArguments) {
    // No root, a root that does not exist, a port above 65535 and a port that is not a number. The
    // last two name a real folder, so the port alone is to blame.
    for (const QStringList &arguments :
         {QStringList{}, QStringList{"--root", "/no/such/folder"},
          QStringList{"--root", VORBIX_SOURCE_DIR "/site/www", "--port", "70000"},
          QStringList{"--root", VORBIX_SOURCE_DIR "/site/www", "--port", "x"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess process;
        process.start(VORBIX_SITE_SERVER, arguments);
        // A program that accepted the arguments would go on serving, so it would run into this
        // limit instead of ending.
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 2);
    }
}

// --- the community's site under Debian's nginx (docs/releasing.md, step 9) ---------------

// The template as step 4 lays it out, served by the real nginx with the site file of the
// docs on a free loopback port; Debian's nginx.conf around it (its types, and
// application/octet-stream for a name they lack).
class NginxSite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::exists(Nginx)) << "scripts/setup.sh installs nginx";
        ASSERT_TRUE(dir.isValid());
        // "www" must not exist yet: then cp makes it the copy itself, whereas an existing folder
        // would receive a "www" inside it.
        ASSERT_EQ(QProcess::execute("cp", {"-r", VORBIX_SOURCE_DIR "/site/www", www}), 0);
        // nginx's workers run as another user when the test runs as root.
        for (const QString &folder : {dir.path(), www})
            QFile::setPermissions(folder,
                                  QFile::permissions(folder) | QFile::ReadOther | QFile::ExeOther);
        QByteArray site = readAll(VORBIX_SOURCE_DIR "/site/nginx-site.conf");
        // replace() does nothing when its text is not found. These checks stop the test if the
        // site file was reworded, before nginx is started on port 80 or on the wrong root.
        ASSERT_TRUE(site.contains("    listen 80;\n") && site.contains("    listen [::]:80;\n") &&
                    site.contains("root /var/www/tarnhold;"));
        port = freePort();
        site.replace("    listen 80;\n",
                     "    listen 127.0.0.1:" + QByteArray::number(port) + ";\n");
        // The IPv6 line is dropped, not rewritten, so that the IPv4 loopback address is the sole
        // one listened on.
        site.replace("    listen [::]:80;\n", "");
        site.replace("root /var/www/tarnhold;", "root " + www.toUtf8() + ";");
        write("site.conf", site);
        const QByteArray here = dir.path().toUtf8();
        // The pid file and the temporary paths lie in the test's own folder, so nginx needs no
        // write access to the system's folders and does not disturb another instance.
        write("nginx.conf", "pid " + here +
                                "/nginx.pid;\nerror_log stderr;\nevents {}\nhttp {\n"
                                "    include /etc/nginx/mime.types;\n"
                                "    default_type application/octet-stream;\n"
                                "    access_log off;\n"
                                "    client_body_temp_path " +
                                here +
                                "/body;\n"
                                "    proxy_temp_path " +
                                here +
                                "/proxy;\n"
                                "    fastcgi_temp_path " +
                                here +
                                "/fastcgi;\n"
                                "    uwsgi_temp_path " +
                                here +
                                "/uwsgi;\n"
                                "    scgi_temp_path " +
                                here +
                                "/scgi;\n"
                                "    include " +
                                here + "/site.conf;\n}\n");
        nginx.setProcessChannelMode(QProcess::ForwardedChannels);
        // "-e" sends errors to stderr even before the configuration is read. "daemon off;" keeps
        // nginx in the foreground; otherwise the started process would fork and exit, and
        // terminate() would have no process to reach.
        nginx.start(Nginx, {"-e", "stderr", "-p", dir.path(), "-c", dir.filePath("nginx.conf"),
                            "-g", "daemon off;"});
        ASSERT_TRUE(nginx.waitForStarted());
        // A started process may not listen yet, so it is asked up to 100 times with pauses of 50
        // ms, about 5 seconds when connections are refused at once.
        for (int attempt = 0; attempt < 100 && !answers(); ++attempt)
            QThread::msleep(50);
        ASSERT_TRUE(answers()) << "nginx did not come up";
    }

    void TearDown() override {
        // A polite end, not kill(), lets the nginx master process stop its workers as well.
        nginx.terminate();
        nginx.waitForFinished();
    }

    static quint16 freePort() {
        QTcpServer probe;
        // Port 0 lets the system pick a free one. The probe closes when the function returns,
        // which leaves the number for nginx to bind.
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
    // Has to return void, because the ASSERT macros leave the function with a plain return. The
    // file is flushed and closed when it goes out of scope, so nginx finds it complete.
    void write(const QString &name, const QByteArray &bytes) const {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Any status line counts, even an error: the question is just whether nginx accepts
    // connections and replies.
    bool answers() const { return !statusLine(get("/")).isEmpty(); }
    QByteArray get(const QByteArray &path) const {
        // "Connection: close" makes nginx close after the answer, which ends the loop in
        // exchange(); a connection kept alive would cost a wait of 5 seconds per request.
        return exchange(port, "GET " + path +
                                  " HTTP/1.1\r\nHost: www.tarnhold.example\r\n"
                                  "Connection: close\r\n\r\n");
    }

    static inline const QString Nginx = QStringLiteral("/usr/sbin/nginx");
    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it.
    QString www = dir.filePath("www");
    quint16 port = 0;
    QProcess nginx;
};

struct NginxCase {
    const char *name;
    QByteArray path;
    QByteArray status;
    // The whole header value: "text/html" does not match an answer that adds a charset.
    QByteArray contentType;
    const char *file; // below site/www: the bytes served as they are; null: none
};

class NginxPages : public NginxSite, public ::testing::WithParamInterface<NginxCase> {};

TEST_P(NginxPages, ServeThePhpPagesAsHtml) {
    const NginxCase &c = GetParam();
    const QByteArray answer = get(c.path);
    EXPECT_EQ(statusLine(answer), c.status);
    // The 2 keeps the line end of the last header, so that each header after the status line
    // stands between two line ends and the search below can match a complete line.
    const QByteArray head = answer.left(answer.indexOf("\r\n\r\n") + 2);
    EXPECT_TRUE(head.contains("\r\nContent-Type: " + c.contentType + "\r\n")) << head.toStdString();
    if (c.file) {
        // Including the blank line in the comparison pins the start of the body too, so extra
        // bytes before the file's content fail as well.
        EXPECT_TRUE(answer.endsWith("\r\n\r\n" + readAll(www + "/" + c.file)));
    }
}

// The PHP pages are compared with their files byte for byte, so they must be served as they are,
// not run. "/serverstatus/" must give the same bytes as its index.php. The plain HTML page, the
// 404 and the redirect expect the type without a charset.
INSTANTIATE_TEST_SUITE_P(
    Paths, NginxPages,
    ::testing::Values(NginxCase{"StatusPage", "/serverstatus/index.php", "HTTP/1.1 200 OK",
                                "text/html; charset=utf-8", "serverstatus/index.php"},
                      NginxCase{"StatusFolder", "/serverstatus/", "HTTP/1.1 200 OK",
                                "text/html; charset=utf-8", "serverstatus/index.php"},
                      NginxCase{"NewsWindow", "/serverstatus/th_news.php", "HTTP/1.1 200 OK",
                                "text/html; charset=utf-8", "serverstatus/th_news.php"},
                      NginxCase{"BanList", "/amxbans/ban_list.php", "HTTP/1.1 200 OK",
                                "text/html; charset=utf-8", "amxbans/ban_list.php"},
                      NginxCase{"HtmlPage", "/serverstatus/statistic/", "HTTP/1.1 200 OK",
                                "text/html", "serverstatus/statistic/index.html"},
                      NginxCase{"MissingPhpPage", "/serverstatus/none.php",
                                "HTTP/1.1 404 Not Found", "text/html", nullptr},
                      NginxCase{"FolderWithoutSlash", "/forum", "HTTP/1.1 301 Moved Permanently",
                                "text/html", nullptr}),
    [](const ::testing::TestParamInfo<NginxCase> &test) { return std::string(test.param.name); });

} // namespace
