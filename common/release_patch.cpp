/*
 * Makes and applies zstd patches between two states of a file, and writes and reads the list that
 * names a release's patches. The base is a prefix that the compressed frame refers back to, so
 * apply needs the very bytes that make was given. Both take their window from windowLog, which
 * keeps what make produces within what apply allows. The digests are only carried along here:
 * neither make nor apply computes or compares one, so that is left to the caller.
 */
#include "common/release_patch.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <memory>

// ZSTD_getCParams, of the library's advanced interface; the library is the one built with.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

namespace vorbix::release_patch {

namespace {

const QByteArray Header = "Vorbix release patches 1";
// On our clients as small a patch as level 19 gives, or smaller, in a twentieth of its time
// (docs/release-manifest.md, "What patches save").
constexpr int CompressionLevel = 12;
constexpr int WindowLogMin = 10; // zstd's smallest window
constexpr qsizetype OutputPiece = 64 * 1024;

// A size: plain decimal without sign or leading zero, as the publisher writes it.
const QString Number = QStringLiteral("(0|[1-9][0-9]{0,17})");
// Lower case only, as signature::toHex writes it, so that a digest has one spelling.
const QString Hex = QStringLiteral("([0-9a-f]{64})");

// Compiled on first use and kept, like the two below. A "$" would also match before a final line
// feed, but parse has split the text at line feeds, so none can remain in a line.
const QRegularExpression &serialLine() {
    static const QRegularExpression line(QStringLiteral("^serial=([1-9][0-9]{0,17})$"));
    return line;
}
const QRegularExpression &manifestLine() {
    static const QRegularExpression line(QStringLiteral("^manifest=") + Hex + '$');
    return line;
}
// Number and Hex each bring one group, so the groups 1 to 6 follow the order of Patch's fields.
// parsePatch relies on these numbers.
const QRegularExpression &patchLine() {
    static const QRegularExpression line(QStringLiteral("^patch=") + Number + ' ' + Hex + ' ' +
                                         Number + ' ' + Hex + ' ' + Number + ' ' + Hex + '$');
    return line;
}

// Expects text that Hex has matched: a longer one would be copied past the end of digest.
signature::Digest digestOf(const QString &hex) {
    signature::Digest digest{};
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    std::copy(bytes.begin(), bytes.end(), digest.begin());
    return digest;
}

std::optional<Patch> parsePatch(const QByteArray &line) {
    const auto match = patchLine().match(QString::fromLatin1(line));
    if (!match.hasMatch())
        return std::nullopt;
    const auto size = [&match](int field) {
        return match.captured(field).toLongLong();
    };
    const Patch patch{size(1), digestOf(match.captured(2)), size(3), digestOf(match.captured(4)),
                      size(5), digestOf(match.captured(6))};
    // An empty base or result is allowed, an empty patch is not: even the frame of an empty result
    // has a header. The pattern admits 18 digits at most, so the conversions above cannot
    // overflow.
    if (patch.baseSize > FileMaxBytes || patch.resultSize > FileMaxBytes || patch.patchSize == 0 ||
        patch.patchSize > FileMaxBytes)
        return std::nullopt;
    return patch;
}

QByteArray patchValue(const Patch &patch) {
    return QByteArray::number(patch.baseSize) + ' ' + signature::toHex(patch.base) + ' ' +
           QByteArray::number(patch.resultSize) + ' ' + signature::toHex(patch.result) + ' ' +
           QByteArray::number(patch.patchSize) + ' ' + signature::toHex(patch.patch);
}

// Lets a unique_ptr free the context on whichever return is taken.
struct CompressionFree {
    void operator()(ZSTD_CCtx *context) const { ZSTD_freeCCtx(context); }
};
struct DecompressionFree {
    void operator()(ZSTD_DCtx *context) const { ZSTD_freeDCtx(context); }
};

// As zstd's --patch-from decides it: long-distance matching only when the window reaches
// farther back than the level's match finder cycles, where it finds the base's bytes; on
// smaller files it only makes the patch larger.
bool needsLongDistanceMatching(qint64 baseSize, qint64 resultSize) {
    const ZSTD_compressionParameters levelParameters =
        ZSTD_getCParams(CompressionLevel, quint64(resultSize), size_t(baseSize));
    // From btlazy2 on, the match finder keeps a binary tree with two entries for each position, so
    // its table cycles after half as many positions. A chainLog of 24 then gives 23, and a window
    // log of 24 turns long-distance matching on.
    const int cycleLog =
        int(levelParameters.chainLog) - (levelParameters.strategy >= ZSTD_btlazy2 ? 1 : 0);
    return windowLog(baseSize, resultSize) > cycleLog;
}

// Refuses negative sizes too, which would turn into huge ones in the casts to unsigned types.
bool fits(qint64 baseSize, qint64 resultSize) {
    return baseSize >= 0 && resultSize >= 0 && baseSize <= FileMaxBytes &&
           resultSize <= FileMaxBytes;
}

} // namespace

QByteArray format(const PatchList &list) {
    QByteArray text = Header + '\n';
    text += "serial=" + QByteArray::number(list.serial) + '\n';
    text += "manifest=" + signature::toHex(list.manifest) + '\n';
    for (const Patch &patch : list.patches)
        text += "patch=" + patchValue(patch) + '\n';
    return text;
}

std::optional<PatchList> parse(const QByteArray &text) {
    if (text.size() > ListMaxBytes || !text.endsWith('\n'))
        return std::nullopt;
    // Without its last line feed the text splits into exactly its lines. A second line feed at the
    // end leaves an empty line, which parsePatch refuses.
    QList<QByteArray> lines = text.chopped(1).split('\n');
    if (lines.size() < 3 || lines[0] != Header)
        return std::nullopt;
    const auto serial = serialLine().match(QString::fromLatin1(lines[1]));
    const auto manifest = manifestLine().match(QString::fromLatin1(lines[2]));
    if (!serial.hasMatch() || !manifest.hasMatch())
        return std::nullopt;
    // The three fixed lines are enough: a list without patches is valid.
    PatchList list{serial.captured(1).toULongLong(), digestOf(manifest.captured(1)), {}};
    for (qsizetype line = 3; line < lines.size(); ++line) {
        const auto patch = parsePatch(lines[line]);
        if (!patch)
            return std::nullopt;
        list.patches.push_back(*patch);
    }
    return list;
}

QString listFile(quint64 serial) {
    return HistoryFolder + QStringLiteral("/%1.patches").arg(serial);
}

QString signatureFile(quint64 serial) {
    return listFile(serial) + QStringLiteral(".sig");
}

// The name comes from both digests and not from a serial, so releases that need the same step
// between the same contents share one file.
QString patchFile(const Patch &patch) {
    return HistoryFolder + QStringLiteral("/patches/") +
           QString::fromLatin1(signature::toHex(patch.base) + '-' +
                               signature::toHex(patch.result)) +
           QStringLiteral(".zst");
}

// The bit width gives a power of two above the larger size: 1000000 bytes give 20, as 2^20 is
// 1048576. A size of 100 would give 7 and is raised to 10, and the largest allowed, 256 MiB, gives
// 29.
int windowLog(qint64 baseSize, qint64 resultSize) {
    const auto larger = quint64(std::max<qint64>({baseSize, resultSize, 1}));
    return std::max(WindowLogMin, int(std::bit_width(larger)));
}

std::optional<QByteArray> make(const QByteArray &base, const QByteArray &result) {
    if (!fits(base.size(), result.size()))
        return std::nullopt;
    const std::unique_ptr<ZSTD_CCtx, CompressionFree> context(ZSTD_createCCtx());
    if (!context)
        return std::nullopt;
    ZSTD_CCtx *const c = context.get();
    // The chain stops at the first setting that fails. The content size must be stored, as apply
    // refuses a frame without it. The prefix is referenced, not copied, and serves the next frame
    // only, so base has to stay unchanged until ZSTD_compress2 returns.
    const bool set =
        !ZSTD_isError(ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, CompressionLevel)) &&
        !ZSTD_isError(
            ZSTD_CCtx_setParameter(c, ZSTD_c_windowLog, windowLog(base.size(), result.size()))) &&
        !ZSTD_isError(ZSTD_CCtx_setParameter(c, ZSTD_c_enableLongDistanceMatching,
                                             needsLongDistanceMatching(base.size(), result.size())
                                                 ? ZSTD_ps_enable
                                                 : ZSTD_ps_disable)) &&
        !ZSTD_isError(ZSTD_CCtx_setParameter(c, ZSTD_c_contentSizeFlag, 1)) &&
        // The result's SHA-256 is checked instead.
        !ZSTD_isError(ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 0)) &&
        !ZSTD_isError(ZSTD_CCtx_refPrefix(c, base.constData(), size_t(base.size())));
    if (!set)
        return std::nullopt;
    // Room for the worst case, so that a single call compresses everything; the unused rest is cut
    // off afterwards.
    QByteArray patch(qsizetype(ZSTD_compressBound(size_t(result.size()))), Qt::Uninitialized);
    const size_t written = ZSTD_compress2(c, patch.data(), size_t(patch.size()), result.constData(),
                                          size_t(result.size()));
    if (ZSTD_isError(written))
        return std::nullopt;
    patch.truncate(qsizetype(written));
    return patch;
}

