#include "pdb/big.h"

#include <unistd.h>

#include <vector>

#include "midi/stream.h"
#include "pdb/chunk_list_event.h"
#include "pdb/scoped_files.h"
#include "platform/error_text.h"
#include "platform/fs.h"
#include "ui/message_box.h"

namespace {

constexpr int kTrackLengthSize = 4;
constexpr std::size_t kStreamBufferSize = 65536;

void ReportCannotCreate(const std::string& path) {
    ui::MessageBoxWithDetail("Unable to open output file '" + path + "' in module 'big'",
                             platform::ErrorText(), "ERROR");
}

void ReportCannotWrite(const std::string& path) {
    ui::MessageBoxWithDetail("Unable to write output file '" + path + "' in module 'big'",
                             platform::ErrorText(), "ERROR");
}

// Takes back what the last, unfinished event wrote, so that a source ending inside an event
// leaves no part of it in the chunk.
bool CutBack(std::FILE* out, long position) {
    if (std::fflush(out) != 0)
        return false;
    if (::ftruncate(::fileno(out), position) != 0)
        return false;
    return std::fseek(out, position, SEEK_SET) == 0;
}

// Copies the events of one chunk. Returns false only when the chunk file could not be put
// right after an unfinished event; `sourceDone` turns true once the track has ended (its End
// of Track copied) or the source has run out.
bool CopyChunkEvents(std::FILE* in, std::FILE* out, bool& sourceDone) {
    bool endWritten = false;
    long position = std::ftell(out);
    long counted = 0;
    while (!sourceDone) {
        std::uint32_t delta = ReadVarLen(in);
        if (std::feof(in)) {
            // The source ran out where a delta time belongs: nothing of it was written.
            sourceDone = true;
            break;
        }
        int deltaBytes = WriteVarLen(delta, out);
        int eventBytes = CopyEvent(in, out);
        if (eventBytes == kEndOfStream) {
            sourceDone = true;
            if (!CutBack(out, position))
                return false;
            break;
        }
        if (eventBytes == 0) {
            sourceDone = true;
            endWritten = true;
            break;
        }
        position += deltaBytes + eventBytes;
        counted += deltaBytes + eventBytes;
        if (counted >= kChunkSize)
            break;
    }
    // Cut at the chunk size, or the track stopped without an End of Track of its own: the
    // chunk still ends with one.
    if (!endWritten)
        WriteBuffer(kChunkEnd.data(), static_cast<int>(kChunkEnd.size()), out);
    return true;
}

// Copies the header and the track's "MTrk", replacing the track length by one that counts the
// chunk-list events of all chunks.
void CopyHeader(std::FILE* in, std::FILE* out, long chunks) {
    CopyBytes(4, in, out);
    std::uint32_t headerLength = ReadBigEndian(in, 4, out);
    CopyBytes(static_cast<long>(headerLength) + 4, in, out);
    std::uint32_t trackLength = ReadBigEndian(in, kTrackLengthSize);
    unsigned char length[kTrackLengthSize];
    PutBigEndian(trackLength + static_cast<std::uint32_t>(chunks * (3 * chunks + 7)), length,
                 kTrackLengthSize);
    WriteBuffer(length, kTrackLengthSize, out);
}

}  // namespace

long ChunkCount(std::uint64_t size) {
    return static_cast<long>((size + kChunkSize - 1) / kChunkSize);
}

int SplitBigChunks(const std::string& source, const std::string& firstChunkPath,
                   const std::string& chunkFolder, std::uint32_t songId,
                   std::uint32_t firstChunkId) {
    // Declared before the streams, which read and write through them until they are closed:
    // a large song goes through in blocks of 64 KiB rather than the stream's default 4 KiB.
    std::vector<char> inBuffer(kStreamBufferSize);
    std::vector<char> outBuffer(kStreamBufferSize);
    FilePtr in(platform::OpenFile(source, "rb"));
    if (!in)
        return kSplitNoSource;
    std::setvbuf(in.get(), inBuffer.data(), _IOFBF, inBuffer.size());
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
    FilePtr out(platform::OpenFile(firstChunkPath, "wb"));
    if (!out) {
        ReportCannotCreate(firstChunkPath);
        return kSplitReported;
    }
    written.Add(firstChunkPath);
    std::setvbuf(out.get(), outBuffer.data(), _IOFBF, outBuffer.size());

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

    CopyHeader(in.get(), out.get(), chunks);
    std::vector<unsigned char> event =
        BuildChunkListEvent(static_cast<int>(chunks), songId, firstChunkId);
    std::string outPath = firstChunkPath;
    bool sourceDone = false;
    for (long k = 0; k < chunks; ++k) {
        WriteByte(0x00, out.get());
        WriteBuffer(event.data(), static_cast<int>(event.size()), out.get());
        if (!CopyChunkEvents(in.get(), out.get(), sourceDone) || !CloseChecked(out)) {
            ReportCannotWrite(outPath);
            return kSplitReported;
        }
        if (k + 1 < chunks) {
            std::string name = std::to_string(firstChunkId + static_cast<std::uint32_t>(k));
            outPath = platform::JoinPath(chunkFolder, name + ".mid");
            out.reset(platform::OpenFile(outPath, "wb"));
            if (!out) {
                ReportCannotCreate(outPath);
                return kSplitReported;
            }
            written.Add(outPath);
            std::setvbuf(out.get(), outBuffer.data(), _IOFBF, outBuffer.size());
        }
    }
    written.Keep();
    return static_cast<int>(chunks);
}
