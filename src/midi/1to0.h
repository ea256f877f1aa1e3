// Type 1 to type 0 conversion: merges the parallel tracks of a format 1 file into the single
// track of a format 0 file, in memory.
// Text-like meta events (0x01..0x07) and the MIDI channel prefix are dropped, their delta
// times carried to the next event of their track; a status byte is inserted only where the
// merged output can no longer rely on the running status the source relied on.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "midi/conversion_facts.h"

namespace ui {
class Dialog;
}

namespace midi {

// Results of ConvertType1ToType0.
enum : int { kConvertFailed = 0, kConverted = 1, kNotType1 = 2, kConvertCancelled = 3 };

// Asked now and then while a long conversion runs; true stops it.
using CancelCheck = std::function<bool()>;

// How the tracks after the first are merged: in one pass over all of them (the usual way, for
// damaged files too), or pairwise, one track after another, as the format describes the
// merge; both give the same bytes.
enum class MergeMethod { OnePass, Pairwise };

// The conversion of a source's bytes in memory; `out` receives the converted file on 1 and is
// empty otherwise. Results as below (the line for a file that is not format 1 goes to
// standard output here too). `facts`, when given, receives what the conversion learnt of the
// source (whole only on 1).
int ConvertType1ToType0(std::span<const unsigned char> source, std::vector<unsigned char>& out,
                        const CancelCheck& cancelled = {},
                        MergeMethod method = MergeMethod::OnePass,
                        ConversionFacts* facts = nullptr);

// The same by the one-pass merge, except that a single track, which the conversion copies as it
// is, is left where it is: `head` then receives the converted file up to that track's body and
// `keptTrack` the body, a part of `source`, which follows `head` in the converted file; so a
// song of one track is written from its source's bytes without a copy of them. `keptTrack` is
// empty when `head` holds the whole converted file (and on any result but 1).
int ConvertType1ToType0Parts(std::span<const unsigned char> source,
                             std::vector<unsigned char>& head,
                             std::span<const unsigned char>* keptTrack,
                             const CancelCheck& cancelled = {}, ConversionFacts* facts = nullptr);

// The conversion of a file: the source is read whole into memory (see ReadConversionSource),
// and the destination written once, complete, in place of whatever had its name.
// 1: the destination holds the format 0 file. 2: the source is not format 1 (its tenth byte is
// not 1); the line "File is not type 1. Type: N" went to standard output and nothing was made.
// 0: failed (the source could not be read, or is damaged: it ends inside its header or its
// first track, declares no track, or has a header too short to hold the division; or the
// destination could not be made, which has been reported); nothing was made.
//
// A later track that ends early (or that holds a data byte with no status in force) keeps the
// events that were whole; the merged track still ends with its own End of Track. Merging stops
// when the source is exhausted, whatever track count the header declares.
//
// 3: `cancelled` said so; nothing was made.
int ConvertType1ToType0(const std::string& sourcePath, const std::string& destinationPath,
                        const ui::Dialog* owner = nullptr, const CancelCheck& cancelled = {});

}  // namespace midi
