/*
 * Makes format 0 MIDI files in memory and reads a track's bytes back into events. SongOfSize and
 * VariedSong build only the events, closing with End of Track, and hand them to Song, which puts
 * the headers and the track length in front. ReadEvents goes the other way: it decodes deltas and
 * running status from a byte range and reports how far it got. AfterTrackHeader gives the range it
 * can start on.
 */
#include "pdb/song_builder.h"

#include <cstdlib>
#include <random>

namespace pdb_test {

using midi_test::Append;
using midi_test::Ascii;
using midi_test::Be16;
using midi_test::Be32;
using midi_test::Cat;
using midi_test::Vlq;

namespace {

Bytes Song(const Bytes& body) {
    return Cat({Ascii("MThd"), Be32(6), Be16(0), Be16(1), Be16(96), Ascii("MTrk"),
                Be32(static_cast<std::uint32_t>(body.size())), body});
}

// Takes seven bits a byte, highest first, until a byte below 0x80: 81 00 gives (1 << 7) | 0 = 128.
// Padding such as 80 80 05 still gives 5. False means the range ended first, with at moved to its
// end.
bool ReadVlq(const Bytes& d, std::size_t& at, std::size_t to, std::uint32_t& value) {
    value = 0;
    while (at < to) {
        unsigned char b = d[at++];
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

}  // namespace

Bytes SongOfSize(std::size_t size) {
    // The sizes below are unsigned: too small a song would make the note count wrap round to a
    // huge number.
    if (size < 40)
        std::abort();
    const Bytes note = {0x00, 0x90, 0x3C, 0x64};
    const Bytes end = {0x00, 0xFF, 0x2F, 0x00};
    std::size_t events = size - kSongHeaderBytes - end.size();
    // A text event of 4 + n bytes (n from 4 to 7) takes the remainder the notes leave.
    std::size_t textLength = 4 + (events % 4);
    // For 500 bytes: 474 for events, a text of 4 + 2 = 6, so (474 - 4 - 6) / 4 = 116 notes, and 22
    // + 10 + 464 + 4 = 500.
    std::size_t notes = (events - 4 - textLength) / 4;
    Bytes body =
        Cat({{0x00, 0xFF, 0x01, static_cast<unsigned char>(textLength)}, Bytes(textLength, 'x')});
    body.reserve(events + end.size());
    for (std::size_t i = 0; i < notes; ++i) Append(body, note);
    Append(body, end);
    return Song(body);
}

Bytes VariedSong(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    Bytes body;
    // True while the last event was a note, which lets the next note leave out its status byte.
    bool underNoteStatus = false;
    // Room is kept for the headers and End of Track, but the last event may run over, so the song
    // is never shorter than size and can be longer.
    while (body.size() + kSongHeaderBytes + 4 < size) {
        std::uint32_t delta = pick(4) == 0 ? pick(1u << (7 * (1 + pick(3)))) : pick(100);
        if (pick(20) == 0) {
            Append(body, {0x80, 0x80, static_cast<unsigned char>(delta & 0x7F)});  // too long
        } else {
            Append(body, Vlq(delta));
        }
        switch (pick(12)) {
            case 0:
                Append(body, {0xC0, static_cast<unsigned char>(pick(128))});
                underNoteStatus = false;
                break;
            case 1:
                Append(body, {0xFF, 0x51, 0x03, 0x07, 0xA1, static_cast<unsigned char>(pick(256))});
                underNoteStatus = false;
                break;
            case 2: {
                Bytes text(pick(200), static_cast<unsigned char>('a' + pick(26)));
                Append(body,
                       Cat({{0xFF, 0x01}, Vlq(static_cast<std::uint32_t>(text.size())), text}));
                underNoteStatus = false;
                break;
            }
            case 3: {
                // The length counts the closing F7, so the + 1 gives it a place even when pick
                // returns 0.
                Bytes data(pick(300) + 1, 0x11);
                data.back() = 0xF7;
                Append(body, Cat({{0xF0}, Vlq(static_cast<std::uint32_t>(data.size())), data}));
                underNoteStatus = false;
                break;
            }
            default:
                if (underNoteStatus && pick(2) == 0) {
                    Append(body, {static_cast<unsigned char>(pick(128)),
                                  static_cast<unsigned char>(pick(128))});
                } else {
                    Append(body, {static_cast<unsigned char>(0x90 | pick(16)),
                                  static_cast<unsigned char>(pick(128)),
                                  static_cast<unsigned char>(pick(128))});
                    underNoteStatus = true;
                }
                break;
        }
    }
    Append(body, {0x00, 0xFF, 0x2F, 0x00});
    return Song(body);
}

ParsedTrack ReadEvents(const Bytes& d, std::size_t from, std::size_t to) {
    if (to > d.size())
        to = d.size();
    ParsedTrack track;
    std::size_t at = from;
    int running = 0;
    while (at < to) {
        std::size_t start = at;
        TrackEvent event;
        if (!ReadVlq(d, at, to, event.delta) || at >= to) {
            track.complete = false;
            break;
        }
        std::size_t eventStart = at;
        unsigned char b = d[at++];
        std::size_t need = 0;
        bool end = false;
        if (b == 0xFF || b == 0xF0 || b == 0xF7) {
            if (b == 0xFF) {
                if (at >= to) {
                    track.complete = false;
                    break;
                }
                end = d[at] == 0x2F;
                ++at;
            }
            std::uint32_t length;
            if (!ReadVlq(d, at, to, length)) {
                track.complete = false;
                break;
            }
            need = length;
        } else {
            if (b & 0x80)
                running = b;
            int high = running & 0xF0;
            need = (high == 0xC0 || high == 0xD0) ? 1 : 2;
            // Under running status b is already the first data byte: for 3C 64 after a 90, one
            // byte is left to take.
            if (!(b & 0x80))
                --need;
        }
        if (at + need > to) {
            track.complete = false;
            at = start;
            break;
        }
        at += need;
        // The delta's own bytes are left out, so songs that write one delta in different lengths
        // still compare equal.
        event.bytes.assign(d.begin() + static_cast<long>(eventStart),
                           d.begin() + static_cast<long>(at));
        track.events.push_back(std::move(event));
        if (end) {
            track.endOfTrack = true;
            break;
        }
    }
    track.used = at - from;
    return track;
}

std::size_t AfterTrackHeaderOffset(const Bytes& file) {
    return 8 + Be32At(file, 4) + 8;
}

Bytes AfterTrackHeader(const Bytes& file) {
    std::size_t at = AfterTrackHeaderOffset(file);
    return Bytes(file.begin() + static_cast<long>(at), file.end());
}

// at + 3 must lie inside d. Each byte is widened first, as 0x80 or more shifted by 24 would
// overflow an int.
std::uint32_t Be32At(const Bytes& d, std::size_t at) {
    return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) |
           (std::uint32_t{d[at + 2]} << 8) | d[at + 3];
}

}  // namespace pdb_test
