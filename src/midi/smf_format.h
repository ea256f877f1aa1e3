// The parts of a Standard MIDI File that the conversions read and write.
//
// Header chunk (all fields big-endian):
//   offset  width  field
//   0       4      chunk type "MThd"
//   4       4      header length: 6, or more when extra header bytes follow
//   8       2      format: 0 one track, 1 parallel tracks, 2 independent tracks
//   10      2      track count
//   12      2      division (ticks per quarter note, or SMPTE timing)
//   14      ...    header length - 6 further bytes, kept as they are
//
// Track chunk:
//   0       4      chunk type "MTrk"
//   4       4      length of the body in bytes
//   8       ...    events, each a variable-length delta time and then:
//                    0x80..0xEF status, 1 data byte (0xC_, 0xD_) or 2, or data bytes only
//                               under the running status
//                    0xF0 / 0xF7 SysEx: variable-length count, that many bytes
//                    0xFF meta: type byte, variable-length count, that many bytes;
//                               type 0x2F (End of Track, count 0) ends the track
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace midi {

constexpr int kChunkTypeSize = 4;
constexpr int kChunkLengthSize = 4;
constexpr int kChunkHeaderSize = kChunkTypeSize + kChunkLengthSize;
constexpr int kFieldSize16 = 2;
// The header length of a plain header: format, track count and division.
constexpr std::uint32_t kPlainHeaderLength = 6;

constexpr int kStatusBit = 0x80;
constexpr int kSysexStart = 0xF0;
constexpr int kSysexEnd = 0xF7;
constexpr int kSongPosition = 0xF2;
constexpr int kSongSelect = 0xF3;
constexpr int kMetaEvent = 0xFF;
constexpr int kMetaSequenceNumber = 0x00;
constexpr int kMetaChannelPrefix = 0x20;
constexpr int kMetaEndOfTrack = 0x2F;
constexpr int kMetaFirstText = 0x01;  // text, copyright, names, lyric, marker, cue point
constexpr int kMetaLastText = 0x07;
constexpr int kMetaTempo = 0x51;
constexpr int kMetaSmpteOffset = 0x54;
constexpr int kMetaTimeSignature = 0x58;
constexpr int kMetaKeySignature = 0x59;

// 0x00 0xFF 0x2F 0x00: End of Track at delta 0.
constexpr unsigned char kEndOfTrackEvent[] = {0x00, 0xFF, 0x2F, 0x00};

// True when the bytes open with the type of a header chunk, "MThd": a MIDI file, whole or not.
inline bool StartsWithHeaderChunk(std::span<const unsigned char> bytes) {
    return bytes.size() >= kChunkTypeSize && std::memcmp(bytes.data(), "MThd", kChunkTypeSize) == 0;
}

// Data bytes of a channel event under `status`: one for program change and channel
// pressure, two for every other status (the system bytes treated like channel events too).
constexpr int DataBytesFor(int status) {
    int high = status & 0xF0;
    return (high == 0xC0 || high == 0xD0) ? 1 : 2;
}

}  // namespace midi
