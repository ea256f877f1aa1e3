// sorvane-tool: the loader's logic without a window, for batches and scripts. What a command
// has to say about a failure, its own reasons and the message boxes of the shared code with
// their details, becomes one line on standard error (tool/error_line.h).
//
// A subcommand is added with its own file and one line in the table below.
#include <algorithm>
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
    {"hotsync", "hotsync --user NAME [--port PORT]",
     "send a Palm user's queued files to a connected handheld now, through pilot-link",
     RunHotSyncCommand},
    {"inspect", "inspect FILE", "print what a MIDI file or a Palm database holds",
     RunInspectCommand},
    {"install", "install BOOKDIR --user NAME",
     "build a Book's databases and queue them for a Palm user, as Install does", RunInstallCommand},
    {"targets", "targets [--add|--remove KIND FOLDER]",
     "list the sync tools' folders the install library queues for; add or remove one "
     "(KIND: jpilot-home, pose-autoload)",
     RunTargetsCommand},
    {"users", "users [--add NAME]",
     "list the Palm users known to the install library; or make a queue user named as the "
     "handheld",
     RunUsersCommand},
};

void PrintUsage(std::FILE* to) {
    std::fputs("usage: sorvane-tool COMMAND [ARGUMENTS]\n\ncommands:\n", to);
    // The summaries line up after the longest usage.
    int width = 0;
    for (const Command& c : kCommands)
        width = std::max(width, static_cast<int>(std::strlen(c.usage)));
    for (const Command& c : kCommands) std::fprintf(to, "  %-*s %s\n", width, c.usage, c.summary);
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
