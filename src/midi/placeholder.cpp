// replaced by the MIDI sources
