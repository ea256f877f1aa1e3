// sorvane-tool inspect FILE: prints what the file holds, by the first inspector that knows it.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/read_file.h"
#include "platform/text.h"
#include "tool/command.h"
#include "tool/error_line.h"
#include "tool/file_inspectors.h"

namespace {

int Fail(const std::string& reason) {
    return tool::Fail("inspect", reason);
}

}  // namespace

int RunInspectCommand(int argc, char** argv) {
    tool::ErrorLine errorLine;
    if (argc != 2) {
        std::fputs("usage: sorvane-tool inspect FILE\n", stderr);
        return kExitUsage;
    }
    const std::string path = argv[1];
    // Only a regular file is read: a FIFO or a folder is refused for what it is, not waited on.
    const platform::FileBytes head = platform::ReadFileHead(path, kInspectHeadSize);
    if (head.result != platform::FileRead::Read)
        return Fail("'" + platform::ShowControls(path) +
                    "' cannot be read: " + platform::WhyNotRead(head));
    for (const FileInspector& inspector : FileInspectors()) {
        if (inspector.matches(path, head.bytes))
            return inspector.inspect(path);
    }
    return Fail("'" + path + "' is of no kind this tool knows (a MIDI file starts with \"MThd\")");
}
