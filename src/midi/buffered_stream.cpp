/*
 * Moves bytes between stdio streams and 64 KiB blocks held in memory. The reader refills its block
 * only once next_ has reached end_, and skips and copies go through the same refill. The writer's
 * position is flushed_ plus the bytes waiting in its block, so a hand-over to the stream must
 * raise flushed_ by the same count.
 */
#include "midi/buffered_stream.h"

#include <algorithm>
#include <cstring>

// Both positions start equal, so the first read fills the block.
BufferedReader::BufferedReader(std::FILE* stream)
    : stream_(stream),
      buffer_(std::make_unique_for_overwrite<Octet[]>(kStreamBlock)),
      next_(buffer_.get()),
      end_(buffer_.get()) {}

bool BufferedReader::Fill() {
    // The end is met by the read that finds nothing, as a stdio read meets it; once the stream
    // has seen its end it is not read again (stdio's end is sticky too).
    if (atEnd_ || feof_unlocked(stream_)) {
        atEnd_ = true;
        return false;
    }
    std::size_t got = fread_unlocked(buffer_.get(), 1, kStreamBlock, stream_);
    next_ = buffer_.get();
    end_ = next_ + got;
    // A short read still hands out its bytes; the end is marked by a later call that gets none.
    if (got == 0)
        atEnd_ = true;
    return got != 0;
}

int BufferedReader::Refill() {
    return Fill() ? static_cast<int>(*next_++) : kEndOfStream;
}

long BufferedReader::Skip(long count) {
    long skipped = 0;
    while (skipped < count && (next_ != end_ || Fill())) {
        long chunk = std::min<long>(count - skipped, end_ - next_);
        next_ += chunk;
        skipped += chunk;
    }
    return skipped;
}

long BufferedReader::CopyTo(long count, BufferedWriter& to) {
    long copied = 0;
    while (copied < count && (next_ != end_ || Fill())) {
        long chunk = std::min<long>(count - copied, end_ - next_);
        to.Write(next_, static_cast<std::size_t>(chunk));
        next_ += chunk;
        copied += chunk;
    }
    return copied;
}

BufferedWriter::BufferedWriter(std::FILE* stream)
    : stream_(stream),
      buffer_(std::make_unique_for_overwrite<Octet[]>(kStreamBlock)),
      next_(buffer_.get()),
      end_(buffer_.get() + kStreamBlock) {}

void BufferedWriter::Write(const void* bytes, std::size_t count) {
    if (count <= static_cast<std::size_t>(end_ - next_)) {
        std::memcpy(next_, bytes, count);
        next_ += count;
        return;
    }
    // Waiting bytes go out first to keep the order; a block or more then bypasses the buffer.
    Flush();
    if (count >= kStreamBlock) {
        fwrite_unlocked(bytes, 1, count, stream_);
        flushed_ += count;
    } else {
        std::memcpy(next_, bytes, count);
        next_ += count;
    }
}

void BufferedWriter::TakeBack(std::uint64_t position) {
    if (position >= flushed_) {
        // With flushed_ at 65536, position 65540 leaves four bytes waiting.
        next_ = buffer_.get() + (position - flushed_);
        return;
    }
    // Back into what the stream already has: seek there, as a write-back of stdio would.
    next_ = buffer_.get();
    // The seek is relative because position 0 is where the stream stood at construction, not
    // necessarily the file's start.
    std::fseek(stream_, -static_cast<long>(flushed_ - position), SEEK_CUR);
    flushed_ = position;
}

void BufferedWriter::Flush() {
    std::size_t count = static_cast<std::size_t>(next_ - buffer_.get());
    if (count == 0)
        return;
    fwrite_unlocked(buffer_.get(), 1, count, stream_);
    flushed_ += count;
    next_ = buffer_.get();
}
