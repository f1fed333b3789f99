#include "tests/unit/download_test.h"

#include "common/download.h"
#include "common/update_files.h"
#include "tests/support/silent_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>
#include <vector>

using namespace std::chrono_literals;
using vorbix::DownloadToAppFolder;
using vorbix::UrlDownloader;
using vorbix::httpd::Request;
using vorbix::httpd::Response;
using vorbix::test::TestHttpServer;

namespace {

using namespace vorbix::download_test;

// --- successful transfers -------------------------------------------------------------

struct SuccessCase {
    const char *name;
    QByteArray body;
    bool sendLength;
};

class DownloadSuccess : public DownloadTest, public ::testing::WithParamInterface<SuccessCase> {};

TEST_P(DownloadSuccess, StoresTheBodyExactlyAndLeavesNoTemporaryFile) {
    const SuccessCase &c = GetParam();
    // The case is captured by copy because the handler runs on a server thread.
    site.handle("/body", [c](const Request &) {
        Response response = Response::bytes(c.body);
        response.sendLength = c.sendLength;
        return response;
    });
    // The older copy makes the empty case meaningful: the target must end up empty and not keep
    // its former bytes.
    writeFile(target(), OldContent);

    EXPECT_TRUE(UrlDownloader().fetch(site.url("/body"), target()));
    EXPECT_EQ(readAll(target()), c.body);
    EXPECT_EQ(entries(), QStringList{"target.bin"});
    EXPECT_FALSE(UrlDownloader::busy());
}

INSTANTIATE_TEST_SUITE_P(Bodies, DownloadSuccess,
                         ::testing::Values(SuccessCase{"Empty", QByteArray(), true},
                                           SuccessCase{"Counter", "12345", true},
                                           SuccessCase{"TwoLinesWithCrLf",
                                                       "line one\r\nline two\r\n", true},
                                           SuccessCase{"ThreeMegabytesBinary", Payload, true},
                                           SuccessCase{"NoContentLength", Payload, false}),
                         CaseName());

struct RedirectCase {
    const char *name;
    int status;
};

class DownloadRedirect : public DownloadTest, public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(DownloadRedirect, FollowsToTheFinalBody) {
    site.redirect("/moved", "/file.bin", GetParam().status);
    EXPECT_TRUE(UrlDownloader().fetch(site.url("/moved"), target()));
    EXPECT_EQ(readAll(target()), Payload);
    // One hit shows that the final address was really asked for, and that the body was not fetched
    // twice.
    EXPECT_EQ(site.hits("/file.bin"), 1);
}

INSTANTIATE_TEST_SUITE_P(Statuses, DownloadRedirect,
                         ::testing::Values(RedirectCase{"MovedPermanently", 301},
                                           RedirectCase{"Found", 302},
                                           RedirectCase{"SeeOther", 303},
                                           RedirectCase{"Temporary", 307},
                                           RedirectCase{"Permanent", 308}),
                         CaseName());

TEST_F(DownloadTest, ANewFileGetsTheUsersDefaultPermissions) {
    // Not the owner-only mode of a temporary file: others may need to read it.
    writeFile(target("reference.txt"), "x");
    ASSERT_TRUE(UrlDownloader().fetch(site.url("/file.bin"), target()));
    // The reference file was created by a plain open under the same umask, so the test needs no
    // fixed mode and works under any user's settings.
    EXPECT_EQ(QFile::permissions(target()), QFile::permissions(target("reference.txt")));
}

// --- failures leave the target as it was ------------------------------------------------

struct FailureCase {
    const char *name;
    // A plain function pointer, so the lambdas in the table may not capture anything and get the
    // site as their argument.
    void (*arrange)(TestHttpServer &site);
    const char *path;
};

class DownloadFailure : public DownloadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailure, FailsAndKeepsTheExistingTargetByteIdentical) {
    GetParam().arrange(site);
    writeFile(target(), OldContent);

    // The short limit is what ends the stalled cases: there the connection stays open and nothing
    // more arrives.
    EXPECT_FALSE(UrlDownloader(300ms).fetch(site.url(GetParam().path), target()));
    EXPECT_EQ(readAll(target()), OldContent);
    EXPECT_EQ(entries(), QStringList{"target.bin"}) << "no temporary file may stay behind";
    EXPECT_FALSE(UrlDownloader::busy());
}

