#include "pdb/big.h"

#include <vector>

#include "midi/memory_stream.h"
#include "midi/stream.h"
#include "pdb/chunk_list_event.h"
#include "pdb/scoped_files.h"
#include "platform/error_text.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "ui/message_box.h"

namespace pdb {

namespace {

constexpr int kTrackLengthSize = 4;

void ReportCannotCreate(const std::string& path) {
    ui::MessageBoxWithDetail("Unable to open output file '" + path + "' in module 'big'",
                             platform::ErrorText(), "ERROR");
}

void ReportCannotWrite(const std::string& path) {
    ui::MessageBoxWithDetail("Unable to write output file '" + path + "' in module 'big'",
                             platform::ErrorText(), "ERROR");
}

// Copies the events of one chunk into `out`. `sourceDone` turns true once the track has ended
// (its End of Track copied) or the source has run out; a source ending inside an event leaves
// no part of that event in the chunk.
void CopyChunkEvents(midi::MemoryReader& in, midi::MemoryWriter& out, bool& sourceDone) {
    bool endWritten = false;
    long counted = 0;
    while (!sourceDone) {
        // Most events go over as they are, many at a time; the rest one by one below.
        counted += midi::CopyPlainEventRun(in, out, kChunkSize - counted);
        if (counted >= kChunkSize)
            break;
        const std::uint64_t eventStart = out.Position();
        std::uint32_t delta = midi::ReadVarLenFrom(in);
        if (in.AtEnd()) {
            // The source ran out where a delta time belongs: nothing of it was written.
            sourceDone = true;
            break;
        }
        int deltaBytes = midi::WriteVarLenTo(delta, out);
        int eventBytes = midi::CopyEvent(in, out);
        if (eventBytes == midi::kEndOfStream) {
            sourceDone = true;
            out.TakeBack(eventStart);
            break;
        }
        if (eventBytes == 0) {
            sourceDone = true;
            endWritten = true;
            break;
        }
        counted += deltaBytes + eventBytes;
        if (counted >= kChunkSize)
            break;
    }
    // Cut at the chunk size, or the track stopped without an End of Track of its own: the
    // chunk still ends with one.
    if (!endWritten)
        out.Write(kChunkEnd.data(), kChunkEnd.size());
}

// Copies the header and the track's "MTrk", replacing the track length by one that counts the
// chunk-list events of all chunks.
void CopyHeader(midi::MemoryReader& in, midi::MemoryWriter& out, long chunks) {
    in.CopyTo(4, out);
    std::uint32_t headerLength = midi::ReadBigEndianFrom(in, 4, &out);
    in.CopyTo(static_cast<long>(headerLength) + 4, out);
    std::uint32_t trackLength = midi::ReadBigEndianFrom(in, kTrackLengthSize);
    unsigned char length[kTrackLengthSize];
    PutBigEndian(trackLength + static_cast<std::uint32_t>(chunks * (3 * chunks + 7)), length,
                 kTrackLengthSize);
    out.Write(length, kTrackLengthSize);
}

// The whole source, to its end: also past `size`, should it have grown since it was measured,
// and short of it where a read stops early, which the copy then meets as the end of the song.
std::vector<unsigned char> ReadWhole(std::FILE* in, long size) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
    bytes.resize(got);
    if (got == bytes.size()) {
        unsigned char block[4096];
        while ((got = std::fread(block, 1, sizeof block, in)) > 0)
            bytes.insert(bytes.end(), block, block + got);
    }
    return bytes;
}

}  // namespace

long ChunkCount(std::uint64_t size) {
    return static_cast<long>((size + kChunkSize - 1) / kChunkSize);
}

int SplitBigChunks(const std::string& source, const std::string& firstChunkPath,
                   const std::string& chunkFolder, std::uint32_t songId,
                   std::uint32_t firstChunkId) {
    FilePtr in = OpenUnbuffered(source, "rb");
    if (!in)
        return kSplitNoSource;
    if (std::fseek(in.get(), 0, SEEK_END) != 0)
        return kSplitNoSource;
    long size = std::ftell(in.get());
    if (size < 0)
        return kSplitNoSource;
    if (size <= kChunkSize)
        return kSplitNotNeeded;
    std::rewind(in.get());

    // Declared before the streams so that files are closed before they are removed.
    RemoveUnlessKept written;
    FilePtr out = OpenUnbuffered(firstChunkPath, "wb");
    if (!out) {
        ReportCannotCreate(firstChunkPath);
        return kSplitReported;
    }
    written.Add(firstChunkPath);

    // Chunk files are opened by their path in the chunk folder; the working directory (the
    // folder the user browses, which may be gone) plays no part.
    if (!platform::CanEnterDir(chunkFolder)) {
        platform::MakeDirResult made = platform::MakeDir(chunkFolder);
        if (made == platform::MakeDirResult::Failed) {
            ui::MessageBox("Couldn't make Big Chunks directory in module BIG", "ERROR");
            return kSplitReported;
        }
        if (made == platform::MakeDirResult::AlreadyExists || !platform::CanEnterDir(chunkFolder)) {
            return kSplitNoChunkFolder;
        }
    }

    long chunks = ChunkCount(static_cast<std::uint64_t>(size));
    if (chunks > kMostChunks)
        return kSplitTooLarge;

    // The song is read whole and each chunk made in memory, then written in one go: its
    // bytes are copied an event at a time, not a byte at a time through a stream, and each
    // chunk file is written once.
    const std::vector<unsigned char> song = ReadWhole(in.get(), size);
    midi::MemoryReader from(midi::AsOctets(song.data()), midi::AsOctets(song.data() + song.size()));
    std::vector<unsigned char> event =
        BuildChunkListEvent(static_cast<int>(chunks), songId, firstChunkId);
    std::vector<unsigned char> chunk;
    midi::MemoryWriter to(chunk, 2 * kChunkSize);
    std::string outPath = firstChunkPath;
    bool sourceDone = false;
    for (long k = 0; k < chunks; ++k) {
        to.TakeBack(0);
        if (k == 0)
            CopyHeader(from, to, chunks);
        to.Put(0x00);
        to.Write(event.data(), event.size());
        CopyChunkEvents(from, to, sourceDone);
        midi::WriteBuffer(chunk.data(), static_cast<int>(to.Position()), out.get());
        if (!CloseChecked(out)) {
            ReportCannotWrite(outPath);
            return kSplitReported;
        }
        if (k + 1 < chunks) {
            std::string name = std::to_string(firstChunkId + static_cast<std::uint32_t>(k));
            outPath = platform::JoinPath(chunkFolder, name + ".mid");
            out = OpenUnbuffered(outPath, "wb");
            if (!out) {
                ReportCannotCreate(outPath);
                return kSplitReported;
            }
            written.Add(outPath);
        }
    }
    written.Keep();
    return static_cast<int>(chunks);
}

}  // namespace pdb
