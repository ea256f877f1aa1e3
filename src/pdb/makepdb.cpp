#include "pdb/makepdb.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <optional>

#include "pdb/big.h"
#include "pdb/pdb_format.h"
#include "pdb/pdb_names.h"
#include "pdb/scoped_files.h"
#include "pdb/song_order.h"
#include "platform/error_text.h"
#include "platform/folder_listing.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/temp_name.h"
#include "ui/message_box.h"
#include "ui/progress.h"

namespace pdb {

namespace {

// Songs are read, and the database written, in blocks of this size: a whole song of one
// record goes in one read, and the database out in a few large writes.
constexpr std::size_t kCopyBlockSize = 65536;
// The unique id of the one record of an empty Big Chunks database ("QR" and a zero byte).
constexpr std::uint32_t kEmptyBigChunksRecordId = 0x515200;
// After its record list: the two bytes a reader may take for the list's padding.
constexpr unsigned char kRecordListPadding[2] = {0, 0};

void Error(const std::string& text) {
    ui::MessageBox(text, "ERROR");
}

// An error of a file operation, with the system's reason as the box's detail.
void FileError(const std::string& text) {
    ui::MessageBoxWithDetail(text, platform::ErrorText(), "ERROR");
}

bool WriteAll(std::FILE* out, const void* data, std::size_t size) {
    return std::fwrite(data, 1, size, out) == size;
}

// Writes the record header and copies `in` after it; adds what it wrote to `offset`.
bool CopyRecord(std::FILE* in, std::FILE* db, const std::string& recordName,
                std::uint32_t& offset) {
    unsigned char head[kMidiRecordFixedSize] = {
        static_cast<unsigned char>(kMidiRecordSignature[0]),
        static_cast<unsigned char>(kMidiRecordSignature[1]),
        static_cast<unsigned char>(kMidiRecordSignature[2]),
        static_cast<unsigned char>(kMidiRecordSignature[3]),
        static_cast<unsigned char>(recordName.size() + 1 + kMidiRecordFixedSize),
        0};
    if (!WriteAll(db, head, sizeof head) ||
        !WriteAll(db, recordName.c_str(), recordName.size() + 1)) {
        return false;
    }
    offset += static_cast<std::uint32_t>(sizeof head + recordName.size() + 1);
    unsigned char block[kCopyBlockSize];
    for (;;) {
        std::size_t n = std::fread(block, 1, sizeof block, in);
        if (n > 0 && !WriteAll(db, block, n))
            return false;
        offset += static_cast<std::uint32_t>(n);
        if (n < sizeof block)
            break;
    }
    return std::ferror(in) == 0;
}

// Opens what a song's record holds: the song itself when it fits one record, else the first
// chunk of it, split off into a file of its own in `workFolder` (or, when empty, a temporary
// file; its further chunks go to `chunkFolder`). No stream means the build stops (the message is
// shown).
FilePtr OpenSongRecordSource(const std::string& songFolder, const std::string& chunkFolder,
                             const std::string& workFolder, const std::string& fileName,
                             std::uint32_t songId, std::uint32_t& chunkId,
                             RemoveUnlessKept& tempFile) {
    std::string source = platform::JoinPath(songFolder, fileName);
    FilePtr song = OpenUnbuffered(source, "rb");
    if (!song) {
        FileError("Unable to open file '" + fileName + "' in module 'makepdb'");
        return nullptr;
    }
    // Most songs fit one record: they are copied as they are, with no temporary file.
    struct stat st;
    if (::fstat(::fileno(song.get()), &st) == 0 && st.st_size <= kChunkSize)
        return song;
    song.reset();

    std::optional<std::string> temp =
        workFolder.empty()
            ? platform::MakeTempName()
            : platform::JoinPath(workFolder, ".first-chunk-" + std::to_string(songId));
    if (!temp) {
        Error("Failed to create temp files in module 'makepdb'");
        return nullptr;
    }
    tempFile.Add(*temp);
    int chunks = SplitBigChunks(source, *temp, chunkFolder, songId, chunkId);
    if (chunks >= 2) {
        chunkId += static_cast<std::uint32_t>(chunks - 1);
        FilePtr in = OpenUnbuffered(*temp, "rb");
        if (!in)
            FileError("Unable to open temp file '" + *temp + "' in module 'makepdb'");
        return in;
    }
    switch (chunks) {
        case kSplitNotNeeded: {
            // It shrank since it was opened above.
            FilePtr in = OpenUnbuffered(source, "rb");
            if (!in)
                FileError("Unable to open file '" + fileName + "' in module 'makepdb'");
            return in;
        }
        case kSplitNoSource:
            Error("Input file to module 'BIG' does not exist");
            break;
        case kSplitNoChunkFolder:
            Error("Output directory to module 'BIG' doesn't exist");
            break;
        case kSplitTooLarge:
            ui::MessageBox(
                "MIDI file '" + fileName +
                "' \n is over the size limit (2.4 MB).\n\n Please delete it from the Book.");
            break;
        default:  // the splitter has said what went wrong
            break;
    }
    return nullptr;
}

// The files that become the database's records, in their order: the songs of a song database
// in the order of the song list, the chunk files of a Big Chunks database by their ids.
std::vector<std::string> RecordFiles(int pdbType, const std::vector<platform::DirEntry>& files,
                                     const std::vector<std::string>& songListOrder) {
    std::vector<std::string> slots =
        pdbType == kSongDatabase ? OrderSongFiles(files, songListOrder) : OrderChunkFiles(files);
    if (slots.size() > kMaxDatabaseRecords)
        slots.resize(kMaxDatabaseRecords);
    return slots;
}

}  // namespace

PdbPlaces BookPdbPlaces(int pdbType, const workspace::BookPlaces& book) {
    PdbPlaces places;
    places.songFolder = book.folder;
    places.chunkFolder = book.chunkFolder;
    places.databasePath =
        pdbType == kBigChunksDatabase ? book.bigChunksDatabasePath : book.songDatabasePath;
    return places;
}

int MakePdb(int pdbType, const workspace::BookPlaces& book,
            const std::vector<std::string>& songListOrder) {
    return MakePdbAt(pdbType, book, songListOrder, BookPdbPlaces(pdbType, book));
}

int MakePdbAt(int pdbType, const workspace::BookPlaces& book,
              const std::vector<std::string>& songListOrder, const PdbPlaces& places) {
    std::string folder;
    std::string dbName;
    std::string dbFile;
    if (pdbType == kSongDatabase) {
        folder = places.songFolder;
        dbName = book.songDatabaseName;
        dbFile = book.songDatabaseFile;
    } else if (pdbType == kBigChunksDatabase) {
        folder = places.chunkFolder;
        dbName = book.bigChunksDatabaseName;
        dbFile = book.bigChunksDatabaseFile;
    } else {
        Error("Invalid pdb_type in module 'makepdb'");
        return -1;
    }
    std::optional<std::string> nameBytes = DatabaseNameBytes(dbName);
    if (!nameBytes) {
        Error(DatabaseNameTooLongText(dbName));
        return -1;
    }

    std::vector<platform::DirEntry> files;
    if (platform::CanEnterDir(folder))
        files = ListMidFiles(folder);
    if (files.empty()) {
        ui::MessageBox("No *.mid files found", "Error");
        return -1;
    }

    const std::string& dbPath = places.databasePath;
    // Declared before the stream, which writes through it until it is closed.
    std::vector<char> dbBuffer(kCopyBlockSize);
    RemoveUnlessKept dbOnFailure;
    FilePtr db(platform::OpenFile(dbPath, "wb"));
    if (!db) {
        FileError("Unable to open output file '" + dbFile + "' in module 'makepdb'");
        return -1;
    }
    dbOnFailure.Add(dbPath);
    std::setvbuf(db.get(), dbBuffer.data(), _IOFBF, dbBuffer.size());
    auto writeFailed = [&] {
        FileError("Unable to write output file '" + dbFile + "' in module 'makepdb'");
        return -1;
    };

    const std::vector<std::string> slots = RecordFiles(pdbType, files, songListOrder);
    const auto count = static_cast<std::uint16_t>(slots.size());

    PdbHeaderBytes header = EncodePdbHeader(MakeSongPdbHeader(*nameBytes, PalmTimeNow(), count));
    // The record list is written twice: zeros now, the real offsets once the records' sizes
    // are known, so the records can be streamed.
    std::vector<PdbRecordEntry> entries(count);
    std::vector<unsigned char> placeholder(std::size_t{count} * kPdbRecordEntrySize, 0);
    if (!WriteAll(db.get(), header.data(), header.size()) ||
        !WriteAll(db.get(), placeholder.data(), placeholder.size())) {
        return writeFailed();
    }
    std::uint32_t offset = kPdbRecordListOffset + kPdbRecordEntrySize * std::uint32_t{count};

    std::uint32_t songId = kFirstSongIdBase;
    std::uint32_t chunkId = kFirstChunkId;
    // Building a large Book's song database shows its progress; Cancel stops between songs and
    // the unfinished database is removed like any failed one.
    ui::Progress progress("Installing " + book.name, pdbType == kSongDatabase ? count : 0);
    for (std::size_t j = 0; j < slots.size(); ++j) {
        if (!progress.Begin(static_cast<int>(j), slots[j]))
            return -1;
        entries[j].offset = offset;
        entries[j].attributes = kRecordAttrDirty;
        entries[j].uniqueId = static_cast<std::uint32_t>(j);
        RemoveUnlessKept tempFile;
        FilePtr in;
        if (pdbType == kSongDatabase) {
            ++songId;
            in = OpenSongRecordSource(folder, places.chunkFolder, places.workFolder, slots[j],
                                      songId, chunkId, tempFile);
            if (!in)
                return -1;
        } else {
            in = OpenUnbuffered(platform::JoinPath(folder, slots[j]), "rb");
            if (!in) {
                FileError("Unable to open file '" + slots[j] + "' in module 'makepdb'");
                return -1;
            }
        }
        if (!CopyRecord(in.get(), db.get(), RecordNameBytes(slots[j]), offset)) {
            if (std::ferror(db.get()))
                return writeFailed();
            FileError("Unable to read file '" + slots[j] + "' in module 'makepdb'");
            return -1;
        }
    }

    if (std::fflush(db.get()) != 0 || std::fseek(db.get(), kPdbRecordListOffset, SEEK_SET) != 0) {
        return writeFailed();
    }
    for (const PdbRecordEntry& entry : entries) {
        PdbRecordEntryBytes bytes = EncodePdbRecordEntry(entry);
        if (!WriteAll(db.get(), bytes.data(), bytes.size()))
            return writeFailed();
    }
    if (std::fflush(db.get()) != 0 || !CloseChecked(db))
        return writeFailed();
    dbOnFailure.Keep();
    return 0;
}

std::optional<std::uint64_t> BigChunksDatabaseSize(const std::string& chunkFolder,
                                                   std::string* unreadable) {
    const std::vector<std::string> slots =
        RecordFiles(kBigChunksDatabase, ListMidFiles(chunkFolder), {});
    std::uint64_t size = kPdbRecordListOffset + std::uint64_t{kPdbRecordEntrySize} * slots.size();
    for (const std::string& slot : slots) {
        const std::optional<std::uint64_t> bytes =
            platform::FileSize(platform::JoinPath(chunkFolder, slot));
        if (!bytes) {
            const int error = errno;
            if (unreadable)
                *unreadable = slot;
            errno = error;
            return std::nullopt;
        }
        // The record header (see CopyRecord), then the file.
        size += kMidiRecordFixedSize + RecordNameBytes(slot).size() + 1 + *bytes;
    }
    return size;
}

bool WriteEmptyBigChunksPdb(const std::string& path, const std::string& databaseName) {
    std::optional<std::string> nameBytes = DatabaseNameBytes(databaseName);
    if (!nameBytes)
        return false;
    RemoveUnlessKept onFailure;
    FilePtr out(platform::OpenFile(path, "wb"));
    if (!out)
        return false;
    onFailure.Add(path);
    PdbHeaderBytes header = EncodePdbHeader(MakeSongPdbHeader(*nameBytes, PalmTimeNow(), 1));
    PdbRecordEntry entry;
    entry.offset = kPdbRecordListOffset;
    entry.attributes = kRecordAttrDirty;
    entry.uniqueId = kEmptyBigChunksRecordId;
    PdbRecordEntryBytes bytes = EncodePdbRecordEntry(entry);
    if (!WriteAll(out.get(), header.data(), header.size()) ||
        !WriteAll(out.get(), bytes.data(), bytes.size()) ||
        !WriteAll(out.get(), kRecordListPadding, sizeof kRecordListPadding) || !CloseChecked(out)) {
        return false;
    }
    onFailure.Keep();
    return true;
}

}  // namespace pdb