TEST_P(DownloadFailure, DownloadToAppFolderLeavesNoFileOfThatName) {
    GetParam().arrange(site);
    writeFile(target("statistic.inf"), OldContent);

    EXPECT_FALSE(DownloadToAppFolder(site.url(GetParam().path), "statistic.inf", 300ms));
    // Unlike fetch(), this form does not keep the older copy when it fails, so a reader cannot
    // mistake old content for a new answer.
    EXPECT_FALSE(QFile::exists(target("statistic.inf")));
    EXPECT_TRUE(entries().isEmpty()) << entries().join(", ").toStdString();
}

// NotFound arranges nothing and asks for a path that is not served. DroppedMidBody cuts after 1
// MiB, about a third of Payload. The zero-byte cases separate a fault before the body from one
// within it. RedirectLoop points to itself, so it ends only if the client gives up following.
INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadFailure,
    ::testing::Values(
        FailureCase{"NotFound", [](TestHttpServer &) {}, "/nothing-here"},
        FailureCase{"ServerError", [](TestHttpServer &s) { s.failWith("/file.bin", 500); },
                    "/file.bin"},
        FailureCase{"Forbidden", [](TestHttpServer &s) { s.failWith("/file.bin", 403); },
                    "/file.bin"},
        FailureCase{"DroppedMidBody",
                    [](TestHttpServer &s) { s.dropAfter("/file.bin", 1024 * 1024); }, "/file.bin"},
        FailureCase{"DroppedBeforeBody", [](TestHttpServer &s) { s.dropAfter("/file.bin", 0); },
                    "/file.bin"},
        FailureCase{"StalledMidBody", [](TestHttpServer &s) { s.stallAfter("/file.bin", 5000); },
                    "/file.bin"},
        FailureCase{"StalledBeforeBody", [](TestHttpServer &s) { s.stallAfter("/file.bin", 0); },
                    "/file.bin"},
        FailureCase{"RedirectToMissing",
                    [](TestHttpServer &s) { s.redirect("/moved", "/nothing-here"); }, "/moved"},
        FailureCase{"RedirectLoop", [](TestHttpServer &s) { s.redirect("/loop", "/loop"); },
                    "/loop"},
        FailureCase{"ServerGone", [](TestHttpServer &s) { s.stop(); }, "/file.bin"}),
    CaseName());

TEST_F(DownloadTest, RefusesAddressesThatAreNotHttp) {
    writeFile(target("source.txt"), "local secret");
    // The local file exists and is readable, so the file address must fail because of its scheme
    // and not for want of a source.
    for (const QString &address :
         {QUrl::fromLocalFile(target("source.txt")).toString(), QString("data:,hello"),
          QString("ftp://127.0.0.1/file.bin"), QString("not a url at all")}) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_FALSE(UrlDownloader().fetch(QUrl(address), target()));
        EXPECT_FALSE(QFile::exists(target()));
    }
}

