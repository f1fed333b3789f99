// What the minimised client lets go of: which mappings of /proc/self/smaps count as
// droppable, and, on real mappings of this process, that dropping them loses nothing.

#include "client/footprint/idle_memory.h"
#include "client/footprint/smaps.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sys/mman.h>

namespace vorbix {
namespace {

// The fields that decide, in the order the kernel lists them; the rest left out.
QByteArray mapping(const char *header, int anonymousKb = 0, const char *vmFlags = "rd mr mw me",
                   int swapKb = 0, int lockedKb = 0) {
    // The defaults give an entry without anonymous, swapped or locked pages, so a case states only
    // the number that should count against it. Size and Rss are fixed and don't follow the
    // header's range. The closing line break lets entries be joined with + into one listing.
    return QByteArray(header) + "\nSize:                132 kB\nRss:                  64 kB\n" +
           "Anonymous:      " + QByteArray::number(anonymousKb) + " kB\n" +
           "Swap:           " + QByteArray::number(swapKb) + " kB\n" +
           "Locked:         " + QByteArray::number(lockedKb) + " kB\n" + "VmFlags: " + vmFlags +
           "\n";
}

// The suite is instantiated without a name generator, so gtest numbers the cases and only this
// text, printed on failure, tells which one broke.
struct SmapsCase {
    const char *what;
    QByteArray smaps;
    // Start and end as in the header line, compared in order, so ranges must come in the order of
    // the listing.
    std::vector<MappedRange> droppable;
};

class DroppableMappingsTest : public ::testing::TestWithParam<SmapsCase> {};

TEST_P(DroppableMappingsTest, PicksPrivateReadOnlyFileMappingsWithoutPagesOfTheirOwn) {
    EXPECT_EQ(droppableMappings(GetParam().smaps), GetParam().droppable) << GetParam().what;
}

// The rejected entries mostly differ from an accepted one in a single trait. Swapped pages, for
// example, come with Anonymous at 0, so the 4 kB of Swap alone must rule the mapping out. In the
// joined listing 1000-2000 is writable and 3000-4000 has 4 kB of its own, which leaves 2000-3000
// and 4000-5000. There chopped(1) takes off the final line break, so the last entry must count
// without one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DroppableMappingsTest,
    ::testing::Values(
        SmapsCase{"code of a library",
                  mapping("7f0c2a000000-7f0c2a021000 r-xp 00001000 fe:01 1234    "
                          "/usr/lib/x86_64-linux-gnu/libfoo.so.1"),
                  {{0x7f0c2a000000, 0x7f0c2a021000}}},
        SmapsCase{"read-only data, and a path with blanks",
                  mapping("5600aa000000-5600aa004000 r--p 00000000 fe:01 99    "
                          "/home/hráč/Hry a věci/Vorbix"),
                  {{0x5600aa000000, 0x5600aa004000}}},
        SmapsCase{
            "relocated table made read-only: pages of its own",
            mapping("7f0c2a100000-7f0c2a104000 r--p 00100000 fe:01 1234    /usr/lib/libfoo.so.1",
                    8),
            {}},
        SmapsCase{"writable data",
                  mapping("7f0c2a104000-7f0c2a105000 rw-p 00104000 fe:01 1234    "
                          "/usr/lib/libfoo.so.1"),
                  {}},
        SmapsCase{"shared file mapping",
                  mapping("7f0c2b000000-7f0c2b100000 r--s 00000000 00:05 77    /dev/shm/x"),
                  {}},
        SmapsCase{
            "anonymous memory", mapping("7f0c2c000000-7f0c2c100000 r--p 00000000 00:00 0"), {}},
        SmapsCase{"heap and kernel pages",
                  mapping("5600ab000000-5600ab100000 r--p 00000000 00:00 0    [heap]") +
                      mapping("7ffd1000000-7ffd1002000 r-xp 00000000 00:00 0    [vdso]"),
                  {}},
        SmapsCase{"swapped out pages",
                  mapping("7f0c2d000000-7f0c2d001000 r--p 00000000 fe:01 5    /usr/lib/libbar.so",
                          0, "rd mr mw me", 4),
                  {}},
        SmapsCase{"locked pages",
                  mapping("7f0c2d001000-7f0c2d002000 r-xp 00000000 fe:01 5    /usr/lib/libbar.so",
                          0, "rd ex mr mw me lo", 0, 4),
                  {}},
        SmapsCase{"one of several, the last without a blank line after it",
                  mapping("1000-2000 rw-p 00000000 fe:01 5    /a") +
                      mapping("2000-3000 r-xp 00000000 fe:01 5    /a") +
                      mapping("3000-4000 r--p 00000000 fe:01 5    /a", 4) +
                      mapping("4000-5000 r--p 00000000 fe:01 5    /a").chopped(1),
                  {{0x2000, 0x3000}, {0x4000, 0x5000}}},
        SmapsCase{"nothing readable", "garbage\nmore garbage:\n", {}}));

// A file of known bytes, mapped into this process.
class RealMappingTest : public ::testing::Test {
protected:
    static constexpr std::size_t Bytes = 256 * 1024;

