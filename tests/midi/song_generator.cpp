/*
 * Builds songs from a seed and turns song files into lists of text that can be compared. The
 * generator takes every choice from one random sequence, so a draw added or removed shifts all
 * later choices for the same seed. It fills one track after another and notes the running status
 * beside the events it adds. The list goes the other way: it parses the bytes, flattens the tracks
 * and sorts by time.
 */
#include "song_generator.h"

#include <algorithm>
#include <random>

#include "midi/smf_reader.h"

namespace midi_test {

Bytes GenerateSong(const SongShape& shape) {
    std::mt19937 rng(shape.seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    MidiFile file;
    file.Format(1).Division(480);
    for (int t = 0; t < shape.tracks; ++t) {
        Track track;
        if (pick(2))
            track.Meta(0, 0x03, "Track " + std::to_string(t + 1));
        // With everyKind all tracks draw from channels 0 to 2 and so may share one; otherwise the
        // first 16 tracks each have their own.
        int channel = shape.everyKind ? pick(3) : t % 16;
        // The status a following event may leave out; -1 equals no real status, so the next note
        // or controller writes its own.
        int status = -1;
        int events = shape.eventsPerTrack;
        if (shape.everyKind)
            events = pick(5) == 0 ? 0 : pick(2 * shape.eventsPerTrack + 1);
        for (int e = 0; e < events; ++e) {
            // Small deltas mostly (ties between tracks), now and then a long one.
            std::uint32_t delta = pick(4) == 0 ? 0 : static_cast<std::uint32_t>(pick(8) * 60);
            if (pick(40) == 0)
                delta = static_cast<std::uint32_t>(pick(20000));
            if (shape.everyKind && pick(3) == 0)
                delta = 0;
            int kind = pick(20);
            // The flag is tested before the draw, so plain songs use up no random number here.
            if (shape.everyKind && pick(8) == 0) {
                switch (pick(4)) {
                    case 0:
                        track.Event(delta, Bytes{0xF2, static_cast<unsigned char>(pick(128)),
                                                 static_cast<unsigned char>(pick(128))});
                        break;
                    case 1:
                        track.Event(delta, Bytes{0xF3, static_cast<unsigned char>(pick(128))});
                        break;
                    case 2:
                        track.Event(delta, Bytes{0xF7, 0x02, 0x11, 0xF7});
                        break;
                    default:
                        // A system byte the merge copies like a channel event.
                        track.Event(delta, Bytes{0xF8, 0x01, 0x02});
                        status = 0xF8;
                        break;
                }
                // Both values have the same effect below: a note or controller status lies between
                // 0x80 and 0xBF, so neither matches and the status byte is written.
                if (status != 0xF8)
                    status = -1;
                continue;
            }
            if (kind < 12) {
                int s = (pick(3) ? 0x90 : 0x80) | channel;
                // Even under a matching status, about one note in three still writes it, so both
                // forms occur.
                if (s == status && pick(3)) {
                    track.Running(delta, 36 + pick(48), pick(128));
                } else {
                    track.Note(delta, s, 36 + pick(48), pick(128));
                    status = s;
                }
            } else if (kind < 14) {
                int s = 0xB0 | channel;
                if (s == status) {
                    track.Running(delta, pick(120), pick(128));
                } else {
                    track.Note(delta, s, pick(120), pick(128));
                    status = s;
                }
            } else if (kind == 14) {
                track.Program(delta, 0xC0 | channel, pick(128));
                status = 0xC0 | channel;
            } else if (kind == 15) {
                track.Note(delta, 0xE0 | channel, pick(128), pick(128));
                status = 0xE0 | channel;
            } else if (kind == 16) {
                track.Meta(delta, 0x01 + pick(7), "words " + std::to_string(e));
            } else if (kind == 17) {
                track.Tempo(delta, 400000 + static_cast<std::uint32_t>(pick(200000)));
            } else if (kind == 18) {
                // With its closing 0xF7 the body has 1 to 150 bytes, so its length quantity takes
                // one byte up to 127 and two from 128.
                Bytes body(static_cast<std::size_t>(pick(150)), 0x22);
                body.push_back(0xF7);
                track.Sysex(delta, body);
                // Running status does not carry across a SysEx event in a good file.
                status = -1;
            } else {
                track.Meta(delta, 0x20, Bytes{static_cast<unsigned char>(channel)});
            }
        }
        track.EndOfTrack(static_cast<std::uint32_t>(pick(3000)));
        file.Add(track);
    }
    return file.Build();
}

std::vector<std::string> MergedEventList(const Bytes& file) {
    midi::SmfFile smf = midi::ReadSmf(file);
    struct Timed {
        std::uint64_t time;
        std::string text;
    };
    std::vector<Timed> all;
    for (const midi::SmfTrack& track : smf.tracks) {
        for (const midi::SmfEvent& e : track.events) {
            // The type is the second byte of the data, hence the size check. Tempo, 0x51, passes
            // the filter below and stays in the list.
            if (e.status == 0xFF && e.data.size() > 1) {
                int type = e.data[1];
                if ((type >= 0x01 && type <= 0x07) || type == 0x20 || type == 0x2F)
                    continue;
            }
            all.push_back({e.time, std::to_string(e.time) + ": " + ToHex(e.Message())});
        }
    }
    // The events were gathered track by track, so at equal times a lower track comes first, and
    // each track keeps its own order.
    std::stable_sort(all.begin(), all.end(),
                     [](const Timed& a, const Timed& b) { return a.time < b.time; });
    std::vector<std::string> list;
    for (Timed& t : all) list.push_back(std::move(t.text));
    return list;
}

}  // namespace midi_test
