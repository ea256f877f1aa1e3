// sorvane-tool targets [--add|--remove jpilot-home|pose-autoload FOLDER]: what the install
// library finds to queue for (see plugins/targets.h), and the folders its configuration file
// adds: J-Pilot homes beyond $JPILOT_HOME and $HOME, and POSE Autoload folders.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/error_text.h"
#include "platform/folder_lock.h"
#include "platform/fs.h"
#include "platform/new_file.h"
#include "platform/read_file.h"
#include "platform/text.h"
#include "plugins/instaide_paths.h"
#include "plugins/jpilot.h"
#include "plugins/targets.h"
#include "tool/command.h"
#include "tool/error_line.h"

namespace {

int Fail(const std::string& reason, int status = kExitFailed) {
    return tool::Fail("targets", reason, status);
}

constexpr tool::Option kOptions[] = {
    {"--add", "KIND",
     "add FOLDER to the configuration file as a J-Pilot home (KIND jpilot-home: it holds "
     ".jpilot) or a POSE Autoload folder (pose-autoload)"},
    {"--remove", "KIND", "take FOLDER of that KIND out of the configuration file"},
};

constexpr tool::Operand kOperands[] = {
    {.name = "FOLDER", .about = "the folder added or removed", .optional = true},
};

const char* Where(const instaide::Target& target) {
    switch (target.kind) {
        case instaide::TargetKind::JPilot:
            return "J-Pilot home";
        case instaide::TargetKind::Pose:
            return "POSE Autoload folder";
        case instaide::TargetKind::Queue:
            break;
    }
    return "queue folder";
}

int List(const std::string& config) {
    std::printf("configuration: %s\n",
                config.empty() ? "(none: no home folder)" : platform::ShowControls(config).c_str());
    const instaide::TargetsConfig read = instaide::ReadTargetsConfig(config);
    // What the install library leaves out of the file is said here, where the user looks.
    for (const instaide::ConfigProblem& problem : read.problems) {
        if (problem.line == 0) {
            std::printf("not read: %s\n", problem.why.c_str());
        } else {
            std::printf("line %zu left out: %s: %s\n", problem.line,
                        platform::Quoted(problem.text).c_str(), problem.why.c_str());
        }
    }
    std::vector<std::string> refused;
    instaide::JPilotHomes(read, &refused);
    for (const std::string& home : refused) {
        std::printf("J-Pilot home left out: %s: %s\n", platform::Quoted(home).c_str(),
                    instaide::kControlInFolderReason);
    }
    std::vector<instaide::Target> targets;
    instaide::ListTargets(&targets);
    for (const instaide::Target& target : targets) {
        std::printf("%s\t%s %s\n", platform::ShowControls(target.label).c_str(), Where(target),
                    platform::ShowControls(target.folder).c_str());
    }
    return kExitOk;
}

// The configuration's text, or why it cannot be changed: a file that is there but cannot be
// read is not taken for an empty one, whose lines the changed text would lose.
std::optional<std::string> ReadConfig(const std::string& config, const std::string& file,
                                      std::string* why) {
    const platform::FileBytes read =
        platform::ReadFileBytes(file, instaide::kMaxTargetsConfigBytes);
    if (read.result == platform::FileRead::Read)
        return std::string(read.bytes.begin(), read.bytes.end());
    if (read.result == platform::FileRead::TooLarge) {
        *why =
            platform::Quoted(config) + " is larger than 1 MB, too large for a configuration file";
    } else if (platform::Exists(file)) {
        *why = "cannot read " + platform::ShowControls(config) + ": " +
               (platform::IsRegularFile(file) ? platform::ErrorText(read.error)
                                              : std::string("it is not a regular file"));
    } else {
        return std::string();
    }
    return std::nullopt;
}

int Change(const std::string& config, bool add, const std::string& key, const std::string& given) {
    if (config.empty())
        return Fail("there is no configuration file to change (no home folder)");
    std::error_code ec;
    std::string folder = std::filesystem::absolute(given, ec).lexically_normal().string();
    if (ec || folder.empty())
        return Fail(platform::Quoted(given) + " names no folder");
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // A line break would end the line early and start one the user never wrote (the working
    // folder a relative name is taken in may hold one too).
    if (platform::HasControlCharacter(folder)) {
        return Fail(platform::Quoted(folder) +
                    " holds a control character, which no folder of the configuration may hold");
    }
    if (add && !std::filesystem::is_directory(folder, ec))
        return Fail(platform::Quoted(folder) + " is not a folder");
    if (key == instaide::kJPilotHomeKey && add && !instaide::IsJPilotHome(folder))
        return Fail(platform::Quoted(folder) +
                    " holds no .jpilot folder: run J-Pilot with JPILOT_HOME=" + folder + " once");
    // A configuration that is a link (a dotfile manager's) stays one: the file it leads to is
    // what changes.
    std::string why;
    const std::optional<std::string> file = platform::FileToReplace(config, &why);
    if (!file)
        return Fail("cannot change " + platform::ShowControls(config) + ": " + why);
    const std::string fileFolder = file->substr(0, file->rfind('/'));
    if (!instaide::MakeFolders(fileFolder))
        return Fail("could not write " + platform::ShowControls(config) + ": " +
                    platform::ErrorText());
    // Two changes at once take turns, so that neither loses the other's line.
    const platform::FolderLock lock(fileFolder);
    if (!lock.Held())
        return Fail("cannot change " + platform::ShowControls(config) + ": " +
                    platform::ErrorText());
    const std::optional<std::string> old = ReadConfig(config, *file, &why);
    if (!old)
        return Fail(why);
    const std::string text = add ? instaide::AddConfigLine(*old, key, folder)
                                 : instaide::RemoveConfigLine(*old, key, folder);
    if (text == *old) {
        std::printf("%s %s=%s\n", add ? "already there:" : "not there:", key.c_str(),
                    folder.c_str());
        return kExitOk;
    }
    // The file keeps its permissions; a new one is readable by all, as the folders it names.
    struct stat st;
    const mode_t mode = ::stat(file->c_str(), &st) == 0 ? st.st_mode & 07777 : 0644;
    std::optional<platform::NewFile> replacement =
        platform::NewFile::Create(fileFolder, platform::kPartialPrefix, mode);
    if (!replacement || !replacement->Write(text.data(), text.size()) ||
        !replacement->LinkReplacing(*file)) {
        return Fail("could not write " + platform::ShowControls(config) + ": " +
                    platform::ErrorText());
    }
    std::printf("%s %s=%s\n", add ? "added" : "removed", key.c_str(), folder.c_str());
    return kExitOk;
}

}  // namespace