// The result is written as it is decoded, so after false out may already hold part of it, and
// written may have seen that part. The caller must discard both.
bool apply(QByteArrayView base, QByteArrayView patch, qint64 resultSize, QIODevice &out,
           const std::function<void(const char *bytes, qint64 size)> &written) {
    // fits has to come first: zstd reports an unknown or unreadable content size as the two
    // highest 64-bit values, which -1 and -2 would become in the cast.
    if (!fits(base.size(), resultSize) ||
        ZSTD_getFrameContentSize(patch.data(), size_t(patch.size())) != quint64(resultSize))
        return false;
    const std::unique_ptr<ZSTD_DCtx, DecompressionFree> context(ZSTD_createDCtx());
    if (!context)
        return false;
    ZSTD_DCtx *const d = context.get();
    // A frame that asks for a larger window than the sizes need is refused, not obeyed.
    if (ZSTD_isError(
            ZSTD_DCtx_setParameter(d, ZSTD_d_windowLogMax, windowLog(base.size(), resultSize))) ||
        ZSTD_isError(ZSTD_DCtx_refPrefix(d, base.data(), size_t(base.size()))))
        return false;
    QByteArray piece(OutputPiece, Qt::Uninitialized);
    ZSTD_inBuffer in{patch.data(), size_t(patch.size()), 0};
    qint64 total = 0;
    for (;;) {
        // The output starts empty in each round, while in keeps its position from one round to the
        // next.
        ZSTD_outBuffer output{piece.data(), size_t(piece.size()), 0};
        const size_t left = ZSTD_decompressStream(d, &output, &in);
        if (ZSTD_isError(left))
            return false;
        total += qint64(output.pos);
        // Checked before writing, so that out never receives more than resultSize bytes.
        if (total > resultSize ||
            out.write(piece.constData(), qint64(output.pos)) != qint64(output.pos))
            return false;
        if (written && output.pos > 0)
            written(piece.constData(), qint64(output.pos));
        if (left == 0)
            break; // the frame is whole
        // With all input taken and room left in the output, another round could bring nothing new.
        // A full output is different: the decoder may still hold bytes, so the loop goes on.
        if (in.pos == in.size && output.pos < output.size)
            return false; // the patch ends inside its frame
    }
    // One frame and nothing after it.
    return in.pos == in.size && total == resultSize;
}

} // namespace vorbix::release_patch
