#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace vorbix::query {

// Reads little-endian values from one datagram. A read past the end yields zero or
// nothing and marks the reader failed, so a parser checks ok() once at the end.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView data)
        : data_(data) {}

    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ >= data_.size(); }
    QByteArrayView rest() const { return data_.sliced(qMin(pos_, data_.size())); }

    uint8_t byte();
    int16_t int16();
    int32_t int32();
    float float32();
    QByteArrayView bytes(qsizetype count);
    // Up to and without the terminating zero byte, which must be there.
    QByteArrayView cString();

private:
    bool take(qsizetype count);

    QByteArrayView data_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

} // namespace vorbix::query