TEST_F(DownloadTest, ATargetThatCannotBeWrittenFailsAndChangesNothing) {
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;
    ASSERT_TRUE(QDir(folder.path()).mkdir("a-folder"));
    writeFile(target("a-folder/inside.txt"), OldContent);
    writeFile(target("read-only.bin"), OldContent);
    ASSERT_TRUE(QFile::setPermissions(target("read-only.bin"), readOnly));
    const QStringList before = entries();

    for (const QString &path :
         {target("missing-folder/target.bin"), target("a-folder"), target("read-only.bin")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(UrlDownloader().fetch(site.url("/file.bin"), path));
    }
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(readAll(target("a-folder/inside.txt")), OldContent);
    EXPECT_EQ(readAll(target("read-only.bin")), OldContent);
}

// A folder name outside the system's code page (Windows' ANSI one, say) is a name like any other.
TEST_F(DownloadTest, AFolderNamedInAnyScriptTakesTheFile) {
    const QString games = QString::fromUtf8("Игры ゲーム");
    ASSERT_TRUE(QDir(folder.path()).mkdir(games));
    const QString path = target(games + "/target.bin");
    writeFile(path, OldContent);

    EXPECT_TRUE(UrlDownloader().fetch(site.url("/file.bin"), path));

    EXPECT_EQ(readAll(path), Payload);
    EXPECT_EQ(QDir(target(games)).entryList(QDir::Files | QDir::Hidden), QStringList{"target.bin"});
}

// --- DownloadToAppFolder ------------------------------------------------------------------

TEST_F(DownloadTest, DownloadToAppFolderWorksWithAndWithoutAnOlderCopy) {
    site.serveBytes("/serverstatus/statistic/pocet.inc", "12345");
    EXPECT_TRUE(
        DownloadToAppFolder(site.url("/serverstatus/statistic/pocet.inc"), "statistic.inf"));
    EXPECT_EQ(readAll(target("statistic.inf")), "12345");

    // The new body differs in value and in length, so leftovers of the first file would show. The
    // two hits counted below mean that the second answer did not come from a cache.
    site.serveBytes("/serverstatus/statistic/pocet.inc", "12346\n");
    EXPECT_TRUE(
        DownloadToAppFolder(site.url("/serverstatus/statistic/pocet.inc"), "statistic.inf"));
    EXPECT_EQ(readAll(target("statistic.inf")), "12346\n") << "the second download's content";
    EXPECT_EQ(site.hits("/serverstatus/statistic/pocet.inc"), 2);
}

TEST_F(DownloadTest, DownloadToAppFolderNeverThrowsOnNonsense) {
    // An empty address, an empty file name, an address without a host, and a file in a folder that
    // does not exist.
    for (const auto &[url, name] : std::vector<std::pair<QString, QString>>{
             {"", "x.inf"},
             {site.url("/file.bin"), ""},
             {"http://", "x.inf"},
             {site.url("/file.bin"), "no-such-folder/x.inf"}}) {
        SCOPED_TRACE((url + " -> " + name).toStdString());
        // An exception that escaped here would fail the test by itself, so a plain call also
        // checks that nothing is thrown.
        EXPECT_FALSE(DownloadToAppFolder(url, name));
    }
    EXPECT_TRUE(entries().isEmpty());
}

// --- progress, overlap and the waiting loop ---------------------------------------------

TEST_F(DownloadTest, ProgressCountsUpToTheWholeBody) {
    for (const bool sendLength : {true, false}) {
        SCOPED_TRACE(sendLength ? "with Content-Length" : "without Content-Length");
        site.handle("/body", [sendLength](const Request &) {
            Response response = Response::bytes(Payload);
            response.sendLength = sendLength;
            return response;
        });
        std::vector<std::pair<qint64, qint64>> reports;
        ASSERT_TRUE(
            UrlDownloader().fetch(site.url("/body"), target(), [&](qint64 done, qint64 total) {
                reports.emplace_back(done, total);
            }));
        ASSERT_FALSE(reports.empty());
        // Without a Content-Length the total is unknown and must be reported as -1 throughout,
        // even in the last report.
        const qint64 expectedTotal = sendLength ? Payload.size() : -1;
        for (std::size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].second, expectedTotal);
            if (i > 0) {
                // Strictly greater: a report that repeats the previous count is a failure too.
                EXPECT_GT(reports[i].first, reports[i - 1].first);
            }
        }
        EXPECT_EQ(reports.back().first, Payload.size());
    }
}

