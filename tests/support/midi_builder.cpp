/*
 * Turns numbers, text and hex into byte vectors for MIDI test data, and moves such bytes to and
 * from files. Track's event methods go through Event, which appends a delta and then the bytes, so
 * body_ grows in call order. MidiFile::Add copies a track's chunk into the file's own body_, and
 * Build puts the header in front only at the end, so header settings may come before or after the
 * tracks. ScratchStream keeps bytes in a temporary file for code that works on a FILE*.
 */
#include "support/midi_builder.h"

#include <cctype>
#include <cstdlib>

namespace midi_test {

Bytes Hex(std::string_view hex) {
    Bytes out;
    int high = -1;
    for (char c : hex) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        // 'C' and 'c' both give 2 + 10 = 12, while 'g' gives 16 and is refused below.
        int v = std::isdigit(static_cast<unsigned char>(c))
                    ? c - '0'
                    : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        if (v < 0 || v > 15)
            std::abort();  // a typo in a test's fixture
        // high is the first digit of a pair, or -1 when none is waiting: "3C" stores 3, then
        // pushes 3 * 16 + 12 = 60. White space does not reset it, so "3 C" reads the same.
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<unsigned char>(high * 16 + v));
            high = -1;
        }
    }
    // An odd number of digits leaves half a byte over.
    if (high >= 0)
        std::abort();
    return out;
}

