// A bounded reader of bytes in memory: the one way the program reads the numbers of its file
// formats (MIDI and the handheld's databases) from bytes it holds. Every read checks what is
// left and gives nothing, without moving, when the bytes are not there; the cursor stays
// usable after a failed read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

// The MIDI file standard's limit: a variable-length quantity has at most four bytes (28 bits).
inline constexpr int kMaxVarLenBytes = 4;

// One byte of a variable-length quantity added to `value`: seven bits a byte, most significant
// first, every byte but the last with its top bit set. True when `byte` is the last. Past 32
// bits the highest bits are lost. The one rule of the quantity, for the cursor below and for
// the stream primitives, which read byte by byte.
constexpr bool AddVarLenByte(std::uint32_t& value, unsigned byte) {
    value = (value << 7) | (byte & 0x7Fu);
    return (byte & 0x80u) == 0;
}

// The bytes of `value` as a variable-length quantity in its shortest form. Counted without a
// loop: quantities of one and two bytes come in no order a processor could foresee.
constexpr std::size_t VarLenSize(std::uint32_t value) {
    return std::size_t{1} + (value >= 0x80) + (value >= 0x4000) + (value >= 0x200000) +
           (value >= 0x10000000);
}

class ByteCursor {
  public:
    explicit ByteCursor(std::span<const unsigned char> bytes) : bytes_(bytes) {}
    ByteCursor(const unsigned char* data, std::size_t size) : bytes_(data, size) {}

    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return bytes_.size() - position_; }
    bool AtEnd() const { return position_ == bytes_.size(); }
    // The bytes from the position on.
    std::span<const unsigned char> Rest() const { return bytes_.subspan(position_); }
    // All the bytes it reads, from the first on.
    std::span<const unsigned char> Whole() const { return bytes_; }

    std::optional<unsigned char> Byte() {
        if (AtEnd())
            return std::nullopt;
        return bytes_[position_++];
    }

    // A variable-length quantity: seven bits a byte, most significant first, every byte but
    // the last with its top bit set. Nothing when the bytes end inside it or when its byte
    // number `maxBytes` still has the top bit set (by default the fourth: a fifth byte makes
    // damage, not a value). The cursor then stays where it was, and more than `maxBytes`
    // remaining tells the second case. Past 32 bits the highest bits are lost, as the stream
    // primitives lose them.
    std::optional<std::uint32_t> VarLen(std::size_t maxBytes = kMaxVarLenBytes) {
        std::uint32_t value = 0;
        const std::size_t left = Remaining();
        for (std::size_t i = 0; i < maxBytes && i < left; ++i) {
            if (AddVarLenByte(value, bytes_[position_ + i])) {
                position_ += i + 1;
                return value;
            }
        }
        return std::nullopt;
    }

    // An unsigned number of `width` bytes (1 to 4), most significant first.
    std::optional<std::uint32_t> BigEndian(int width) {
        const auto count = static_cast<std::size_t>(width);
        if (width < 1 || width > 4 || count > Remaining())
            return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i) value = (value << 8) | bytes_[position_ + i];
        position_ += count;
        return value;
    }

    // The next `count` bytes, passed over.
    std::optional<std::span<const unsigned char>> Bytes(std::uint64_t count) {
        if (count > Remaining())
            return std::nullopt;
        std::span<const unsigned char> taken = bytes_.subspan(position_, count);
        position_ += static_cast<std::size_t>(count);
        return taken;
    }

    bool Skip(std::uint64_t count) { return Bytes(count).has_value(); }

    // Moves to `position`, back or on; false (not moving) past the end.
    bool MoveTo(std::size_t position) {
        if (position > bytes_.size())
            return false;
        position_ = position;
        return true;
    }

  private:
    std::span<const unsigned char> bytes_;
    std::size_t position_ = 0;
};

// The number of `width` bytes (1 to 4) at `at` in `bytes`, most significant first; nothing when
// they are not all there.
inline std::optional<std::uint32_t> BigEndianAt(std::span<const unsigned char> bytes,
                                                std::size_t at, int width) {
    if (at > bytes.size())
        return std::nullopt;
    return ByteCursor(bytes.subspan(at)).BigEndian(width);
}

}  // namespace platform
