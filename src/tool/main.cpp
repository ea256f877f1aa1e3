// sorvane-tool: the loader's logic without a window, for batches and scripts. Message boxes
// become lines on standard error ("caption: text").
//
// A subcommand is added with its own file and one line in the table below.
#include <cstdio>
#include <cstring>

#include "tool/command.h"
#include "ui/message_box.h"

namespace {

struct Command {
    const char* name;
    const char* usage;
    const char* summary;
    int (*run)(int argc, char** argv);
};

const Command kCommands[] = {
    {"build", "build BOOKDIR",
     "build a Book's song and Big Chunks databases in its folder, as Install does",
     RunBuildCommand},
    {"convert", "convert IN OUT",
     "convert a song as adding it to a Book does (.syx wrapped, format 1 merged, others copied)",
     RunConvertCommand},
    {"extract", "extract SONGS.pdb [BIGCHUNKS.pdb] OUTDIR",
     "write the songs of a Book's databases back as .mid files into a folder", RunExtractCommand},
    {"inspect", "inspect FILE", "print what a MIDI file or a Palm database holds",
     RunInspectCommand},
    {"install", "install BOOKDIR --user NAME",
     "build a Book's databases and queue them for a Palm user, as Install does", RunInstallCommand},
    {"users", "users", "list the Palm users known to the install library", RunUsersCommand},
};

void PrintUsage(std::FILE* to) {
    std::fputs("usage: sorvane-tool COMMAND [ARGUMENTS]\n\ncommands:\n", to);
    for (const Command& c : kCommands) std::fprintf(to, "  %-28s %s\n", c.usage, c.summary);
}

}  // namespace

int main(int argc, char** argv) {
    ui::SetAppTitle("sorvane-tool");
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    if (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0 ||
        std::strcmp(argv[1], "-h") == 0) {
        PrintUsage(stdout);
        return kExitOk;
    }
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) == 0)
            return c.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "sorvane-tool: unknown command '%s' (try 'sorvane-tool help')\n", argv[1]);
    return kExitUsage;
}