    void SetUp() override {
        ASSERT_TRUE(file_.open());
        bytes_.resize(Bytes);
        // The product i * 7 repeats after 256 bytes, so on its own it would make all 4096-byte
        // blocks alike. Adding i / 4096 shifts each block: byte 0 is 0, byte 4096 is 1. A page
        // that came back from the wrong offset would show.
        for (std::size_t i = 0; i < Bytes; ++i)
            bytes_[qsizetype(i)] = char(i * 7 + i / 4096);
        ASSERT_EQ(file_.write(bytes_), qint64(Bytes));
        // mmap sees the file and not Qt's write buffer; bytes still buffered would be missing from
        // the mapping.
        ASSERT_TRUE(file_.flush());
    }
    void TearDown() override {
        // Holds for a test that stopped before mapping or whose mmap failed.
        if (map_ != MAP_FAILED)
            munmap(map_, Bytes);
    }

    // Mapped privately; written first when asked, then made read-only.
    const char *mapReadOnly(const QByteArray &written = {}) {
        // MAP_PRIVATE keeps writes out of the file: a written page becomes a copy of this process,
        // and file_ still holds bytes_.
        map_ = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE, file_.handle(), 0);
        if (map_ == MAP_FAILED)
            return nullptr;
        // With nothing to write the size is 0 and no page is touched. Otherwise written must fit
        // into Bytes.
        std::memcpy(map_, written.constData(), std::size_t(written.size()));
        // From here smaps lists the mapping as read-only, yet a page written above stays an
        // anonymous copy.
        mprotect(map_, Bytes, PROT_READ);
        return static_cast<const char *>(map_);
    }

    // The resident kilobytes of the mapping that starts at start.
    static std::optional<int> residentKb(const void *start) {
        QFile smaps(QStringLiteral("/proc/self/smaps"));
        if (!smaps.open(QIODevice::ReadOnly))
            return std::nullopt;
        // The dash ends the address, so a longer one that starts with the same digits doesn't
        // match.
        const QByteArray header = QByteArray::number(quintptr(start), 16) + '-';
        bool inside = false;
        // The first Rss line after the header belongs to this mapping, so inside needs no reset.
        // "Rss:   64 kB" becomes "64 kB" and then 64.
        for (const QByteArray &line : smaps.readAll().split('\n')) {
            if (line.startsWith(header))
                inside = true;
            else if (inside && line.startsWith("Rss:"))
                return line.mid(4).trimmed().split(' ').front().toInt();
        }
        // Not found differs from 0, so a mapping that vanished can't pass for one without resident
        // pages.
        return std::nullopt;
    }

    QTemporaryFile file_;
    QByteArray bytes_;
    void *map_ = MAP_FAILED;
};

TEST_F(RealMappingTest, ReadOnlyFilePagesLeaveTheProcessAndComeBackUnchanged) {
    const char *mapped = mapReadOnly();
    ASSERT_NE(mapped, nullptr);
    // Comparing reads the whole mapping and so brings its pages in, which the 256 kB expected next
    // depend on.
    ASSERT_EQ(QByteArray(mapped, Bytes), bytes_);
    ASSERT_EQ(residentKb(mapped), 256);

    releaseIdleMemory();

    // Must come before the next comparison, which reads the pages in from the file again.
    EXPECT_EQ(residentKb(mapped), 0);
    EXPECT_EQ(QByteArray(mapped, Bytes), bytes_);
}

TEST_F(RealMappingTest, PagesWrittenBeforeTheMappingWasMadeReadOnlyStay) {
    const QByteArray written = "relocated: not what the file holds";
    const char *mapped = mapReadOnly(written);
    ASSERT_NE(mapped, nullptr);

    releaseIdleMemory();

    // The 34 written bytes lie in the first page. Had it been dropped, the file's bytes 0, 7, 14
    // and so on would stand here.
    EXPECT_EQ(QByteArray(mapped, written.size()), written);
    // The first page differs from the file by design, so the comparison with bytes_ starts at the
    // second.
    EXPECT_EQ(QByteArray(mapped + 4096, Bytes - 4096), bytes_.mid(4096));
}

} // namespace
} // namespace vorbix
