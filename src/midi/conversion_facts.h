// What a conversion in memory learnt of its source while converting it, handed out so that the
// source need not be read again to learn it.
#pragma once

namespace midi {

struct ConversionFacts {
    // The conversion read every byte it reads by the rules of a whole file and lost nothing: a
    // format 1 file merged in one pass with every track its header declares found (each ending
    // with its End of Track), a single track that ends its chunk with its End of Track, or a
    // SysEx dump of complete messages alone, at least one; no event of it has a flaw
    // (event_flaws.h). Adding such a file damages nothing. False says nothing either way.
    bool whole = false;
};

}  // namespace midi
