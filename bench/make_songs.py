#!/usr/bin/python3
"""Songs for whole-process timing of `sorvane-tool convert` against `cp` (with hyperfine).

Writes into OUTDIR five format 1 songs shaped like sequencer output, of 40 to 53 KB with 6 to
14 tracks (a conductor track of tempo, time signature and a name, then per track a name, a
program, controllers and notes on and off under running status, chords included), and a
16-track song of about 1 MiB:

    /usr/bin/python3 bench/make_songs.py OUTDIR
    hyperfine -N -w 20 -r 300 'cp OUTDIR/real-1.mid /tmp/x.mid' \\
        'sorvane-tool convert OUTDIR/real-1.mid /tmp/y.mid' \\
        --prepare 'rm -f /tmp/x.mid /tmp/y.mid'
"""
import random
import sys
from pathlib import Path

import mido


def song(tracks, target_bytes, seed):
    rng = random.Random(seed)
    mid = mido.MidiFile(type=1, ticks_per_beat=480)
    conductor = mido.MidiTrack()
    conductor.append(mido.MetaMessage("track_name", name="Conductor", time=0))
    conductor.append(mido.MetaMessage("set_tempo", tempo=500000, time=0))
    conductor.append(mido.MetaMessage("time_signature", numerator=4, denominator=4, time=0))
    mid.tracks.append(conductor)
    per_track = target_bytes // (tracks - 1)
    for t in range(1, tracks):
        ch = (t - 1) % 16
        track = mido.MidiTrack()
        track.append(mido.MetaMessage("track_name", name=f"Part {t}", time=0))
        track.append(mido.Message("program_change", channel=ch, program=rng.randrange(128)))
        track.append(mido.Message("control_change", channel=ch, control=7, value=100))
        size = 0
        while size < per_track:
            chord = [rng.randrange(36, 84) for _ in range(rng.choice((1, 1, 1, 3)))]
            for i, key in enumerate(chord):
                track.append(mido.Message("note_on", channel=ch, note=key, velocity=90,
                                          time=rng.choice((0, 120, 240, 480)) if i == 0 else 0))
            for i, key in enumerate(chord):
                track.append(mido.Message("note_on", channel=ch, note=key, velocity=0,
                                          time=rng.choice((60, 120, 240)) if i == 0 else 0))
            if rng.randrange(12) == 0:
                track.append(mido.Message("control_change", channel=ch, control=1,
                                          value=rng.randrange(128)))
            size += 3 * 2 * len(chord) + 2
        mid.tracks.append(track)
    return mid


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for i, (tracks, size) in enumerate([(6, 40000), (8, 44000), (10, 47000), (12, 50000),
                                        (14, 53000)], start=1):
        song(tracks, int(size * 1.06), i).save(out / f"real-{i}.mid")
    song(17, int(1 << 20) * 107 // 100, 99).save(out / "big-16.mid")
    for p in sorted(out.glob("*.mid")):
        print(p.name, p.stat().st_size, "bytes", len(mido.MidiFile(p).tracks), "tracks")


if __name__ == "__main__":
    main()
