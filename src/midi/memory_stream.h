// Byte streams over memory for the inner loops of the conversions, and the readers and writers
// of quantities, fields and counted bodies that every kind of stream shares: the same bytes as
// the stdio primitives of stream.h read and write, in the same order, with the end of the data
// met exactly where a stdio read meets it, but on bytes in memory whose positions the compiler
// can keep in registers.
//
// The conversions' stream primitives are these two headers, one per kind of stream, and
// stream.cpp beside them; the plain event copy is event_copy.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "midi/stream.h"
#include "platform/byte_cursor.h"

namespace midi {

// A byte in a buffer. A type of its own rather than unsigned char: a store through an
// unsigned char may change any object, so after every byte written the compiler would have to
// reload every stream position from memory. A store of an Octet changes only Octets.
enum class Octet : unsigned char {};

inline const Octet* AsOctets(const unsigned char* bytes) {
    return reinterpret_cast<const Octet*>(bytes);
}

class MemoryWriter;

// Reads bytes in memory, [begin, end).
class MemoryReader {
  public:
    MemoryReader(const Octet* begin, const Octet* end) : next_(begin), end_(end) {}
    MemoryReader(const MemoryReader&) = delete;
    MemoryReader& operator=(const MemoryReader&) = delete;

    // The next byte 0..255, or kEndOfStream once the data is exhausted (AtEnd() is then true).
    int Get() {
        if (next_ != end_)
            return static_cast<int>(*next_++);
        atEnd_ = true;
        return kEndOfStream;
    }
    // True once a read has met the end of the data.
    bool AtEnd() const { return atEnd_; }
    // Skips up to count bytes, stopping at the end; returns the bytes skipped.
    long Skip(long count) { return Take(count); }
    // Copies up to count bytes (nothing for count <= 0), stopping at the end; returns the
    // bytes copied.
    long CopyTo(long count, MemoryWriter& to);
    // For a loop that keeps the reading position in a local of its own: the position, and the
    // position handed back (at or before End()).
    const Octet* Next() const { return next_; }
    const Octet* End() const { return end_; }
    void SetNext(const Octet* next) { next_ = next; }

  private:
    // Takes up to count bytes; a count that runs past the end meets the end.
    long Take(long count) {
        if (count <= 0)
            return 0;
        long available = end_ - next_;
        if (count > available) {
            atEnd_ = true;
            count = available;
        }
        next_ += count;
        return count;
    }

    const Octet* next_;
    const Octet* end_;
    bool atEnd_ = false;
};

// Appends to a byte vector, which it holds larger than what was written until Finish().
class MemoryWriter {
  public:
    explicit MemoryWriter(std::vector<unsigned char>& bytes, std::size_t expected = 0)
        : bytes_(bytes) {
        bytes_.clear();
        Room(expected);
    }
    MemoryWriter(const MemoryWriter&) = delete;
    MemoryWriter& operator=(const MemoryWriter&) = delete;

    // Writes the low 8 bits of value.
    void Put(int value) {
        if (next_ == end_)
            Room(1);
        *next_++ = static_cast<Octet>(value);
    }
    void Write(const void* bytes, std::size_t count) {
        if (static_cast<std::size_t>(end_ - next_) < count)
            Room(count);
        if (count != 0)
            std::memcpy(next_, bytes, count);
        next_ += count;
    }
    // Bytes written so far.
    std::uint64_t Position() const { return static_cast<std::uint64_t>(next_ - Begin()); }
    // Takes back what was written after `position`; the next byte goes there.
    void TakeBack(std::uint64_t position) { next_ = Begin() + position; }
    // Makes room for at least `count` more bytes.
    void Room(std::size_t count);
    // Cuts the vector to the bytes written.
    void Finish() { bytes_.resize(static_cast<std::size_t>(Position())); }
    // For a loop that keeps the writing position in a local of its own: the position, the end
    // of the room, and the position handed back (at or before End()).
    Octet* Next() const { return next_; }
    Octet* End() const { return end_; }
    void SetNext(Octet* next) { next_ = next; }

  private:
    Octet* Begin() const { return reinterpret_cast<Octet*>(bytes_.data()); }

    std::vector<unsigned char>& bytes_;
    Octet* next_ = nullptr;
    Octet* end_ = nullptr;
};

inline void MemoryWriter::Room(std::size_t count) {
    std::size_t used = bytes_.empty() ? 0 : static_cast<std::size_t>(next_ - Begin());
    if (bytes_.size() - used >= count && !bytes_.empty())
        return;
    // Twice the room for bytes written one by one, exactly what is asked for a large block.
    std::size_t size = bytes_.size() < 2048 ? 4096 : 2 * bytes_.size();
    if (size - used < count)
        size = used + count;
    bytes_.resize(size);
    next_ = Begin() + used;
    end_ = Begin() + bytes_.size();
}

inline long MemoryReader::CopyTo(long count, MemoryWriter& to) {
    const Octet* from = next_;
    long n = Take(count);
    to.Write(from, static_cast<std::size_t>(n));
    return n;
}

// Cursors: the positions of a memory stream copied into locals of a byte loop, so that they
// live in registers instead of being stored and loaded again for every byte. A cursor hands its
// position back to its stream (Release) around anything that is not inlined, such as growing
// the output or a rare event, and takes it again after (Take); only the stream is ever passed
// on, never the cursor, whose address would otherwise tie its positions to memory.
class ReadCursor {
  public:
    explicit ReadCursor(MemoryReader& stream)
        : stream_(&stream), next_(stream.Next()), end_(stream.End()) {}

