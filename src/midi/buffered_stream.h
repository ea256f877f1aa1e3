// Buffered byte streams for the inner loops of the conversions: the same bytes as the stdio
// primitives of stream.h read and write, in the same order, with the end of the data met
// exactly where a stdio read meets it, but through buffers whose positions the compiler can
// keep in registers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

#include "midi/stream.h"

// A byte in a buffer. A type of its own rather than unsigned char: a store through an
// unsigned char may change any object, so after every byte written the compiler would have to
// reload every stream position from memory. A store of an Octet changes only Octets.
enum class Octet : unsigned char {};

constexpr std::size_t kStreamBlock = 64 * 1024;

class BufferedWriter;

// Reads a stdio stream from its current position. It reads ahead: while a reader is in use it
// owns the stream's position, and the stream is left wherever the reading ahead took it.
class BufferedReader {
  public:
    explicit BufferedReader(std::FILE* stream);
    BufferedReader(const BufferedReader&) = delete;
    BufferedReader& operator=(const BufferedReader&) = delete;

    // The next byte 0..255, or kEndOfStream once the data is exhausted (AtEnd() is then true).
    int Get() { return next_ != end_ ? static_cast<int>(*next_++) : Refill(); }
    // True once a read has met the end of the data.
    bool AtEnd() const { return atEnd_; }
    // Skips up to count bytes, stopping at the end; returns the bytes skipped.
    long Skip(long count);
    // Copies up to count bytes (nothing for count <= 0), stopping at the end; returns the
    // bytes copied.
    long CopyTo(long count, BufferedWriter& to);
    // The bytes that can be had without reading the stream again (it is read when there are
    // none); empty at the end of the data. Consume(n) takes the first n of them.
    std::span<const Octet> Window() {
        if (next_ == end_)
            Fill();
        return {next_, end_};
    }
    void Consume(std::size_t count) { next_ += count; }
    // For a loop that keeps the reading position in a local of its own: the position, and the
    // position handed back (at or before End()).
    const Octet* Next() const { return next_; }
    const Octet* End() const { return end_; }
    void SetNext(const Octet* next) { next_ = next; }

  private:
    int Refill();
    // Makes bytes available; false at the end of the data.
    bool Fill();

    std::FILE* stream_;
    std::unique_ptr<Octet[]> buffer_;
    const Octet* next_;
    const Octet* end_;
    bool atEnd_ = false;
};

// Writes to a stdio stream from its current position, which it takes as position 0.
class BufferedWriter {
  public:
    explicit BufferedWriter(std::FILE* stream);
    ~BufferedWriter() { Flush(); }
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;

    // Writes the low 8 bits of value.
    void Put(int value) {
        if (next_ == end_)
            Flush();
        *next_++ = static_cast<Octet>(value);
    }
    void Write(const void* bytes, std::size_t count);
    // Bytes written so far.
    std::uint64_t Position() const {
        return flushed_ + static_cast<std::uint64_t>(next_ - buffer_.get());
    }
    // Takes back what was written after `position`; the next byte goes there. (What the stream
    // already held past that point stays until overwritten, as after a seek back.)
    void TakeBack(std::uint64_t position);
    // Hands the buffered bytes to the stream.
    void Flush();
    // Drops the bytes not yet handed to the stream (for a file that is about to be removed).
    void Discard() { next_ = buffer_.get(); }
    // For a loop that keeps the writing position in a local of its own: the position, the end
    // of the room, and the position handed back (at or before End()).
    Octet* Next() const { return next_; }
    Octet* End() const { return end_; }
    void SetNext(Octet* next) { next_ = next; }

  private:
    std::FILE* stream_;
    std::unique_ptr<Octet[]> buffer_;
    Octet* next_;
    Octet* end_;
    std::uint64_t flushed_ = 0;  // bytes handed to the stream
};

// ReadVarLen and WriteVarLen of stream.h on any reader with Get and AtEnd and any writer with
// Put. The one-byte case, nearly every delta time and length, is inlined into the loops.
template <class Reader>
__attribute__((noinline)) std::uint32_t ReadVarLenRest(Reader& in, int c) {
    std::uint32_t value = 0;
    for (;; c = in.Get()) {
        if (c == kEndOfStream)
            return value;
        value = (value << 7) + (static_cast<std::uint32_t>(c) & 0x7F);
        if ((c & 0x80) == 0)
            return value;
    }
}

template <class Reader>
inline __attribute__((always_inline)) std::uint32_t ReadVarLenFrom(Reader& in) {
    int c = in.Get();
    if (c >= 0 && c < 0x80)
        return static_cast<std::uint32_t>(c);
    return ReadVarLenRest(in, c);
}

template <class Writer>
__attribute__((noinline)) int WriteVarLenRest(std::uint32_t value, Writer& out) {
    unsigned char groups[5];
    int count = 0;
    do {
        groups[count++] = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    for (int i = count - 1; i > 0; --i) out.Put(groups[i] | 0x80);
    out.Put(groups[0]);
    return count;
}

template <class Writer>
inline __attribute__((always_inline)) int WriteVarLenTo(std::uint32_t value, Writer& out) {
    if (value < 0x80) {
        out.Put(static_cast<int>(value));
        return 1;
    }
    return WriteVarLenRest(value, out);
}