const tool::Syntax kTargetsSyntax = {
    "targets", "[--add|--remove KIND FOLDER]",
    "list the sync tools' folders the install library queues for; add or remove one", kOptions,
    kOperands};

int RunTargetsCommand(int argc, char** argv) {
    tool::ErrorLine errorLine;
    int status = kExitOk;
    const std::optional<tool::Arguments> args =
        tool::ReadArguments(kTargetsSyntax, argc, argv, &status);
    if (!args)
        return status;
    const std::string config = instaide::TargetsConfigFile();
    const std::string* add = args->Value("--add");
    const std::string* remove = args->Value("--remove");
    const std::vector<std::string>& folders = args->Operands();
    if (add && remove)
        return tool::UsageError(kTargetsSyntax, "--add and --remove cannot be given together");
    if (!add && !remove) {
        if (!folders.empty()) {
            return tool::UsageError(kTargetsSyntax, tool::UnexpectedArgument(folders[0]));
        }
        return List(config);
    }
    const std::string& key = add ? *add : *remove;
    if (key != instaide::kJPilotHomeKey && key != instaide::kPoseAutoloadKey) {
        return tool::UsageError(kTargetsSyntax, std::string("KIND is ") + instaide::kJPilotHomeKey +
                                                    " or " + instaide::kPoseAutoloadKey + ", not " +
                                                    platform::Quoted(key));
    }
    if (folders.empty())
        return tool::UsageError(kTargetsSyntax, tool::Missing("FOLDER"));
    return Change(config, add != nullptr, key, folders[0]);
}