    inline __attribute__((always_inline)) int Get() {
        if (next_ != end_)
            return static_cast<int>(*next_++);
        Release();
        int c = stream_->Get();
        Take();
        return c;
    }
    bool AtEnd() const { return stream_->AtEnd(); }
    // The stream, between Release() and Take().
    MemoryReader& Stream() const { return *stream_; }
    inline __attribute__((always_inline)) void Release() { stream_->SetNext(next_); }
    inline __attribute__((always_inline)) void Take() {
        next_ = stream_->Next();
        end_ = stream_->End();
    }

  private:
    MemoryReader* stream_;
    const Octet* next_;
    const Octet* end_;
};

class WriteCursor {
  public:
    // The most a timed channel event writes through a cursor: a delta of up to two bytes
    // (longer ones go through the stream), an inserted status, the status or first data
    // byte, a second data byte.
    static constexpr std::ptrdiff_t kEventRoom = 8;

    explicit WriteCursor(MemoryWriter& stream)
        : stream_(&stream), next_(stream.Next()), end_(stream.End()) {}

    // Makes room for one timed event, so that the writes of it need not look.
    inline __attribute__((always_inline)) void Reserve() {
        if (end_ - next_ < kEventRoom) {
            Release();
            stream_->Room(kEventRoom);
            Take();
        }
    }
    inline __attribute__((always_inline)) void Put(int value) {
        *next_++ = static_cast<Octet>(value);
    }
    inline __attribute__((always_inline)) void TakeBack(std::uint64_t position) {
        Release();
        stream_->TakeBack(position);
        Take();
    }
    // The stream, between Release() and Take().
    MemoryWriter& Stream() const { return *stream_; }
    inline __attribute__((always_inline)) void Release() { stream_->SetNext(next_); }
    inline __attribute__((always_inline)) void Take() {
        next_ = stream_->Next();
        end_ = stream_->End();
    }

  private:
    MemoryWriter* stream_;
    Octet* next_;
    Octet* end_;
};

// Variable-length quantities (see ReadVarLen and WriteVarLen of stream.h) on any reader with
// Get and AtEnd and any writer with Put. The one- and two-byte forms, nearly every delta time
// and length, are written in line; the rest goes out of line, except on a cursor.

// The groups of a quantity whose first byte `c` (or kEndOfStream) has been read.
template <class Reader>
inline __attribute__((always_inline)) std::uint32_t ReadVarLenGroups(Reader& in, int c) {
    std::uint32_t value = 0;
    for (;; c = in.Get()) {
        if (c == kEndOfStream || platform::AddVarLenByte(value, static_cast<unsigned>(c)))
            return value;
    }
}

template <class Reader>
__attribute__((noinline)) std::uint32_t ReadVarLenRest(Reader& in, int c) {
    return ReadVarLenGroups(in, c);
}

// On a cursor nothing may go out of line.
inline __attribute__((always_inline)) std::uint32_t ReadVarLenRest(ReadCursor& in, int c) {
    return ReadVarLenGroups(in, c);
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

// Through the cursor's stream.
inline __attribute__((always_inline)) int WriteVarLenRest(std::uint32_t value, WriteCursor& out) {
    out.Release();
    int n = WriteVarLenRest(value, out.Stream());
    out.Take();
    return n;
}

template <class Writer>
inline __attribute__((always_inline)) int WriteVarLenTo(std::uint32_t value, Writer& out) {
    if (value < 0x80) {
        out.Put(static_cast<int>(value));
        return 1;
    }
    if (value < 0x4000) {
        out.Put(static_cast<int>(0x80 | (value >> 7)));
        out.Put(static_cast<int>(value & 0x7F));
        return 2;
    }
    return WriteVarLenRest(value, out);
}

// A big-endian field of `width` bytes (see ReadBigEndian of stream.h) from any reader with
// Get: bytes past the end count as missing, and each byte read is also written to `echo` when
// one is given.
template <class Reader, class Writer>
std::uint32_t ReadBigEndianField(Reader& in, int width, Writer* echo) {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        int c = in.Get();
        if (c == kEndOfStream)
            break;
        value = (value << 8) + static_cast<std::uint32_t>(c);
        if (echo)
            echo->Put(c);
    }
    return value;
}

inline std::uint32_t ReadBigEndianFrom(MemoryReader& in, int width, MemoryWriter* echo = nullptr) {
    return ReadBigEndianField(in, width, echo);
}

// Copies a variable-length count and that many bytes, the body of a SysEx or meta event, from
// any reader with Get, AtEnd and CopyTo. Returns the bytes written, or kEndOfStream when the
// source ends first (what was there of the body has then been written).
template <class Reader, class Writer>
int CopyCountedBody(Reader& from, Writer& to) {
    std::uint32_t length = ReadVarLenFrom(from);
    if (from.AtEnd())
        return kEndOfStream;
    int m = WriteVarLenTo(length, to);
    if (from.CopyTo(static_cast<long>(length), to) != static_cast<long>(length))
        return kEndOfStream;
    return m + static_cast<int>(length);
}

// CopyEvent of stream.h on bytes in memory: the same bytes, results and running status (one
// for both kinds of stream).
int CopyEvent(MemoryReader& from, MemoryWriter& to);
// What a loop of events copied one by one (a delta time read with ReadVarLenFrom and written
// with WriteVarLenTo, then CopyEvent) writes, copied as one block where the source already
// holds it byte for byte: a run of whole events, each with its delta time and any count in
// their shortest form, no End of Track among them. The run ends at the first other event, or
// with the event that brings it to `budget` bytes. Returns the bytes copied; the running status
// of the event copy is then that after them.
long CopyPlainEventRun(MemoryReader& from, MemoryWriter& to, long budget);

}  // namespace midi
