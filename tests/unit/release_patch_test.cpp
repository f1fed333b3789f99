// The patches of a release: the signed list's one written form, and patches made and
// applied through libzstd with the result exactly its listed size, one frame, and no
// window beyond what the sizes need. Runs on Linux and, in the Windows build, under Wine
// with the library built from its sources.

#include "common/release_patch.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <zstd.h>

namespace vorbix {
namespace {

namespace patch = release_patch;

// Each holds the hex of one repeated byte, so a digest that lands in the wrong field shows. They
// must stand above ListText and Line, which are built from them: objects at namespace scope are
// initialized from top to bottom.
const QByteArray HexA(64, 'a');
const QByteArray HexB(64, 'b');
const QByteArray HexC(64, 'c');
const QByteArray HexD(64, 'd');

// The copy is as long as the decoded hex, so a caller must pass no more than a digest holds; the
// 64 characters of HexA to HexD give 32 bytes.
signature::Digest digest(const QByteArray &hex) {
    signature::Digest bytes{};
    const QByteArray raw = QByteArray::fromHex(hex);
    std::copy(raw.begin(), raw.end(), bytes.begin());
    return bytes;
}

// A patch line gives size and digest of the base, then of the result, then of the patch itself.
// The first one turns 1589036 bytes into 1589040 with a patch of 10717; the second starts from an
// empty base, which the form allows.
const QByteArray ListText = "Vorbix release patches 1\n"
                            "serial=7\n"
                            "manifest=" +
                            HexA + "\npatch=1589036 " + HexB + " 1589040 " + HexC + " 10717 " +
                            HexD + "\npatch=0 " + HexC + " 12 " + HexB + " 21 " + HexA + "\n";

TEST(PatchList, ParsesTheWrittenFormAndWritesItBack) {
    const auto list = patch::parse(ListText);
    ASSERT_TRUE(list);
    const patch::PatchList expected{
        7,
        digest(HexA),
        {{1589036, digest(HexB), 1589040, digest(HexC), 10717, digest(HexD)},
         {0, digest(HexC), 12, digest(HexB), 21, digest(HexA)}}};
    EXPECT_EQ(*list, expected);
    // Compared byte for byte, not just field for field: the list is signed as text, so a form that
    // came back changed would not match its signature.
    EXPECT_EQ(patch::format(*list), ListText);
}

TEST(PatchList, ListWithoutPatchesIsValid) {
    const QByteArray text = "Vorbix release patches 1\nserial=1\nmanifest=" + HexA + '\n';
    ASSERT_TRUE(patch::parse(text));
    EXPECT_TRUE(patch::parse(text)->patches.empty());
}

struct MalformedList {
    const char *label;
    QByteArray text;
};

class PatchListRefuses : public ::testing::TestWithParam<MalformedList> {};

TEST_P(PatchListRefuses, AnythingButTheWrittenForm) {
    EXPECT_FALSE(patch::parse(GetParam().text));
}

// The first three lines have the form that ListText is accepted with, so a refusal rests on the
// line put in. The line feed is added here: chopping one byte leaves the last line open, adding
// one more makes a blank line.
QByteArray withLine(const QByteArray &line) {
    return "Vorbix release patches 1\nserial=7\nmanifest=" + HexA + '\n' + line + '\n';
}

const QByteArray Line = "patch=10 " + HexB + " 12 " + HexC + " 9 " + HexD;

// The two cases past a limit give 268435457, one byte more than 256 MiB (2^28 = 268435456), once
// for the base and once for the result. Line.mid(6) drops the six characters of "patch=" so that
// the same fields follow another key.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatchListRefuses,
    ::testing::Values(
        MalformedList{"empty", ""},
        MalformedList{"other_header",
                      "Vorbix release patches 2\nserial=7\nmanifest=" + HexA + '\n'},
        MalformedList{"no_final_line_feed", withLine(Line).chopped(1)},
        MalformedList{"blank_line_at_end", withLine(Line) + '\n'},
        MalformedList{"carriage_return", withLine(Line + '\r')},
        MalformedList{"serial_zero", "Vorbix release patches 1\nserial=0\nmanifest=" + HexA + '\n'},
        MalformedList{"serial_leading_zero",
                      "Vorbix release patches 1\nserial=07\nmanifest=" + HexA + '\n'},
        MalformedList{"manifest_missing", "Vorbix release patches 1\nserial=7\n"},
        MalformedList{"manifest_upper_case",
                      "Vorbix release patches 1\nserial=7\nmanifest=" + HexA.toUpper() + '\n'},
        MalformedList{"size_leading_zero",
                      withLine("patch=010 " + HexB + " 12 " + HexC + " 9 " + HexD)},
        MalformedList{"size_signed", withLine("patch=+10 " + HexB + " 12 " + HexC + " 9 " + HexD)},
        MalformedList{"two_blanks", withLine("patch=10  " + HexB + " 12 " + HexC + " 9 " + HexD)},
        MalformedList{"short_digest",
                      withLine("patch=10 " + HexB.left(63) + " 12 " + HexC + " 9 " + HexD)},
        MalformedList{"field_missing", withLine("patch=10 " + HexB + " 12 " + HexC + " 9")},
        MalformedList{"field_extra", withLine(Line + " x")},
        MalformedList{"empty_patch", withLine("patch=10 " + HexB + " 12 " + HexC + " 0 " + HexD)},
        MalformedList{"base_past_limit",
                      withLine("patch=268435457 " + HexB + " 12 " + HexC + " 9 " + HexD)},
        MalformedList{"result_past_limit",
                      withLine("patch=10 " + HexB + " 268435457 " + HexC + " 9 " + HexD)},
        MalformedList{"other_key", withLine("file0=" + Line.mid(6))},
        MalformedList{"past_size_limit", withLine(Line) + QByteArray(32 * 1024, 'x') + '\n'}),
    [](const ::testing::TestParamInfo<MalformedList> &tested) { return tested.param.label; });

TEST(PatchFiles, NamedByTheSerialAndByBaseAndResult) {
    EXPECT_EQ(patch::listFile(7), "release-history/7.patches");
    EXPECT_EQ(patch::signatureFile(7), "release-history/7.patches.sig");
    const patch::Patch listed{10, digest(HexB), 12, digest(HexC), 9, digest(HexD)};
    EXPECT_EQ(patch::patchFile(listed), "release-history/patches/" + HexB + '-' + HexC + ".zst");
}

// The expected log is the smallest whose power of two is strictly greater than the larger size,
// and at least 10. For 1589040 that is 21, as 2^20 = 1048576 is too small and 2^21 = 2097152 is
// enough. A size of exactly 1024 needs 11, and 256 MiB (2^28) needs 29.
struct WindowCase {
    qint64 base;
    qint64 result;
    int log;
};

class PatchWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(PatchWindow, CoversTheLargerFileAsZstdsPatchFromDoes) {
    EXPECT_EQ(patch::windowLog(GetParam().base, GetParam().result), GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(Cases, PatchWindow,
                         ::testing::Values(WindowCase{0, 0, 10}, WindowCase{919, 920, 10},
                                           WindowCase{1500, 1000, 11}, WindowCase{1024, 1023, 11},
                                           WindowCase{1589036, 1589040, 21},
                                           WindowCase{0, 3 << 20, 22},
                                           WindowCase{qint64(256) << 20, 5, 29}));

// A release's files: a table of cues, one of whose lines a release changes.
QByteArray cueTable(const char *changed = nullptr) {
    QByteArray table;
    for (int cue = 0; cue < 40; ++cue) {
        const QByteArray line = "cue" + QByteArray::number(cue).rightJustified(2, '0') +
                                "=sounds/cue" + QByteArray::number(cue).rightJustified(2, '0') +
                                ".wav\n";
        table += cue == 17 && changed ? QByteArray("cue17=sounds/") + changed + ".wav\n" : line;
    }
    return table;
}

QByteArray noise(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    // The explicit seed makes the bytes repeat from call to call, which lets changedNoise()
    // rebuild the same base that its round trip patches from.
    QRandomGenerator generator(seed);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

struct Applied {
    bool ok;
    QByteArray bytes;
    qint64 handedOn;
};

Applied applyPatch(const QByteArray &base, const QByteArray &made, qint64 resultSize) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    qint64 handedOn = 0;
    const bool ok = patch::apply(base, made, resultSize, out,
                                 [&handedOn](const char *, qint64 size) { handedOn += size; });
    return {ok, out.data(), handedOn};
}

struct RoundTrip {
    const char *label;
    QByteArray base;
    QByteArray result;
};

class PatchRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PatchRoundTrip, GivesTheResultExactly) {
    const auto made = patch::make(GetParam().base, GetParam().result);
    ASSERT_TRUE(made);
    const Applied applied = applyPatch(GetParam().base, *made, GetParam().result.size());
    EXPECT_TRUE(applied.ok);
    EXPECT_EQ(applied.bytes, GetParam().result);
    EXPECT_EQ(applied.handedOn, GetParam().result.size());
}

// Three megabytes of noise with a few bytes changed in the middle: the result runs over
// several output pieces and reaches back into the base farther than a plain window would.
QByteArray changedNoise() {
    QByteArray bytes = noise(3 << 20, 7);
    // Five bytes replace five, so the size stays 3145728 and the bytes behind them keep their
    // offsets.
    bytes.replace(1500000, 5, "1.8.4");
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatchRoundTrip,
    ::testing::Values(RoundTrip{"one_line_changed", cueTable(), cueTable("tada")},
                      RoundTrip{"from_nothing", QByteArray(), cueTable()},
                      RoundTrip{"to_nothing", cueTable(), QByteArray()},
                      RoundTrip{"unrelated", noise(5000, 1), noise(7000, 2)},
                      RoundTrip{"large_with_a_few_bytes_changed", noise(3 << 20, 7),
                                changedNoise()}),
    [](const ::testing::TestParamInfo<RoundTrip> &tested) { return tested.param.label; });

// Made by hand with zstd 1.5.4 of Debian 12 from the fixtures of cueTable():
//     zstd -19 --patch-from=base result -o patch
// (base: cueTable(), result: cueTable("tada")). A frame of the reference tool, with its
// checksum, applies as well as ours.
const QByteArray ZstdCliPatch =
    QByteArray::fromHex("28b52ffd6497028d00002863746164610200fc9a854a909b557105446a96f8");

TEST(PatchApply, TakesAPatchOfZstdsOwnPatchFrom) {
    const Applied applied = applyPatch(cueTable(), ZstdCliPatch, 919);
    EXPECT_TRUE(applied.ok);
    EXPECT_EQ(applied.bytes, cueTable("tada"));
}

struct BadPatch {
    const char *label;
    QByteArray patch;
    qint64 resultSize;
};

class PatchApplyRefuses : public ::testing::TestWithParam<BadPatch> {};

// A refusal may come after output was written, as when only the checksum at the end is wrong, so
// the size is bounded and not required to be zero. A caller has to go by the returned flag, not by
// the output.
TEST_P(PatchApplyRefuses, AndNeverWritesPastTheSize) {
    const Applied applied = applyPatch(cueTable(), GetParam().patch, GetParam().resultSize);
    EXPECT_FALSE(applied.ok);
    EXPECT_LE(applied.bytes.size(), GetParam().resultSize);
}

// The bytes come by value, so the write goes to a copy and the shared ZstdCliPatch stays intact
// for the other cases.
QByteArray withByte(QByteArray bytes, qsizetype at, char value) {
    bytes[at] = value;
    return bytes;
}

// Index 27 is the first of the last four of the patch's 31 bytes, where a zstd frame keeps its
// checksum; chopping six bytes takes the checksum and two bytes before it. The empty patch is
// refused even for a result of 0 bytes, since an empty result still needs a frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatchApplyRefuses,
    ::testing::Values(BadPatch{"size_one_less", ZstdCliPatch, 918},
                      BadPatch{"size_one_more", ZstdCliPatch, 920},
                      BadPatch{"cut_short", ZstdCliPatch.chopped(6), 919},
                      BadPatch{"bytes_after_the_frame", ZstdCliPatch + "x", 919},
                      BadPatch{"two_frames", ZstdCliPatch + ZstdCliPatch, 919},
                      BadPatch{"checksum_wrong", withByte(ZstdCliPatch, 27, 0), 919},
                      BadPatch{"not_zstd", QByteArray("cue17=sounds/tada.wav\n"), 919},
                      BadPatch{"empty", QByteArray(), 0}),
    [](const ::testing::TestParamInfo<BadPatch> &tested) { return tested.param.label; });

// A frame streamed without a known end has a window descriptor of its own; a patch must
// not make the updater hold a window larger than its files (zstd alone allows 128 MiB).
TEST(PatchApply, RefusesAFrameThatAsksForALargerWindowThanTheSizesNeed) {
    const QByteArray result = noise(3 << 20, 9);
    ZSTD_CCtx *context = ZSTD_createCCtx();
    // A window of 2^20 is smaller than the 3 MiB of content, so zstd cannot write a single-segment
    // frame and has to put a window descriptor into the header.
    ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, 20);
    ZSTD_CCtx_setPledgedSrcSize(context, quint64(result.size()));
    QByteArray frame(qsizetype(ZSTD_compressBound(size_t(result.size()))), Qt::Uninitialized);
    const size_t size = ZSTD_compress2(context, frame.data(), size_t(frame.size()),
                                       result.constData(), size_t(result.size()));
    ZSTD_freeCCtx(context);
    ASSERT_FALSE(ZSTD_isError(size));
    // The unused rest of the buffer would otherwise count as bytes after the frame, which apply
    // refuses.
    frame.truncate(qsizetype(size));
    // Byte 4 follows the four magic bytes, and its bit 0x20 marks a single segment. While that bit
    // is clear, byte 5 is the window descriptor.
    ASSERT_EQ(frame[4] & 0x20, 0) << "a window descriptor follows the frame header's first byte";
    // The untouched frame has to pass first; then the refusal below rests on the one changed byte.
    EXPECT_TRUE(applyPatch(QByteArray(), frame, result.size()).ok);

    // The descriptor's exponent 14: a window of 2^24, two steps beyond the 2^22 the 3 MiB
    // result needs, and within zstd's own default limit.
    const QByteArray larger = withByte(frame, 5, char(14 << 3));
    EXPECT_FALSE(applyPatch(QByteArray(), larger, result.size()).ok);
}

} // namespace
} // namespace vorbix
