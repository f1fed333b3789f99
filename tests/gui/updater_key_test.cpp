// The updater with an UpdatePublicKey that cannot verify a release says why in its log,
// a Czech line above an English one, after the run's verdict, where the log box shows it;
// the run then replaces nothing. A key that can verify adds no line, and neither does a
// list with nothing to install, which the key never stopped.

#include "common/signature.h"
#include "tests/gui/updater_support.h"
#include "tests/support/signed_release.h"
#include "tests/support/test_http_server.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

namespace vorbix::testing {
namespace {

// The whole logs, time stamps written as "<stamp>".
const std::string MissingKeyLog = "<stamp>: Update started\n"
                                  "readme.txt downloading\n"
                                  "ERROR: readme.txt can not to be downloaded\n"
                                  "<stamp>: Update failed\n"
                                  "V site.ini chybí klíč UpdatePublicKey.\n"
                                  "site.ini has no UpdatePublicKey.";
const std::string MalformedKeyLog = "<stamp>: Update started\n"
                                    "readme.txt downloading\n"
                                    "ERROR: readme.txt can not to be downloaded\n"
                                    "<stamp>: Update failed\n"
                                    "Klíč UpdatePublicKey v site.ini není 64 hex. číslic.\n"
                                    "UpdatePublicKey in site.ini is not 64 hex digits.";
const std::string RefusedLog = "<stamp>: Update started\n"
                               "readme.txt downloading\n"
                               "ERROR: readme.txt can not to be downloaded\n"
                               "<stamp>: Update failed\n"
                               "Podpis vydání nesouhlasí s klíčem UpdatePublicKey.\n"
                               "The release's signature does not match UpdatePublicKey.";
const std::string InstalledLog = "<stamp>: Update started\n"
                                 "readme.txt downloading\n"
                                 "readme.txt downloaded\n"
                                 "<stamp>: Update sucessful";

// The key pair that signs the release; the right key is its public half (RFC 8032, from
// the seed of 32 bytes 0x07).
const QByteArray SeedHex = QByteArray("07").repeated(32);
const QString RightKey = "ea4a6c63e29c520abef5507b132ec5f9954776aebebe7b92421eea691446d22c";

struct KeyCase {
    const char *label;
    QString key;
    std::string log;
};

class UpdaterKey : public UpdaterFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(UpdaterKey, LogSaysWhyTheKeyCannotVerify) {
    const KeyCase &c = GetParam();
    test::TestHttpServer server;
    const auto signer = signature::SigningKey::fromSeedHex(SeedHex);
    ASSERT_TRUE(signer);
    ASSERT_EQ(signature::toHex(signer->publicKey()), RightKey);
    test::serveSignedRelease(server, "/serverstatus/update/",
                             {.files = {{0, {"readme.txt", "Vorbix 1.8.4\n"}}}}, *signer);
    server.serveBytes("/serverstatus/update/list.inf", "[Setting]\nfile0=readme.txt\nok=true\n");
    site.siteBase = server.baseUrl();
    site.updatePublicKey = c.key;
    writeAppFile("update.dat", "[Setting]\nready=true\n");
    writeAppFile("version.inf", "[Setting]\nver=1.8.4\n");
    writeAppFile("readme.txt", "Vorbix 1.8.3\n");

    updater().checkTimer();
    updater().Timer2Timer();
    QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);

    // The log with its time stamps (checked by the run's own tests) written as "<stamp>".
    const bool verifies = c.key == RightKey;
    QString log = control<QPlainTextEdit>("Memo1")->toPlainText();
    log.replace(QRegularExpression("^.*(: Update (started|failed|sucessful))$",
                                   QRegularExpression::MultilineOption),
                "<stamp>\\1");
    EXPECT_EQ(log.toStdString(), c.log);
    EXPECT_EQ(readAppFile("readme.txt"), verifies ? "Vorbix 1.8.4\n" : "Vorbix 1.8.3\n");
    EXPECT_EQ(control<QWidget>("Image3")->isHidden(), verifies);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdaterKey,
    ::testing::Values(
        KeyCase{"empty", "", MissingKeyLog},
        KeyCase{"too_short", RightKey.chopped(2), MalformedKeyLog},
        KeyCase{"too_long", RightKey + "00", MalformedKeyLog},
        KeyCase{"not_hex", "ea4a6c63e29c520abef5507b132ec5f9954776aebebe7b92421eea691446d22g",
                MalformedKeyLog},
        KeyCase{"blank_inside", "ea4a6c63e29c520abef5507b132ec5f9 954776aebebe7b92421eea691446d22",
                MalformedKeyLog},
        // Well formed but of another key pair: the signature is what fails.
        KeyCase{"another_key", "0000000000000000000000000000000000000000000000000000000000000001",
                RefusedLog},
        KeyCase{"right_key", RightKey, InstalledLog}),
    [](const ::testing::TestParamInfo<KeyCase> &tested) { return tested.param.label; });

TEST_F(UpdaterFixture, AListWithNothingToInstallSaysNothingOfTheKey) {
    test::TestHttpServer server;
    server.serveBytes("/serverstatus/update/list.inf", "[Setting]\nok=true\n");
    site.siteBase = server.baseUrl();
    writeAppFile("update.dat", "[Setting]\nready=true\n");
    updater().checkTimer();
    updater().Timer2Timer();
    QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
    QString log = control<QPlainTextEdit>("Memo1")->toPlainText();
    log.replace(QRegularExpression("^.*(: Update (started|failed|sucessful))$",
                                   QRegularExpression::MultilineOption),
                "<stamp>\\1");
    EXPECT_EQ(log.toStdString(), "<stamp>: Update started\n<stamp>: Update sucessful");
}

} // namespace
} // namespace vorbix::testing
