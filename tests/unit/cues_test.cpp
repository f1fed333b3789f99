// The WAV cues: the generated files, reading a cue's length from its header, and the
// cue player on the real audio path (a null sink in tests) and without any device.

#include "common/app_folder.h"
#include "common/wav_info.h"
#include "ui/system_sound.h"

#include <QApplication>
#include <QAudioDevice>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace vorbix {
namespace {

using std::chrono::milliseconds;

// ---- WAV headers ---------------------------------------------------------------

QByteArray le16(int value) {
    // The array gets its two bytes first, because qToLittleEndian writes into existing storage.
    // The cast keeps only the low 16 bits of the value.
    QByteArray bytes(2, '\0');
    qToLittleEndian<quint16>(quint16(value), bytes.data());
    return bytes;
}

// Takes 64 bits so that byte counts can be passed without a cast at the call; only the low 32 bits
// are written.
QByteArray le32(qint64 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(quint32(value), bytes.data());
    return bytes;
}

// Builds an id, a 32-bit size and the body. A negative claimedSize means the true body size; any
// other value is written as it stands, so a header can promise 2000000 bytes while 600 follow. The
// id must have four characters.
QByteArray chunk(const char *id, const QByteArray &body, qint64 claimedSize = -1) {
    QByteArray out = QByteArray(id) + le32(claimedSize < 0 ? body.size() : claimedSize) + body;
    // An odd body is followed by one pad byte that the size field does not count: 3 bytes of body
    // are announced as 3 but take up 4.
    if (body.size() % 2)
        out += '\0';
    return out;
}

QByteArray format(int channels, int rate, int bits) {
    // Bytes for one sample on every channel: 2 channels of 8 bits give 2, so a rate of 22050 gives
    // 44100 bytes per second.
    const int frame = channels * bits / 8;
    return chunk("fmt ", le16(1) + le16(channels) + le32(rate) + le32(qint64(rate) * frame) +
                             le16(frame) + le16(bits));
}

QByteArray riff(const QByteArray &chunks) {
    // The size counts the four bytes of "WAVE" and the chunks, but not "RIFF" or the size field
    // itself.
    return "RIFF" + le32(4 + chunks.size()) + "WAVE" + chunks;
}

struct HeaderCase {
    const char *label;
    QByteArray file;
    // No value means readInfo must refuse the file, which differs from zero milliseconds, a valid
    // header with no samples.
    std::optional<milliseconds> duration;
};

class WavHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WavHeader, LengthFromTheHeader) {
    QTemporaryDir dir;
    QFile file(dir.filePath("cue.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().file);
    file.close();
    const std::optional<wav::Info> info = wav::readInfo(file.fileName());
    // Fatal on a mismatch, so the comparison below never dereferences an empty expected duration.
    ASSERT_EQ(info.has_value(), GetParam().duration.has_value());
    if (info) {
        EXPECT_EQ(info->duration().count(), GetParam().duration->count());
    }
}

// 44100 frames of 2 bytes each, 88200 bytes, which last 1000 ms at 44100 Hz.
const QByteArray oneSecondMono16 = QByteArray(44100 * 2, '\x01');

// Expected lengths are data bytes over bytes per second: 4000 / (8000 * 2) is 250 ms. With too
// large a claim, the bytes present count: 600 / 2000 is 300 ms. The JUNK and LIST bodies are odd,
// so a reader that forgets the pad byte loses its place. Labels become test names and may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavHeader,
    ::testing::Values(
        HeaderCase{"mono_16_bit", riff(format(1, 44100, 16) + chunk("data", oneSecondMono16)),
                   milliseconds(1000)},
        HeaderCase{"stereo_8_bit_half_second",
                   riff(format(2, 22050, 8) + chunk("data", QByteArray(22050, '\x80'))),
                   milliseconds(500)},
        HeaderCase{"chunks_before_and_between",
                   riff(chunk("JUNK", QByteArray(3, 'j')) + format(1, 8000, 16) +
                        chunk("LIST", QByteArray(101, 'l')) + chunk("data", QByteArray(4000, 0))),
                   milliseconds(250)},
        HeaderCase{"data_shorter_than_claimed",
                   riff(format(1, 1000, 16) + chunk("data", QByteArray(600, 0), 2000000)),
                   milliseconds(300)},
        HeaderCase{"empty_data", riff(format(1, 44100, 16) + chunk("data", {})), milliseconds(0)},
        HeaderCase{"data_before_format",
                   riff(chunk("data", oneSecondMono16) + format(1, 44100, 16)), std::nullopt},
        HeaderCase{"no_data", riff(format(1, 44100, 16)), std::nullopt},
        HeaderCase{"zero_rate", riff(format(1, 0, 16) + chunk("data", oneSecondMono16)),
                   std::nullopt},
        HeaderCase{"not_riff", "<html>not a sound</html>", std::nullopt},
        HeaderCase{"riff_but_not_wave", "RIFF" + le32(4) + "AVI ", std::nullopt},
        HeaderCase{"empty_file", "", std::nullopt},
        HeaderCase{"truncated_chunk_header", riff(format(1, 44100, 16)) + "da", std::nullopt}),
    [](const ::testing::TestParamInfo<HeaderCase> &tested) { return tested.param.label; });

TEST(WavInfo, MissingFileHasNoInfo) {
    EXPECT_FALSE(wav::readInfo("/nonexistent/tada.wav").has_value());
}

// ---- the generated cues --------------------------------------------------------

struct CueCase {
    const char *name;
    milliseconds longest;
};

TEST(GeneratedCues, ShortDistinctMonoPcm) {
    const CueCase cues[] = {{"press.wav", milliseconds(150)},  {"click.wav", milliseconds(150)},
                            {"tada.wav", milliseconds(2000)},  {"tada2.wav", milliseconds(2000)},
                            {"tada3.wav", milliseconds(2000)}, {"firstrun.wav", milliseconds(3000)},
                            {"error.wav", milliseconds(1500)}};
    // Equal files collapse into one entry, so the set reaches the number of cues only if no two
    // files are the same.
    std::set<QByteArray> digests;
    for (const CueCase &cue : cues) {
        SCOPED_TRACE(cue.name);
        const QString path = QStringLiteral(VORBIX_APP_DIR "/") + cue.name;
        const std::optional<wav::Info> info = wav::readInfo(path);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->channels, 1);
        EXPECT_EQ(info->bitsPerSample, 16);
        EXPECT_GT(info->duration().count(), 0);
        EXPECT_LE(info->duration().count(), cue.longest.count());

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        digests.insert(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
        // Soft edges: the first and the last sample are (almost) silent.
        const auto sampleAt = [&bytes](qsizetype offset) {
            // Offset 44 is the first sample when the header is 12 bytes of RIFF, 24 of format
            // chunk and 8 of data chunk header. The last sample starts two bytes before the end of
            // the file.
            return qFromLittleEndian<qint16>(bytes.constData() + offset);
        };
        EXPECT_LT(std::abs(sampleAt(44)), 200);
        EXPECT_LT(std::abs(sampleAt(bytes.size() - 2)), 200);
    }
    EXPECT_EQ(digests.size(), std::size(cues));
}

// ---- the cue player ------------------------------------------------------------

bool audioDevicePresent() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

// Runs the event loop until condition holds or ten seconds have passed.
bool eventually(const std::function<bool()> &condition) {
    const QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition that came true during the last round of events still counts.
    return condition();
}

class CuePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The player member is already constructed here, so it has to pick up this folder
        // afterwards. Bare cue names in the tests refer to it.
        AppFolder::set(dir.path());
        // error.wav is left out on purpose: a test below uses it as the missing cue.
        for (const char *name : {"tada.wav", "press.wav"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(VORBIX_APP_DIR "/") + name, dir.filePath(name)));
        QFile junk(dir.filePath("junk.wav"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("<html>404</html>");
    }

    // Declared before the player and so destroyed after it: the files outlast their user.
    QTemporaryDir dir;
    SystemCuePlayer player;
};

TEST_F(CuePlayerTest, MissingOrBrokenFilesPlayNothing) {
    for (const QString &name :
         {QStringLiteral("error.wav"), dir.filePath("nothing.wav"), QStringLiteral("junk.wav")}) {
        SCOPED_TRACE(name.toStdString());
        player.play(name);
        player.playAndWait(name);
        // Lets anything the calls have queued run before the state is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(player.isPlaying(name));
    }
}

TEST_F(CuePlayerTest, WaitingWithoutADeviceEndsAfterTheCue) {
    if (audioDevicePresent())
        GTEST_SKIP() << "an audio device exists; the run without one covers this";
    const auto length = wav::readInfo(dir.filePath("tada.wav"))->duration();
    QElapsedTimer clock;
    clock.start();
    player.playAndWait("tada.wav");
    // Only a lower bound: a late return passes.
    EXPECT_GE(clock.elapsed(), length.count()) << "returned before the cue could have ended";
}

TEST_F(CuePlayerTest, RealDevicePlaysACueToItsEnd) {
    if (!audioDevicePresent())
        GTEST_SKIP() << "no audio device (scripts/test-env.sh starts a null sink)";
    player.play("tada.wav");
    // The start is awaited first; otherwise the wait for the end could succeed before the cue had
    // begun.
    EXPECT_TRUE(eventually([this] { return player.isPlaying("tada.wav"); }));
    EXPECT_TRUE(eventually([this] { return !player.isPlaying("tada.wav"); }));

    // The waiting form returns once the cue is over, and a second cue cuts the first.
    player.playAndWait(dir.filePath("press.wav"));
    EXPECT_FALSE(player.isPlaying("press.wav"));
    player.play("tada.wav");
    // Fatal, because the check after the cut would prove nothing if tada.wav had never started.
    ASSERT_TRUE(eventually([this] { return player.isPlaying("tada.wav"); }));
    player.play("press.wav");
    // No events are processed in between, so play itself must have stopped the first cue by the
    // time it returns.
    EXPECT_FALSE(player.isPlaying("tada.wav"));
}

} // namespace
} // namespace vorbix
