// sorvane-tool extract SONGS.pdb [BIGCHUNKS.pdb] OUTDIR: writes the songs of a song database
// as ".mid" files into OUTDIR (made when missing), named by the Book's rules, putting split
// songs back together from the Big Chunks database. Without BIGCHUNKS.pdb the Big Chunks
// database is looked for beside SONGS.pdb. Nothing in OUTDIR is replaced.
#include <cstdio>
#include <string>
#include <vector>

#include "pdb/extract.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tool/command.h"
#include "tool/error_line.h"

namespace {

void Say(const std::string& line) {
    std::fprintf(stderr, "sorvane-tool extract: %s\n", line.c_str());
}

int Fail(const std::string& reason) {
    return tool::Fail("extract", reason);
}

constexpr tool::Operand kOperands[] = {
    {"SONGS.pdb", "a Book's song database, or a sync tool's backup copy of one"},
    {.name = "BIGCHUNKS.pdb",
     .about = "its Big Chunks database; without it the one beside SONGS.pdb is read",
     .optional = true},
    {"OUTDIR", "the folder the songs are written into, made when missing"},
};

}  // namespace

const tool::Syntax kExtractSyntax = {
    "extract",
    "SONGS.pdb [BIGCHUNKS.pdb] OUTDIR",
    "write the songs of a Book's databases back as .mid files into a folder",
    {},
    kOperands};

int RunExtractCommand(int argc, char** argv) {
    tool::ErrorLine errorLine;
    int status = kExitOk;
    const std::optional<tool::Arguments> args =
        tool::ReadArguments(kExtractSyntax, argc, argv, &status);
    if (!args)
        return status;
    const std::vector<std::string>& operands = args->Operands();
    const std::string& songs = operands.front();
    const std::string bigChunks = operands.size() == 3 ? operands[1] : "";
    const std::string& folder = operands.back();
    if (!platform::IsDirectory(folder) &&
        platform::MakeDir(folder) != platform::MakeDirResult::Made) {
        return Fail(platform::Quoted(folder) + " is not a folder and cannot be made");
    }

    pdb::ExtractOutcome outcome = pdb::ExtractSongDatabase(songs, bigChunks, folder);
    if (outcome.bigChunksUnreadable) {
        return Fail("the Big Chunks database " + platform::Quoted(bigChunks) +
                    " cannot be read: " + outcome.error);
    }
    if (!outcome.opened)
        return Fail(platform::Quoted(songs) + " cannot be read: " + outcome.error);
    // Paths are shown with their control characters escaped: a name found on the disk (the
    // Big Chunks database beside) or given may hold any.
    if (!outcome.bigChunksPath.empty()) {
        std::printf("read Big Chunks database %s\n",
                    platform::ShowControls(outcome.bigChunksPath).c_str());
    }
    const std::string shownFolder = platform::ShowControls(folder);
    for (const std::string& name : outcome.written)
        std::printf("wrote %s\n", platform::JoinPath(shownFolder, name + ".mid").c_str());
    std::printf("%zu song%s written into %s\n", outcome.written.size(),
                outcome.written.size() == 1 ? "" : "s", shownFolder.c_str());
    for (const std::string& problem : outcome.problems) Say(problem);
    if (outcome.problems.empty())
        return kExitOk;
    return Fail("not every song came back whole");
}
