#include "midi/SysexToMidi.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "midi/buffered_stream.h"
#include "midi/conversion_files.h"
#include "midi/smf_format.h"
#include "midi/stream.h"

namespace {

constexpr unsigned char kSysexFileHeader[] = {
    'M',  'T',  'h', 'd', 0x00, 0x00, 0x00, 0x06,  // chunk type, header length 6
    0x00, 0x00,                                    // format 0
    0x00, 0x01,                                    // one track
    0x00, 0x60,                                    // 96 ticks per quarter note
};
constexpr std::uint32_t kFirstDelta = 0;
constexpr std::uint32_t kLaterDelta = 2;

// The first byte at 0xF0 or above in [p, end), or end: the bytes that start or end a message,
// or stand in one for themselves. Eight bytes at a time, since nearly every byte of a dump is a
// 7-bit data byte.
const Octet* FindHighByte(const Octet* p, const Octet* end) {
    constexpr std::uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ull;
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kTopBits = 0x8080808080808080ull;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        // A byte at 0xF0 or above leaves a zero byte here, and the test after finds any zero.
        std::uint64_t marks = (word & kHighNibbles) ^ kHighNibbles;
        if (((marks - kOnes) & ~marks & kTopBits) != 0)
            break;
        p += 8;
    }
    while (p != end && static_cast<unsigned>(*p) < kSysexStart) ++p;
    return p;
}

// The message being read: the bytes after its 0xF0, its 0xF7 included. They stay in memory up
// to kSysexMessageInMemory; a longer message goes on in work file A from its start.
class Message {
  public:
    Message() : m_memory(std::make_unique_for_overwrite<Octet[]>(kSysexMessageInMemory)) {}

    void Start() {
        m_count = 0;
        m_held = 0;
        m_spilled = false;
    }
    void Append(const Octet* bytes, std::size_t n) {
        m_count += static_cast<std::uint32_t>(n);
        if (!m_spilled && n <= kSysexMessageInMemory - m_held) {
            std::memcpy(m_memory.get() + m_held, bytes, n);
            m_held += n;
            return;
        }
        if (!m_spilled) {
            m_spilled = true;
            if (!m_spill && !(m_spill = WorkStreamA())) {
                m_failed = true;
                return;
            }
            std::rewind(m_spill);
            fwrite_unlocked(m_memory.get(), 1, m_held, m_spill);
        }
        if (m_spill)
            fwrite_unlocked(bytes, 1, n, m_spill);
    }
    // The bytes counted by the event's length.
    std::uint32_t Count() const { return m_count; }
    // Writes the message's bytes to the track body; false when work file A failed them.
    bool CopyTo(BufferedWriter& body) {
        if (!m_spilled) {
            body.Write(m_memory.get(), m_held);
            return true;
        }
        if (m_failed || std::fflush(m_spill) != 0 || std::ferror(m_spill))
            return false;
        std::rewind(m_spill);
        BufferedReader spilled(m_spill);
        spilled.CopyTo(static_cast<long>(m_count), body);
        return true;
    }
    // False when work file A could not be made for a long message, finished or not.
    bool Good() const { return !m_failed; }

  private:
    std::FILE* m_spill = nullptr;  // work file A, made for the first long message
    std::unique_ptr<Octet[]> m_memory;
    std::size_t m_held = 0;
    std::uint32_t m_count = 0;  // like the bytes held, but counted as the event's length is
    bool m_spilled = false;
    bool m_failed = false;
};

