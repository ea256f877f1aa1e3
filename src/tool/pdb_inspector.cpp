// The Palm database inspector of `sorvane-tool inspect`: the header's fields, then each record
// with its song name and, for a split song, its chunk list.
#include <cstdio>
#include <string>
#include <vector>

#include "pdb/database_check.h"
#include "pdb/extract.h"
#include "pdb/pdb_describe.h"
#include "pdb/pdb_format.h"
#include "pdb/pdb_reader.h"
#include "platform/read_file.h"
#include "platform/text.h"
#include "tool/command.h"
#include "tool/error_line.h"
#include "tool/file_inspectors.h"

bool IsPalmDatabase(const std::string& path, const std::vector<unsigned char>& head) {
    (void)path;
    return pdb::LooksLikePdbHeader(head.data(), head.size());
}

int InspectPalmDatabase(const std::string& path) {
    platform::FileBytes file = platform::ReadFileBytes(path, pdb::kMaxDatabaseFileSize);
    std::string failure;
    switch (file.result) {
        case platform::FileRead::Read:
            break;
        case platform::FileRead::CannotOpen:
        case platform::FileRead::CannotRead:
            failure = platform::Quoted(path) + " cannot be read: " + platform::WhyNotRead(file);
            break;
        case platform::FileRead::TooLarge:
            failure = platform::Quoted(path) + " is larger than " + pdb::DatabaseSizeLimitText();
            break;
    }
    if (!failure.empty())
        return tool::Fail("inspect", failure);
    const std::vector<unsigned char>& bytes = file.bytes;
    std::string error;
    std::optional<pdb::PdbFile> pdb = pdb::ParsePdb(bytes.data(), bytes.size(), &error);
    if (!pdb) {
        return tool::Fail("inspect",
                          platform::Quoted(path) + " is a damaged Palm database: " + error);
    }
    // Damaged as extract would find it: a song cut short, a chunk missing or used twice ...
    const pdb::DatabaseDamage damage = CheckDatabase(path, *pdb, bytes);
    std::fputs(pdb::DescribePdb(*pdb, bytes.data(), &damage.records).c_str(), stdout);
    for (const std::string& problem : damage.general) std::printf("problem: %s\n", problem.c_str());
    if (const std::string first = damage.First(); !first.empty())
        return tool::Fail("inspect", platform::Quoted(path) + " is damaged: " + first);
    return kExitOk;
}