TEST_F(DownloadTest, ANestedDownloadFailsAtOnceWhileOneRuns) {
    site.serveBytes("/other.bin", "other");
    // The stall holds the outer transfer open until resumeStalled(), so the nested call meets a
    // running download however fast the machine is.
    site.stallAfter("/file.bin", 1000);
    bool busyInside = false;
    // Both flags start at the opposite of what is expected, so the test also fails if the timer's
    // code never runs.
    bool nestedResult = true;
    // A zero timer fires only once an event loop runs, and the first loop after this line is the
    // one inside fetch(). That places the nested call within the outer download.
    QTimer::singleShot(0, [&] {
        busyInside = UrlDownloader::busy();
        nestedResult = DownloadToAppFolder(site.url("/other.bin"), "other.inf");
        // Needed for the outer download to finish: without it the fetch would run into its own
        // time limit.
        site.resumeStalled();
    });

    EXPECT_TRUE(UrlDownloader(10s).fetch(site.url("/file.bin"), target()));
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(nestedResult);
    EXPECT_EQ(site.hits("/other.bin"), 0) << "the nested download must not reach the network";
    EXPECT_FALSE(UrlDownloader::busy());
    EXPECT_TRUE(UrlDownloader().fetch(site.url("/other.bin"), target("other.inf")))
        << "the slot is free again afterwards";
}

TEST_F(DownloadTest, TimersKeepFiringWhileTheCallerWaits) {
    // The server holds the body back until a timer of ours has ticked three times: the
    // download can only finish when timers run during the wait.
    site.stallAfter("/file.bin", 100);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Tested for equality so that the body is released once, although the timer goes on
        // ticking until the fetch returns.
        if (++ticks == 3)
            site.resumeStalled();
    });
    timer.start();
    EXPECT_TRUE(UrlDownloader(20s).fetch(site.url("/file.bin"), target()));
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(readAll(target()), Payload);
}

// --- a failed reply reports its error once ----------------------------------------------

QStringList qtWarnings;

void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtWarningMsg)
        qtWarnings << message;
}

// The whole answer is in before the download sees its status: the thread that reads the
// connection has queued the answer's own error and end by then, behind the headers.
TEST_P(DownloadFailure, ReportsItsErrorOnceWhenTheWholeAnswerIsIn) {
    GetParam().arrange(site);
    qtWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    QTimer::singleShot(0, [] { QThread::msleep(300); });
    const bool fetched = UrlDownloader(300ms).fetch(site.url(GetParam().path), target());
    QEventLoop drain; // whatever Qt still queued for the reply comes now
    QTimer::singleShot(350, &drain, &QEventLoop::quit);
    drain.exec();
    qInstallMessageHandler(previous);
    EXPECT_FALSE(fetched);
    EXPECT_EQ(qtWarnings.filter("must only be called once"), QStringList());
}

// --- limits: size and pace ----------------------------------------------------------------

struct LimitCase {
    const char *name;
    qint64 bodyBytes;
    bool sendLength;
    // When set, the fault replaces the handler's answer, so bodyBytes and sendLength have no
    // effect on what is sent.
    bool endless;
    bool fits;
};

class DownloadLimit : public DownloadTest, public ::testing::WithParamInterface<LimitCase> {};

