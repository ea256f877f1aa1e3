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

constexpr tool::Operand kOperands[] = {
    {"FILE", "a MIDI file or a Palm database"},
};

}  // namespace

const tool::Syntax kInspectSyntax = {
    "inspect", "FILE", "print what a MIDI file or a Palm database holds", {}, kOperands};

int RunInspectCommand(int argc, char** argv) {
    tool::ErrorLine errorLine;
    int status = kExitOk;
    const std::optional<tool::Arguments> args =
        tool::ReadArguments(kInspectSyntax, argc, argv, &status);
    if (!args)
        return status;
    const std::string& path = args->Operands()[0];
    // Only a regular file is read: a FIFO or a folder is refused for what it is, not waited on.
    const platform::FileBytes head = platform::ReadFileHead(path, kInspectHeadSize);
    if (head.result != platform::FileRead::Read)
        return Fail(platform::Quoted(path) + " cannot be read: " + platform::WhyNotRead(head));
    for (const FileInspector& inspector : FileInspectors()) {
        if (inspector.matches(path, head.bytes))
            return inspector.inspect(path);
    }
    return Fail(platform::Quoted(path) +
                " is of no kind this tool knows (a MIDI file starts with \"MThd\")");
}
