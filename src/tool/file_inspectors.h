// The kinds of file `sorvane-tool inspect` knows. The MIDI inspector takes files that start
// with "MThd"; every other kind adds a line to the table in file_inspectors.cpp with a test
// of the file's first bytes and a function that prints the file.
#pragma once

#include <span>
#include <string>
#include <vector>

struct FileInspector {
    const char* kind;  // for messages: "MIDI file", "Palm database"
    // Decides from the first bytes of the file (up to kInspectHeadSize) and its name.
    bool (*matches)(const std::string& path, const std::vector<unsigned char>& head);
    // Prints the file to standard output; returns the exit status (one line on standard
    // error when it is not 0).
    int (*inspect)(const std::string& path);
};

constexpr std::size_t kInspectHeadSize = 128;

std::span<const FileInspector> FileInspectors();

// The Palm database inspector: the header, then each record (see pdb_inspector.cpp).
bool IsPalmDatabase(const std::string& path, const std::vector<unsigned char>& head);
int InspectPalmDatabase(const std::string& path);

// The MIDI inspector.
bool IsMidiFile(const std::string& path, const std::vector<unsigned char>& head);
int InspectMidiFile(const std::string& path);
