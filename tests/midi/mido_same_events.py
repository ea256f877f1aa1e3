"""Reads a format 1 source and its converted format 0 file with mido, and checks that the
converted file holds the same events at the same absolute times, in merge order (ties: earlier
track first), minus the meta events the conversion drops. Exit status 0 when they agree."""
import sys

import mido

DROPPED = {"text", "copyright", "track_name", "instrument_name", "lyrics", "marker",
           "cue_marker", "channel_prefix", "end_of_track"}


def events(path):
    mid = mido.MidiFile(path)
    timed = []
    for track in mid.tracks:
        now = 0
        for msg in track:
            now += msg.time
            if msg.is_meta and msg.type in DROPPED:
                continue
            timed.append((now, str(msg.copy(time=0))))
    timed.sort(key=lambda item: item[0])  # stable: track order kept among equal times
    return mid, timed


def main():
    source, source_events = events(sys.argv[1])
    converted, converted_events = events(sys.argv[2])
    problems = []
    if converted.type != 0 or len(converted.tracks) != 1:
        problems.append("converted file: type %d with %d tracks" %
                        (converted.type, len(converted.tracks)))
    if source.ticks_per_beat != converted.ticks_per_beat:
        problems.append("division %d became %d" %
                        (source.ticks_per_beat, converted.ticks_per_beat))
    if source_events != converted_events:
        for i, (a, b) in enumerate(zip(source_events, converted_events)):
            if a != b:
                problems.append("event %d: %r became %r" % (i, a, b))
                break
        problems.append("%d events became %d" % (len(source_events), len(converted_events)))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
