// The plain event copy of stream.h and memory_stream.h.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "midi/event_scanner.h"
#include "midi/memory_stream.h"
#include "midi/smf_format.h"
#include "midi/stream.h"
#include "platform/byte_cursor.h"

namespace midi {

namespace {

// Running status of the plain event copy: program-wide, never reset, and the same for both
// kinds of stream.
int g_copyRunningStatus = 0;

// The copy below is written once for two kinds of stream: stdio streams, and bytes in memory
// (which the splitter copies a whole song through). Both read and write the same bytes in the
// same order and meet the end of the source at the same place.

template <class Reader, class Writer>
int CopyData(int count, Reader& from, Writer& to) {
    return from.CopyTo(count, to) == count ? count : kEndOfStream;
}

// Out of line, so that the short way for channel events in memory (below) stays a small
// function of its own.
template <class Reader, class Writer>
__attribute__((noinline)) int CopyOneEvent(Reader& from, Writer& to) {
    int b = from.Get();
    if (b == kEndOfStream)
        return kEndOfStream;
    to.Put(b);

    const EventKind kind = KindOf(b);
    if (kind == EventKind::Sysex) {
        int body = CopyCountedBody(from, to);
        return body == kEndOfStream ? kEndOfStream : 1 + body;
    }
    if (kind == EventKind::SystemCommon) {
        int data = CopyData(SystemCommonDataBytes(b), from, to);
        return data == kEndOfStream ? kEndOfStream : 1 + data;
    }
    if (kind == EventKind::Meta) {
        int type = from.Get();
        if (type == kEndOfStream)
            return kEndOfStream;
        to.Put(type);
        int body = CopyCountedBody(from, to);
        if (body == kEndOfStream)
            return kEndOfStream;
        return type == kMetaEndOfTrack ? 0 : 2 + body;
    }

    // A channel event (or one of the system bytes treated like one): a status byte starts it,
    // or it is a data byte under the running status.
    int missing;
    if (b & kStatusBit) {
        g_copyRunningStatus = b;
        missing = 0;
    } else {
        missing = 1;
    }
    int data = CopyData(DataBytesFor(g_copyRunningStatus) - missing, from, to);
    return data == kEndOfStream ? kEndOfStream : 1 + data;
}

// The bytes of a delta time and event whose quantities are written in their shortest form, as
// the copy writes them.
std::size_t ShortestLength(const ScannedEvent& e) {
    std::size_t length = platform::VarLenSize(e.delta) + e.data.size();
    switch (e.kind) {
        case EventKind::Channel:
            return length + (e.runningStatus ? 0 : 1);
        case EventKind::SystemCommon:
            return length + 1;
        case EventKind::Sysex:
            return length + 1 + platform::VarLenSize(static_cast<std::uint32_t>(e.data.size()));
        case EventKind::Meta:
            break;
    }
    return length + 2 + platform::VarLenSize(static_cast<std::uint32_t>(e.data.size()));
}

}  // namespace

int CopyEvent(std::FILE* from, std::FILE* to) {
    StdioStream in(from);
    StdioStream out(to);
    return CopyOneEvent(in, out);
}

int CopyEvent(MemoryReader& from, MemoryWriter& to) {
    // Channel events, nearly all of a song, go straight from buffer to buffer where the whole
    // event is there and has room: the same bytes, result and running status as the copy
    // above, without a call per byte. Three bytes are copied whatever the event's length; the
    // positions move on by its length.
    const Octet* p = from.Next();
    Octet* out = to.Next();
    if (from.End() - p >= 3 && to.End() - out >= 3 && static_cast<int>(p[0]) < kSysexStart) {
        const int b = static_cast<int>(p[0]);
        int length;
        if (b & kStatusBit) {
            g_copyRunningStatus = b;
            length = 1 + DataBytesFor(b);
        } else {
            length = DataBytesFor(g_copyRunningStatus);
        }
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        from.SetNext(p + length);
        to.SetNext(out + length);
        return length;
    }
    return CopyOneEvent(from, to);
}

long CopyPlainEventRun(MemoryReader& from, MemoryWriter& to, long budget) {
    const auto* start = reinterpret_cast<const unsigned char*>(from.Next());
    const auto size = static_cast<std::size_t>(from.End() - from.Next());
    platform::ByteCursor cursor(start, size);
    int running = g_copyRunningStatus;
    std::size_t copied = 0;
    while (static_cast<long>(copied) < budget) {
        // Nearly every event of a song: a channel event after a delta time of one byte, or of
        // two in their shortest form (a first byte of 0x80 would pad it), whole in the bytes
        // left. Its length is all the run needs, so it is counted here without a scanned event,
        // by arithmetic rather than branches: one- and two-byte delta times, and events with
        // and without their status byte, come in no order a processor could foresee.
        if (size - copied >= 5) {
            const unsigned char* const p = start + copied;
            const unsigned c0 = p[0];
            const unsigned two = c0 >> 7;
            const unsigned b = p[1 + two];
            const unsigned hasStatus = b >> 7;
            const unsigned status = hasStatus != 0 ? b : static_cast<unsigned>(running);
            const bool plain =
                c0 != 0x80 && (two & (p[1] >> 7)) == 0 && b < kSysexStart && status != 0;
            if (plain) {
                copied += 1 + two + hasStatus +
                          static_cast<unsigned>(DataBytesFor(static_cast<int>(status)));
                running = static_cast<int>(status);
                continue;
            }
        }
        // Any other event, read by the scanner from where the run has come to.
        cursor.MoveTo(copied);
        EventScanner scanner(cursor, platform::kMaxVarLenBytes, running);
        ScannedEvent e;
        if (scanner.Next(e) != ScanStop::None || e.IsMeta(kMetaEndOfTrack) ||
            e.end - e.offset != ShortestLength(e))
            break;
        copied = e.end;
        running = scanner.RunningStatus();
    }
    g_copyRunningStatus = running;
    to.Write(start, copied);
    from.SetNext(from.Next() + copied);
    return static_cast<long>(copied);
}

}  // namespace midi
