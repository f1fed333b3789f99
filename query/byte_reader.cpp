/*
 * Reads advance pos_ only after a bounds check, and the number readers then look back from the new
 * position for their bytes. A failure clears ok_ for good: later reads yield zero or an empty view
 * even if bytes remain.
 */
#include "query/byte_reader.h"

#include <bit>
#include <cstring>

namespace vorbix::query {

bool ByteReader::take(qsizetype count) {
    // Comparing with the remaining size avoids the overflow that pos_ + count could cause.
    if (!ok_ || count < 0 || data_.size() - pos_ < count) {
        ok_ = false;
        return false;
    }
    pos_ += count;
    return true;
}

uint8_t ByteReader::byte() {
    return take(1) ? static_cast<uint8_t>(data_[pos_ - 1]) : 0;
}

int16_t ByteReader::int16() {
    if (!take(2))
        return 0;
    // Unsigned bytes keep a value such as 0xff from being sign-extended over its neighbour.
    const auto *p = reinterpret_cast<const uint8_t *>(data_.data() + pos_ - 2);
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

int32_t ByteReader::int32() {
    if (!take(4))
        return 0;
    const auto *p = reinterpret_cast<const uint8_t *>(data_.data() + pos_ - 4);
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) |
                                (static_cast<uint32_t>(p[3]) << 24));
}

float ByteReader::float32() {
    return std::bit_cast<float>(int32());
}

QByteArrayView ByteReader::bytes(qsizetype count) {
    const qsizetype start = pos_;
    return take(count) ? data_.sliced(start, count) : QByteArrayView();
}

QByteArrayView ByteReader::cString() {
    if (!ok_)
        return {};
    const qsizetype end = data_.indexOf('\0', pos_);
    // A missing terminator fails the reader and leaves pos_ unmoved.
    if (end < 0) {
        ok_ = false;
        return {};
    }
    const QByteArrayView text = data_.sliced(pos_, end - pos_);
    pos_ = end + 1;
    return text;
}

} // namespace vorbix::query