// Wraps every whole message of the source into `body`, then End of Track. Returns the bytes
// written, or nothing when a work file failed.
std::optional<std::uint32_t> WriteTrackBody(BufferedReader& src, BufferedWriter& body) {
    Message message;
    std::uint32_t byteTotal = 0;
    bool inMessage = false;
    bool first = true;
    for (std::span<const Octet> window; !(window = src.Window()).empty();) {
        const Octet* p = window.data();
        const Octet* end = p + window.size();
        src.Consume(window.size());
        while (p != end) {
            if (!inMessage) {
                // A byte outside any message belongs to no event.
                p = static_cast<const Octet*>(std::memchr(p, kSysexStart, end - p));
                if (!p)
                    break;
                ++p;
                message.Start();
                inMessage = true;
                continue;
            }
            const Octet* high = FindHighByte(p, end);
            message.Append(p, high - p);
            p = high;
            if (p == end)
                break;
            const Octet* byte = p++;
            if (*byte == static_cast<Octet>(kSysexStart)) {
                // A new message; the unfinished one is dropped with it.
                message.Start();
            } else if (*byte == static_cast<Octet>(kSysexEnd)) {
                message.Append(byte, 1);
                body.Put(static_cast<int>(first ? kFirstDelta : kLaterDelta));
                first = false;
                body.Put(kSysexStart);
                int m = WriteVarLenTo(message.Count(), body);
                if (!message.CopyTo(body))
                    return std::nullopt;
                byteTotal += 1 + 1 + static_cast<std::uint32_t>(m) + message.Count();
                inMessage = false;
            } else {
                message.Append(byte, 1);
            }
        }
    }
    if (!message.Good())
        return std::nullopt;
    body.Write(kEndOfTrackEvent, sizeof kEndOfTrackEvent);
    byteTotal += sizeof kEndOfTrackEvent;
    return byteTotal;
}

void WriteHeader(BufferedWriter& out, std::uint32_t trackLength) {
    out.Write(kSysexFileHeader, sizeof kSysexFileHeader);
    out.Write("MTrk", kChunkTypeSize);
    unsigned char length[kChunkLengthSize];
    PutBigEndian(trackLength, length, kChunkLengthSize);
    out.Write(length, kChunkLengthSize);
}

// The track length stands before the body, which is only counted once written. A destination
// that can be written out of order gets the body straight after the header and the length
// when it is known; any other goes through work file B.
bool Convert(ConversionFiles& f) {
    BufferedReader src(f.source);
    std::FILE* dst = f.destination;
    constexpr long kTrackLengthAt = sizeof kSysexFileHeader + kChunkTypeSize;

    if (std::fseek(dst, 0, SEEK_SET) == 0) {
        std::optional<std::uint32_t> byteTotal;
        {
            BufferedWriter out(dst);
            WriteHeader(out, 0);
            byteTotal = WriteTrackBody(src, out);
        }
        if (!byteTotal || std::fseek(dst, kTrackLengthAt, SEEK_SET) != 0)
            return false;
        unsigned char length[kChunkLengthSize];
        PutBigEndian(*byteTotal, length, kChunkLengthSize);
        WriteBuffer(length, kChunkLengthSize, dst);
        // A write that failed (a full disk) must not pass for a converted file.
        return std::fflush(dst) == 0 && !std::ferror(dst);
    }

    std::FILE* b = WorkStreamB();
    if (!b)
        return false;
    std::optional<std::uint32_t> byteTotal;
    {
        BufferedWriter body(b);
        byteTotal = WriteTrackBody(src, body);
    }
    if (!byteTotal || std::fflush(b) != 0 || std::ferror(b))
        return false;
    std::rewind(b);
    {
        BufferedWriter out(dst);
        WriteHeader(out, *byteTotal);
    }
    CopyBytes(static_cast<long>(*byteTotal), b, dst);
    return !std::ferror(b) && std::fflush(dst) == 0 && !std::ferror(dst);
}

}  // namespace

int ConvertSysexToMidi(const std::string& sourcePath, const std::string& destinationPath,
                       const ui::Dialog* owner) {
    // Work files are made only where a conversion needs them: A for a message too long for
    // memory, B for a destination that cannot be written out of order.
    if (!BeginConversion(sourcePath, destinationPath, "SysexToMidi", owner, WorkFiles::OnDemand))
        return 0;
    bool ok = Convert(TheConversionFiles());
    EndConversion(ok);
    return ok ? 1 : 0;
}