// A body of exactly the limit comes; one byte more fails, announced or not, and leaves
// the target as it was.
TEST_P(DownloadLimit, BodyPastItsLimitFails) {
    const LimitCase &c = GetParam();
    // A prefix of Payload, so the largest case, 100001 bytes, needs no data of its own.
    const QByteArray body = Payload.left(c.bodyBytes);
    site.handle("/body", [body, c](const Request &) {
        Response response = Response::bytes(body);
        response.sendLength = c.sendLength;
        return response;
    });
    if (c.endless)
        site.endlessBody("/body");
    writeFile(target(), OldContent);

    const vorbix::DownloadLimits limits{.maxBytes = 100000};
    // The limit is inclusive: 100000 bytes pass and 100001 fail, whether or not a Content-Length
    // announces them.
    EXPECT_EQ(UrlDownloader(limits).fetch(site.url("/body"), target()), c.fits);
    EXPECT_EQ(readAll(target()), c.fits ? body : OldContent);
    EXPECT_EQ(entries(), QStringList{"target.bin"});
    // The in-memory form is held to the same limit, with an empty result in place of an untouched
    // target.
    EXPECT_EQ(UrlDownloader(limits).fetchBytes(site.url("/body")),
              c.fits ? std::optional(body) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DownloadLimit,
    ::testing::Values(LimitCase{"ExactlyTheLimit", 100000, true, false, true},
                      LimitCase{"ExactlyTheLimitWithoutLength", 100000, false, false, true},
                      LimitCase{"OneByteMore", 100001, true, false, false},
                      LimitCase{"OneByteMoreWithoutLength", 100001, false, false, false},
                      LimitCase{"Endless", 0, false, true, false}),
    CaseName());

// A trickle that keeps the stall limit away fails once the grace time is over and the
// average rate is below the minimum; the same body at full speed passes the same limits.
TEST_F(DownloadTest, TrickleEndsAtItsPaceButAFastBodyDoesNot) {
    // The size limit equals the body, so it cannot be what fails here. At one byte per second,
    // data keeps arriving well within the 10 s stall limit, but after 300 ms the average is far
    // below 65536 bytes per second.
    const vorbix::DownloadLimits limits{
        .maxBytes = Payload.size(), .stall = 10s, .grace = 300ms, .minBytesPerSecond = 64 * 1024};
    writeFile(target(), OldContent);
    site.throttle("/file.bin", 1);
    EXPECT_FALSE(UrlDownloader(limits).fetch(site.url("/file.bin"), target()));
    EXPECT_EQ(readAll(target()), OldContent);
    EXPECT_EQ(entries(), QStringList{"target.bin"});

    // Only the throttle goes; the content stays served, so the second fetch differs from the first
    // in speed alone.
    site.clearFault("/file.bin");
    EXPECT_TRUE(UrlDownloader(limits).fetch(site.url("/file.bin"), target()));
    EXPECT_EQ(readAll(target()), Payload);
}

// A site that takes connections and never answers: downloads that share a budget end when
// it is spent, and one that would begin after that fails without asking the site, also
// where the download's own stall or pace limit comes with the budget's end. Time left lets
// the next one through.
struct BudgetCase {
    const char *name;
    vorbix::DownloadLimits limits; // the budget is the test's
};

class SharedBudget : public DownloadTest, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(SharedBudget, DownloadsSharingItEndWhenItIsSpent) {
    vorbix::test::SilentServer silent;
    vorbix::DownloadBudget budget(500ms);
    vorbix::DownloadLimits limits = GetParam().limits;
    limits.budget = &budget;
    EXPECT_FALSE(UrlDownloader(limits).fetchBytes(QUrl(silent.baseUrl() + "/first.inc")));
    EXPECT_TRUE(budget.spent());
    EXPECT_FALSE(DownloadToAppFolder(silent.baseUrl() + "/second.inc", "second.inf", &budget));
    QEventLoop settle; // a connection that was made would be seen by now
    QTimer::singleShot(300ms, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_EQ(silent.requests(), QList<QByteArray>{"GET /first.inc HTTP/1.1"});
    EXPECT_EQ(entries(), QStringList());

    site.serveBytes("/small.inc", "4711");
    vorbix::DownloadBudget ample(30s);
    EXPECT_TRUE(DownloadToAppFolder(site.url("/small.inc"), "small.inf", &ample));
    EXPECT_EQ(readAll(target("small.inf")), "4711");
    EXPECT_FALSE(ample.spent());
}

INSTANTIATE_TEST_SUITE_P(
    Limits, SharedBudget,
    ::testing::Values(BudgetCase{"StallFarOff", {.maxBytes = 8192}},
                      BudgetCase{"StallAsLongAsTheBudget", {.maxBytes = 8192, .stall = 500ms}},
                      BudgetCase{"PaceFromTheBudgetsEnd",
                                 {.maxBytes = 8192, .grace = 500ms, .minBytesPerSecond = 1}}),
    CaseName());

// --- error answers ---------------------------------------------------------------------

struct ErrorAnswer {
    const char *name;
    int status;
    qint64 bytesPerSecond; // of a body that never ends; 0: as fast as it goes
};

// Each way the programs download, with the limits they use; the target is in the app folder.
struct DownloadKind {
    const char *name;
    // Reduces each kind to success or failure. Kinds that choose their own file name, or keep the
    // bytes in memory, ignore target.
    bool (*fetch)(const QString &url, const QString &target);
};

const DownloadKind Kinds[] = {
    {"CounterOrVersionInf",
     [](const QString &url, const QString &) {
         return DownloadToAppFolder(url, "statistic.inf");
     }},
    {"FileList",
     [](const QString &url, const QString &target) {
         return UrlDownloader({.maxBytes = vorbix::update_files::ListMaxBytes})
             .fetch(QUrl(url), target);
     }},
    {"ListedFile",
     [](const QString &url, const QString &target) {
         QFile staged(target);
         // fetchInto() writes to a file its caller has opened, so the file exists even when the
         // download fails. If the open fails, no request is made.
         return staged.open(QIODevice::WriteOnly) &&
                UrlDownloader({.maxBytes = UrlDownloader::DefaultMaxBytes})
                    .fetchInto(QUrl(url), staged);
     }},
    {"Signature",
     [](const QString &url, const QString &) {
         return UrlDownloader({.maxBytes = 4096}).fetchBytes(QUrl(url)).has_value();
     }},
};

const ErrorAnswer Answers[] = {
    {"NotFoundDripping", 404, 1},
    {"NotFoundEndless", 404, 0},
    {"ServerErrorDripping", 500, 1},
    {"ServerErrorEndless", 500, 0},
};

class DownloadErrorAnswer
    : public DownloadTest,
      public ::testing::WithParamInterface<std::tuple<ErrorAnswer, DownloadKind>> {};

// The stall and pace limits are far off (30 s): only an answer refused at its status line
// ends within the bound.
TEST_P(DownloadErrorAnswer, FailsAtOnceWithoutReadingTheBody) {
    const auto &[answer, kind] = GetParam();
    // The server would go on sending for far longer than the test allows, so the client has to end
    // the transfer itself.
    site.endlessAnswer("/file.bin", answer.status, answer.bytesPerSecond);

    QElapsedTimer took;
    took.start();
    EXPECT_FALSE(kind.fetch(site.url("/file.bin"), target("list.inf")));
    // Five seconds lie well below the 30 s limits, yet leave room for a slow machine.
    EXPECT_LT(took.elapsed(), 5000) << "the download waited on the error's body";
    // A single request: the error must not be retried.
    EXPECT_EQ(site.hits("/file.bin"), 1);
    EXPECT_FALSE(UrlDownloader::busy());
    QFile::remove(target("list.inf")); // the staged file that fetchInto's caller discards
    EXPECT_TRUE(entries().isEmpty()) << entries().join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Hostile, DownloadErrorAnswer,
                         ::testing::Combine(::testing::ValuesIn(Answers),
                                            ::testing::ValuesIn(Kinds)),
                         [](const auto &test) {
                             // Joining both names keeps the 4 x 4 combinations distinct, as in
                             // NotFoundDrippingFileList.
                             return std::string(std::get<0>(test.param).name) +
                                    std::get<1>(test.param).name;
                         });

// The client and the updater quit while a download waits: its loop ends early, and the
// unfinished body is no file, even without a length to tell it short.
TEST_F(DownloadTest, QuittingProgramEndsTheDownloadAsAFailure) {
    site.handle("/body", [](const Request &) {
        Response response = Response::bytes(Payload);
        response.sendLength = false;
        return response;
    });
    // Applies to the handler's answer: 1000 bytes go out, then the connection stays open and
    // silent.
    site.stallAfter("/body", 1000);
    writeFile(target(), OldContent);
    // Starts as true, so the final check also fails if the fetch never ran.
    bool result = true;
    // The fetch is started from within the outer loop, as in a running program. The quit is armed
    // just before it and fires in the download's own nested loop after 200 ms, long before the 10
    // s limit could end the transfer.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(200, [] { QCoreApplication::exit(0); });
        result = UrlDownloader(10s).fetch(site.url("/body"), target());
    });
    QEventLoop outer;
    // Returns because exit() ends all the running loops of the thread, this one as well as the
    // download's.
    outer.exec();
    // The quit holds for every later loop until the application's own loop has run.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    // Without this pass, the event loops of tests that run later in the same process would end as
    // soon as they start.
    QCoreApplication::exec();
    EXPECT_FALSE(result);
    EXPECT_EQ(readAll(target()), OldContent);
    EXPECT_EQ(entries(), QStringList{"target.bin"});
}

} // namespace
