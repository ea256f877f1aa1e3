// Every kind of database the program writes, read by palm-sync's own database reader (palm-pdb
// 1.0.2 from npm, which palm-sync uses to read each queued file before it sends any): each
// must parse, with every header field and every record as our reader sees it. The test's
// set-up installs palm-pdb into the build tree with npm ci, every package at the version
// palm_pdb/package-lock.json pins; without node and npm, or without the registry, it is
// skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "pdb/build_book.h"
#include "pdb/pdb_names.h"
#include "pdb/pdb_reader.h"
#include "pdb/song_order.h"
#include "platform/child_process.h"
#include "support/midi_builder.h"
#include "support/program_runs.h"
#include "support/scoped_env.h"
#include "support/scripted_host.h"
#include "support/temp_home.h"
#include "workspace/globals.h"

namespace {

// Where CMake puts palm_pdb/package.json and its lockfile, and npm ci the packages.
const std::string kNpmPrefix = SORVANE_BINARY_DIR "/tests/install/palm_pdb";
const std::string kModules = kNpmPrefix + "/node_modules";
// Written when npm ci has installed what the lockfile holds (npm ci empties node_modules first).
const std::string kInstalledStamp = kModules + "/.sorvane-installed";
const std::string kDump = SORVANE_SOURCE_DIR "/tests/install/palm_pdb/palm_pdb_dump.js";

std::string Hex(const unsigned char* bytes, std::size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

// What our reader sees in a database, in palm-pdb's terms, as the lines the dump prints.
std::vector<std::string> OurReading(const std::string& path) {
    const std::string bytes = test::ReadFile(path);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string error;
    const std::optional<pdb::PdbFile> file = pdb::ParsePdb(data, bytes.size(), &error);
    if (!file)
        return {"our reader: " + error};
    const pdb::PdbHeader& h = file->header;
    std::vector<std::string> lines;
    lines.push_back(
        "DB\t" + path + "\t" +
        Hex(reinterpret_cast<const unsigned char*>(file->name.data()), file->name.size()) + "\t" +
        std::to_string(h.attributes) + "\t" + std::to_string(h.version) + "\t" +
        std::to_string(h.creationDate) + "\t" + std::to_string(h.modificationDate) + "\t" +
        std::to_string(h.lastBackupDate) + "\t" + std::to_string(h.modificationNumber) + "\t" +
        std::to_string(h.appInfoOffset) + "\t" + std::to_string(h.sortInfoOffset) + "\t" +
        std::string(h.type, 4) + "\t" + std::string(h.creator, 4) + "\t" +
        std::to_string(h.uniqueIdSeed) + "\t" + std::to_string(file->records.size()));
    for (const pdb::PdbRecord& r : file->records) {
        lines.push_back("RECORD\t" + std::to_string(r.entry.offset) + "\t" +
                        std::to_string(r.entry.attributes) + "\t" +
                        std::to_string(r.entry.uniqueId) + "\t" +
                        Hex(data + r.entry.offset, r.size));
    }
    return lines;
}

class PalmPdbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        node_ = platform::FindProgram("node", path ? path : "");
        const std::string npm = platform::FindProgram("npm", path ? path : "");
        if (node_.empty() || npm.empty())
            GTEST_SKIP() << "needs node and npm";
        if (!Installed(npm))
            GTEST_SKIP() << "npm ci could not install palm-pdb into " << kNpmPrefix;
        test::MakeDirs(home_.Songs() + "/tmp");
        env_.Set("TMP", home_.Songs() + "/tmp");
    }

