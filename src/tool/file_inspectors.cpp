/*
 * Hands out a view of one static table, which outlives the returned span.
 */
#include "tool/file_inspectors.h"

std::span<const FileInspector> FileInspectors() {
    static const FileInspector kInspectors[] = {
        {"MIDI file", IsMidiFile, InspectMidiFile},
        {"Palm database", IsPalmDatabase, InspectPalmDatabase},
    };
    return kInspectors;
}