Bytes Ascii(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

Bytes Be16(std::uint16_t v) {
    return {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

Bytes Be32(std::uint32_t v) {
    return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

Bytes Vlq(std::uint32_t value) {
    Bytes groups;
    // The body runs once even for 0, which must still give one byte, 00. For 480 the low group
    // 0x60 goes in first, then 3 in front of it.
    do {
        groups.insert(groups.begin(), static_cast<unsigned char>(value & 0x7F));
        value >>= 7;
    } while (value);
    // Every byte but the last carries the continuation bit, so 480 ends as 83 60.
    for (std::size_t i = 0; i + 1 < groups.size(); ++i) groups[i] |= 0x80;
    return groups;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) Append(out, p);
    return out;
}

// more must not be to itself, as a vector cannot insert a range of its own elements.
Bytes& Append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
    return to;
}

std::string ToHex(const Bytes& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        if (!out.empty())
            out += ' ';
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

Track& Track::Raw(const Bytes& bytes) {
    Append(body_, bytes);
    return *this;
}
Track& Track::Delta(std::uint32_t ticks) {
    return Raw(Vlq(ticks));
}
Track& Track::Event(std::uint32_t delta, const Bytes& bytes) {
    return Delta(delta).Raw(bytes);
}

// The casts keep the low 8 bits and nothing checks the ranges, so a test can also write data bytes
// above 127.
Track& Track::Note(std::uint32_t delta, int status, int key, int velocity) {
    return Event(delta, {static_cast<unsigned char>(status), static_cast<unsigned char>(key),
                         static_cast<unsigned char>(velocity)});
}

Track& Track::Program(std::uint32_t delta, int status, int program) {
    return Event(delta, {static_cast<unsigned char>(status), static_cast<unsigned char>(program)});
}

// Writes no status byte, so an earlier channel event in the track has to supply it. Leave data2
// out for messages with a single data byte, such as program change.
Track& Track::Running(std::uint32_t delta, int data1, std::optional<int> data2) {
    Bytes b{static_cast<unsigned char>(data1)};
    if (data2)
        b.push_back(static_cast<unsigned char>(*data2));
    return Event(delta, b);
}

// The length counts data alone: type 3 with "Piano" at delta 0 gives 00 FF 03 05 and the five
// letters.
Track& Track::Meta(std::uint32_t delta, int type, const Bytes& data) {
    return Event(delta, Cat({{0xFF, static_cast<unsigned char>(type)},
                             Vlq(static_cast<std::uint32_t>(data.size())),
                             data}));
}

Track& Track::Meta(std::uint32_t delta, int type, std::string_view text) {
    return Meta(delta, type, Ascii(text));
}

// The tempo is three bytes, high byte first: 500000 is 07 A1 20. Bits above the 24th are dropped.
Track& Track::Tempo(std::uint32_t delta, std::uint32_t micros) {
    return Meta(delta, 0x51,
                Bytes{static_cast<unsigned char>(micros >> 16),
                      static_cast<unsigned char>(micros >> 8), static_cast<unsigned char>(micros)});
}

Track& Track::Sysex(std::uint32_t delta, const Bytes& data) {
    // {0xF0} makes a vector of one byte, not of 240 zeros, because braces prefer the
    // initializer-list constructor.
    return Event(delta, Cat({{0xF0}, Vlq(static_cast<std::uint32_t>(data.size())), data}));
}

// Appends the event and no more: Chunk() does not add one by itself, and later calls still append
// after it.
Track& Track::EndOfTrack(std::uint32_t delta) {
    return Event(delta, {0xFF, 0x2F, 0x00});
}

Track& Track::Length(std::uint32_t length) {
    length_ = length;
    return *this;
}

// Without an override the length is taken from body_ at this moment; an override changes the field
// but not the bytes that follow.
Bytes Track::Chunk() const {
    return Cat(
        {Ascii("MTrk"), Be32(length_.value_or(static_cast<std::uint32_t>(body_.size()))), body_});
}

MidiFile& MidiFile::Format(std::uint16_t format) {
    format_ = format;
    return *this;
}
MidiFile& MidiFile::Division(std::uint16_t division) {
    division_ = division;
    return *this;
}
MidiFile& MidiFile::TrackCount(std::uint16_t count) {
    trackCount_ = count;
    return *this;
}
MidiFile& MidiFile::HeaderLength(std::uint32_t length) {
    headerLength_ = length;
    return *this;
}
MidiFile& MidiFile::ExtraHeader(const Bytes& bytes) {
    Append(extraHeader_, bytes);
    return *this;
}
// Copies the chunk as it is now, so later changes to track do not reach the file.
MidiFile& MidiFile::Add(const Track& track) {
    Append(body_, track.Chunk());
    ++tracksAdded_;
    return *this;
}
// Not counted as a track, even if the bytes hold a whole chunk; use TrackCount() to include it.
MidiFile& MidiFile::Raw(const Bytes& bytes) {
    Append(body_, bytes);
    return *this;
}

Bytes MidiFile::Header() const {
    // The 6 covers format, track count and division at two bytes each; two extra header bytes make
    // it 8.
    std::uint32_t length =
        headerLength_.value_or(6 + static_cast<std::uint32_t>(extraHeader_.size()));
    return Cat({Ascii("MThd"), Be32(length), Be16(format_),
                Be16(trackCount_.value_or(tracksAdded_)), Be16(division_), extraHeader_});
}

Bytes MidiFile::Build() const {
    return Cat({Header(), body_});
}

// Unlike Track::Sysex, this writes no length and adds the closing 0xF7 itself.
Bytes SysexMessage(const Bytes& payload) {
    return Cat({{0xF0}, payload, {0xF7}});
}

Bytes SongOfAtLeast(std::size_t size) {
    Track track;
    while (track.Body().size() + 30 < size) track.Note(0, 0x90, 60, 100).Running(24, 60, 0);
    track.EndOfTrack(0);
    return MidiFile().Format(0).Division(96).Add(track).Build();
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and its result
    // counts because buffered bytes may fail only then.
    return std::fclose(f) == 0 && ok;
}

// Read past the program's file layer, so that a failure a test makes there does not reach it.
std::optional<Bytes> ReadFileBytes(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::nullopt;
    Bytes out;
    unsigned char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

ScratchStream::ScratchStream(const Bytes& bytes) : file_(std::tmpfile()) {
    if (!file_)
        std::abort();
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file_);
    // Besides going to the start, this allows reading after the write, which C requires a
    // reposition or flush for.
    std::rewind(file_);
}

// Closing also deletes the file, so users of get() must not close it themselves.
ScratchStream::~ScratchStream() {
    std::fclose(file_);
}

// Flushes and rewinds before reading, so it may directly follow a write. The end-of-file mark is
// cleared and the old position restored afterwards.
Bytes ScratchStream::Contents() const {
    long pos = std::ftell(file_);
    std::fflush(file_);
    std::rewind(file_);
    Bytes out;
    int c;
    while ((c = std::fgetc(file_)) != EOF) out.push_back(static_cast<unsigned char>(c));
    std::clearerr(file_);
    std::fseek(file_, pos, SEEK_SET);
    return out;
}

// Reads on without a flush or seek, so the last operation on the stream must not have been a
// write.
Bytes ScratchStream::Rest() const {
    long pos = std::ftell(file_);
    Bytes out;
    int c;
    while ((c = std::fgetc(file_)) != EOF) out.push_back(static_cast<unsigned char>(c));
    std::clearerr(file_);
    std::fseek(file_, pos, SEEK_SET);
    return out;
}

}  // namespace midi_test
