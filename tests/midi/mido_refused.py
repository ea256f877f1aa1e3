"""Reads every file named on the command line with mido and prints one line for each that it
refuses: "refused NAME", or "escape NAME" where all it refuses is an escape (an 0xF7 event,
not a continued message) carrying bytes of 0x80 or more, which mido takes for a SysEx message
and the file standard allows."""
import sys
import traceback

import mido


def refuses_escape(error):
    frames = [frame for frame, _ in traceback.walk_tb(error.__traceback__)]
    names = [frame.f_code.co_name for frame in frames]
    for frame in frames:
        if frame.f_code.co_name == "read_track":
            status = frame.f_locals.get("status_byte")
            peeked = frame.f_locals.get("peek_data")
            return "read_sysex" in names and status == 0xF7 and not peeked
    return False


def main():
    for path in sys.argv[1:]:
        try:
            mido.MidiFile(path)
        except Exception as error:  # every way mido refuses a file
            print("%s %s" % ("escape" if refuses_escape(error) else "refused", path))
    return 0


if __name__ == "__main__":
    sys.exit(main())