    // The packages the lockfile pins, in the build tree, installed once for each version of it
    // (tests running side by side wait for it).
    static bool Installed(const std::string& npm) {
        const std::string lockfile = test::ReadFile(kNpmPrefix + "/package-lock.json");
        if (lockfile.empty())
            return false;
        const int lock =
            ::open((kNpmPrefix + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ::flock(lock, LOCK_EX);
        if (test::ReadFile(kInstalledStamp) != lockfile) {
            const test::PrintedRun run =
                test::RunPrinting({npm, "ci", "--no-audit", "--no-fund", "--prefix", kNpmPrefix},
                                  std::chrono::minutes(5));
            if (run.run.end == platform::ProgramRun::End::Exited && run.run.exitCode == 0)
                test::WriteFile(kInstalledStamp, lockfile);
        }
        ::close(lock);
        return test::ReadFile(kInstalledStamp) == lockfile;
    }

    // Builds the Book from `songs` (title and size) and gives its two databases.
    std::vector<std::string> Build(const std::string& book,
                                   const std::vector<std::pair<std::string, std::size_t>>& songs) {
        test::MakeDirs(home_.Path() + "/" + book);
        for (const auto& [title, size] : songs) {
            EXPECT_TRUE(midi_test::WriteFileBytes(home_.Path() + "/" + book + "/" + title + ".mid",
                                                  midi_test::SongOfAtLeast(size)));
        }
        const workspace::BookPlaces places = workspace::BookPlaces::Of(home_.Path(), book);
        const std::vector<std::string> titles = pdb::SongTitlesInListOrder(places.folder);
        EXPECT_EQ(pdb::BuildBookDatabases(places, titles), pdb::BuildResult::Built) << host_.Describe();
        return {places.songDatabasePath, places.bigChunksDatabasePath};
    }

    // What palm-pdb read, by file.
    std::map<std::string, std::vector<std::string>> PalmPdbReading(
        const std::vector<std::string>& files) {
        std::vector<std::string> argv{node_, kDump};
        argv.insert(argv.end(), files.begin(), files.end());
        test::ScopedEnv env;
        env.Set("NODE_PATH", kModules);
        const test::PrintedRun printed = test::RunPrinting(argv, std::chrono::minutes(1));
        EXPECT_EQ(printed.run.exitCode, 0) << printed.errors;
        std::map<std::string, std::vector<std::string>> read;
        std::string current;
        std::istringstream in(printed.output);
        for (std::string line; std::getline(in, line);) {
            const std::vector<std::string> fields = Fields(line);
            if (fields.size() > 1 && (fields[0] == "DB" || fields[0] == "ERROR"))
                current = fields[1];
            read[current].push_back(line);
        }
        return read;
    }

    test::TempHome home_;
    test::ScopedEnv env_;
    test::ScriptedHost host_;
    std::string node_;
};

TEST_F(PalmPdbTest, EveryDatabaseWeWriteReadsAsOurReaderReadsIt) {
    std::vector<std::string> files;
    const auto add = [&](const std::vector<std::string>& built) {
        files.insert(files.end(), built.begin(), built.end());
    };
    // The one-record Big Chunks database of a Book without large songs.
    add(Build("Rock", {{"Jazz", 300}}));
    // Split songs: a first chunk in the song database, the rest in the Big Chunks database.
    add(Build("Big", {{"Small", 100}, {"Long", 150000}, {"Longer", 700000}}));
    add(Build("All Songs List", {{"A", 200}, {"B", 60000}, {"C", 60001}}));
    // Names of every length the fields hold, and the handheld's own characters.
    add(Build("Caf\xc3\xa9 \xe2\x82\xac", {{"Na\xc3\xafve", 500}, {"elevenchars", 400}}));
    add(Build("TenLetters", {{"x", 50}}));
    std::vector<std::pair<std::string, std::size_t>> many;
    for (int i = 0; i < 400; ++i) many.push_back({"s" + std::to_string(1000 + i), 40});
    add(Build("Full", many));

    const auto read = PalmPdbReading(files);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ASSERT_EQ(read.count(file), 1u);
        const std::vector<std::string> ours = OurReading(file);
        ASSERT_EQ(read.at(file).size(), ours.size()) << read.at(file)[0];
        for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(read.at(file)[i], ours[i]);
    }
}

}  // namespace
