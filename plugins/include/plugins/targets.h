// The places a Palm user's files can be queued for, each a "target" of the install library:
//
//   J-Pilot   one user per J-Pilot home (a folder holding .jpilot): $JPILOT_HOME, $HOME, and
//             the homes of the configuration file, in that order. Named by its jpilot.rc and
//             listed as "NAME (J-Pilot)", or "J-Pilot (HOME)" when jpilot.rc names nobody. A
//             queued file is copied into a folder of ours that stays put,
//             <data folder>/.j-pilot/<key of the home>/, and that copy's path is put in the
//             home's jpilot.install.
//   POSE      each Autoload folder of the configuration file, listed as "Autoload (POSE)"; a
//             queued file is copied into it, and POSE loads it at its next start.
//   queue     our own queue folders, <data folder>/<user>/install/, listed by the user's plain
//             name, as palm-sync reads such a folder.
//
// A queued copy (in a queue folder, or in the folder J-Pilot's list points into) is named
// <stem>.sorvane-<UTC time><extension> (see QueuedFileName): an install's copies are new files
// beside those queued before, which go only once the new ones are all in (for J-Pilot, once its
// list names them).
//
// When two targets of one tool would be listed under the same name, each is listed as
// "NAME (TOOL FOLDER)" instead, so they stay apart. A queue folder whose name equals another
// target's listing is left out: its name would say two places.
//
// The configuration file is hotsync-targets.conf beside the registry file (the folder of
// $SORVANE_REGISTRY_FILE, else $XDG_CONFIG_HOME/sorvane-loader, else ~/.config/sorvane-loader):
//
//   # lines of KEY=VALUE; "#" starts a comment line; values are absolute folders
//   jpilot-home=/home/me/palm-m505
//   pose-autoload=/opt/pose/Autoload
//
// One line is one setting, whole: a line that is not one (no "=", another key, a folder that is
// not absolute or whose name holds a control character) is left out and said, never taken in
// part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace instaide {

enum class TargetKind { JPilot, Pose, Queue };

struct Target {
    TargetKind kind;
    std::string label;   // what the user list shows, and the name a caller queues for
    std::string name;    // the handheld's user name as the tool knows it ("Autoload" for POSE,
                         // "" for a J-Pilot home that names no user)
    std::string folder;  // the J-Pilot home, the Autoload folder, or the user's queue folder
    std::string copies;  // J-Pilot: the folder of ours the list points into; else = folder
};

inline constexpr const char* kJPilotHomeKey = "jpilot-home";
inline constexpr const char* kPoseAutoloadKey = "pose-autoload";

// A configuration file is a few lines: a larger one is none of ours, and is not read.
inline constexpr std::size_t kMaxTargetsConfigBytes = std::size_t{1} << 20;

// What the configuration's reader could not take: one line, or the whole file (line 0).
struct ConfigProblem {
    std::size_t line;  // counted from 1
    std::string text;  // the line as it is, control characters and all
    std::string why;
};

struct TargetsConfig {
    std::vector<std::string> jpilotHomes;
    std::vector<std::string> poseFolders;
    std::vector<ConfigProblem> problems;  // in file order
};

// The configuration file's path, or "" when none can be named.
std::string TargetsConfigFile();
// Its settings; a missing file is an empty configuration. A file that is no regular file or is
// larger than kMaxTargetsConfigBytes is not read (and never waited on), and every line that is
// not one setting is left out; each is in `problems`.
TargetsConfig ReadTargetsConfig(const std::string& file);
// The file's text with `value` added under `key` (once), or taken out; other lines as they were.
// `value` holds no control character: the caller refuses a folder whose name does, which would
// otherwise make a line of its own.
std::string AddConfigLine(const std::string& text, const std::string& key,
                          const std::string& value);
std::string RemoveConfigLine(const std::string& text, const std::string& key,
                             const std::string& value);

// The J-Pilot homes considered, in order, each once (the same folder by another path too). A
// home whose folder's name holds a control character ($JPILOT_HOME's, $HOME's) is left out, as
// the configuration leaves out a line naming one: its listing could be neither shown nor saved
// as the chosen user. Those left out go to *refused when given.
std::vector<std::string> JPilotHomes(const TargetsConfig& config,
                                     std::vector<std::string>* refused = nullptr);
// Why a folder of JPilotHomes' *refused, or of a configuration line, is left out.
inline constexpr const char* kControlInFolderReason = "the folder's name holds a control character";

// Every target found, in list order: J-Pilot homes, POSE folders, then the queue users in byte
// order of their names. Before any queue folder exists and with no other target, the login
// name is offered as a queue user. kInstallOk, kInstallNoData (no data folder and nothing else,
// or no name to offer) or kInstallNoQueueFolder (the data folder cannot be read).
std::int32_t ListTargets(std::vector<Target>* targets);

// The target a caller names: a listed target by its exact label, else the queue of a user whose
// name can be a queue folder's. Nothing, with *code set, otherwise.
std::optional<Target> FindTarget(const std::string& name, std::int32_t* code);

// The name a copy of the file of base name `base` gets in a queue folder or J-Pilot's copies
// folder when queued at `when`: the time stamp keeps it apart from palm-sync's backup of the same
// database, which palm-sync would send in its place, and from the copy queued before it.
std::string QueuedFileName(const std::string& base, std::time_t when);
// Whether `name` in a queue folder is a queued copy of a file of base name `base` (of any time,
// or under the plain name earlier versions used).
bool IsQueuedCopyOf(const std::string& name, const std::string& base);

// The files queued for the target, in the byte order of their names: the complete copies in a
// queue folder, or the copies of ours a J-Pilot list still names. An Autoload folder is no
// queue: nothing.
std::vector<std::string> QueuedFiles(const Target& target);

}  // namespace instaide
