// Small builders that write MIDI files and SysEx dumps from a readable description, for tests.
//
//   Bytes file = MidiFile()
//                    .Format(1)
//                    .Division(96)
//                    .Add(Track().Meta(0, 0x03, "Piano").Note(0, 0x90, 60, 100)
//                               .Running(96, 60, 0).EndOfTrack(0))
//                    .Build();
//
// Every field can be overridden (header length, track count, a track's length) so that damaged
// files are as easy to describe as good ones; Raw() puts arbitrary bytes anywhere.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace midi_test {

using Bytes = std::vector<unsigned char>;

// "90 3C 64" or "903C64": hex digits, spaces ignored.
Bytes Hex(std::string_view hex);
// The characters of text as bytes ("MThd").
Bytes Ascii(std::string_view text);
Bytes Be16(std::uint16_t value);
Bytes Be32(std::uint32_t value);
// The minimal variable-length quantity of value (five bytes above 0x0FFFFFFF).
Bytes Vlq(std::uint32_t value);
Bytes Cat(std::initializer_list<Bytes> parts);
Bytes& Append(Bytes& to, const Bytes& more);
// "90 3C 64" for printing in failure messages.
std::string ToHex(const Bytes& bytes);

// One track chunk. Each event method takes the delta time before it.
class Track {
  public:
    Track& Raw(const Bytes& bytes);  // bytes as they are, no delta
    Track& Delta(std::uint32_t ticks);
    Track& Event(std::uint32_t delta, const Bytes& bytes);                // delta + bytes
    Track& Note(std::uint32_t delta, int status, int key, int velocity);  // 3-byte channel event
    Track& Program(std::uint32_t delta, int status, int program);         // 2-byte channel event
    // Data bytes under running status (one or two).
    Track& Running(std::uint32_t delta, int data1, std::optional<int> data2 = std::nullopt);
    Track& Meta(std::uint32_t delta, int type, const Bytes& data);
    Track& Meta(std::uint32_t delta, int type, std::string_view text);
    Track& Tempo(std::uint32_t delta, std::uint32_t microsPerQuarter);
    // 0xF0, the length of data, data (data should end in 0xF7 for a complete message).
    Track& Sysex(std::uint32_t delta, const Bytes& data);
    Track& EndOfTrack(std::uint32_t delta = 0);
    // The length field to write instead of the body's real length.
    Track& Length(std::uint32_t length);

    const Bytes& Body() const { return body_; }
    // "MTrk", the length, the body.
    Bytes Chunk() const;

  private:
    Bytes body_;
    std::optional<std::uint32_t> length_;
};

// A Standard MIDI File: "MThd", header length, format, track count, division, any extra header
// bytes, then the tracks and any raw bytes in the order given.
class MidiFile {
  public:
    MidiFile& Format(std::uint16_t format);
    MidiFile& Division(std::uint16_t division);
    // Overrides the track count; by default it is the number of tracks added.
    MidiFile& TrackCount(std::uint16_t count);
    // Overrides the header length; by default 6 plus the extra header bytes.
    MidiFile& HeaderLength(std::uint32_t length);
    MidiFile& ExtraHeader(const Bytes& bytes);
    MidiFile& Add(const Track& track);
    MidiFile& Raw(const Bytes& bytes);

    Bytes Header() const;
    Bytes Build() const;

  private:
    std::uint16_t format_ = 1;
    std::uint16_t division_ = 96;
    std::optional<std::uint16_t> trackCount_;
    std::optional<std::uint32_t> headerLength_;
    Bytes extraHeader_;
    std::uint16_t tracksAdded_ = 0;
    Bytes body_;
};

// A SysEx message 0xF0 payload 0xF7.
Bytes SysexMessage(const Bytes& payload);

// A format 0 song of at least `size` bytes, of notes only: note on and note off under running
// status, 8 bytes a pair, each event its own.
Bytes SongOfAtLeast(std::size_t size);

bool WriteFileBytes(const std::string& path, const Bytes& bytes);
std::optional<Bytes> ReadFileBytes(const std::string& path);

// An anonymous read/write file holding `bytes`, positioned at its start: the byte streams the
// MIDI code works on, without names on disk.
class ScratchStream {
  public:
    explicit ScratchStream(const Bytes& bytes = {});
    ~ScratchStream();
    ScratchStream(const ScratchStream&) = delete;
    ScratchStream& operator=(const ScratchStream&) = delete;

    std::FILE* get() const { return file_; }
    operator std::FILE*() const { return file_; }
    // Everything written so far (the position is kept).
    Bytes Contents() const;
    // The bytes from the current position to the end (the position is kept).
    Bytes Rest() const;

  private:
    std::FILE* file_;
};

}  // namespace midi_test
