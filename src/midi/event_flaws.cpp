#include "midi/event_flaws.h"

namespace midi {

namespace {

// The longest time signature denominator taken: 2^8, a 256th note. A larger power is no note
// value any score writes, and other programs cannot read all of them.
constexpr int kMostTimeSignaturePower = 8;
// Key signatures: -7 (seven flats) to 7 sharps, major (0) or minor (1).
constexpr int kMostAccidentals = 7;
constexpr int kMinor = 1;
constexpr std::size_t kTempoSize = 3;
constexpr std::size_t kSmpteOffsetSize = 5;
constexpr std::size_t kTimeSignatureSize = 4;
constexpr std::size_t kKeySignatureSize = 2;

// True when a byte of 0x80 or more is among the `length` bytes, a closing 0xF7 aside.
bool HighByteInMessage(const unsigned char* body, std::size_t length) {
    if (length > 0 && body[length - 1] == kSysexEnd)
        --length;
    for (std::size_t i = 0; i < length; ++i) {
        if (body[i] & kStatusBit)
            return true;
    }
    return false;
}

}  // namespace

EventFlaw EventFlawFinder::Sysex(int first, const unsigned char* body, std::size_t length) {
    statusCancelled_ = true;
    // An 0xF7 event continues an open message; with none open it is an escape, whose bytes are
    // sent as they are.
    if (first == kSysexEnd && !sysexOpen_)
        return EventFlaw::None;
    sysexOpen_ = length == 0 || body[length - 1] != kSysexEnd;
    return HighByteInMessage(body, length) ? EventFlaw::HighSysexByte : EventFlaw::None;
}

EventFlaw EventFlawFinder::Meta(int type, const unsigned char* data, std::size_t length) {
    bool bad = false;
    switch (type) {
        case kMetaSequenceNumber:
            // Empty (the track's place) or two bytes.
            bad = length == 1;
            break;
        case kMetaChannelPrefix:
            bad = length == 0;
            break;
        case kMetaTempo:
            bad = length < kTempoSize;
            break;
        case kMetaSmpteOffset:
            bad = length < kSmpteOffsetSize;
            break;
        case kMetaTimeSignature:
            bad = length < kTimeSignatureSize || data[1] > kMostTimeSignaturePower;
            break;
        case kMetaKeySignature: {
            if (length < kKeySignatureSize) {
                bad = true;
                break;
            }
            // Flats below zero, as a signed byte.
            const int accidentals = data[0] & kStatusBit ? data[0] - 0x100 : data[0];
            bad = accidentals < -kMostAccidentals || accidentals > kMostAccidentals ||
                  data[1] > kMinor;
            break;
        }
        default:
            break;
    }
    return bad ? EventFlaw::BadMeta : EventFlaw::None;
}

const char* FlawName(EventFlaw flaw) {
    switch (flaw) {
        case EventFlaw::None:
            break;
        case EventFlaw::HighDataByte:
            return "a data byte of 0x80 or more";
        case EventFlaw::HighSysexByte:
            return "a byte of 0x80 or more inside a SysEx message";
        case EventFlaw::SystemStatus:
            return "a status that a MIDI file cannot hold";
        case EventFlaw::StatusCancelled:
            return "running status after a SysEx, song position or song select event, which "
                   "ends it";
        case EventFlaw::BadMeta:
            return "data too short or out of range for its meta type";
        case EventFlaw::LongQuantity:
            return "a delta time or length longer than 4 bytes";
    }
    return "";
}

std::string FlawCount(EventFlaw flaw, std::uint64_t count) {
    const bool one = count == 1;
    std::string text = std::to_string(count) + " ";
    switch (flaw) {
        case EventFlaw::None:
            return {};
        case EventFlaw::HighDataByte:
            return text + (one ? "event" : "events") + " with a data byte of 0x80 or more";
        case EventFlaw::HighSysexByte:
            return text + (one ? "SysEx event" : "SysEx events") +
                   " with a byte of 0x80 or more inside";
        case EventFlaw::SystemStatus:
            return text + (one ? "event" : "events") +
                   " of a status that a MIDI file cannot hold (0xF1, 0xF4 to 0xF6, 0xF8 to 0xFE)";
        case EventFlaw::StatusCancelled:
            return text + (one ? "event" : "events") +
                   " under running status after a SysEx, song position or song select event, "
                   "which ends it";
        case EventFlaw::BadMeta:
            return text + (one ? "meta event" : "meta events") + " too short or out of range for " +
                   (one ? "its type" : "their types");
        case EventFlaw::LongQuantity:
            return text + (one ? "event" : "events") +
                   " with a delta time or length longer than 4 bytes";
    }
    return {};
}

}  // namespace midi
