// pilot-link's output read as it prints it: the rows are what pilot-link 0.15.0 printed against
// the fake handheld (each stream byte for byte), and the lines its sources print otherwise.
#include "hotsync/pilot_link_output.h"

#include <gtest/gtest.h>

namespace {

using platform::OutputStream;

// One run of pilot-link: what it was asked to send, what it printed on each stream, and what the
// parser must conclude from that.
struct Row {
    const char* name;
    std::vector<std::string> sent;
    std::string output, errors;
    // One entry for each name in `sent`, in the same order. Files are matched by name, not by
    // position in the output: with gone.pdb never announced and b.pdb completed, the result is
    // {false, true}.
    std::vector<bool> taken;
    // Separate from `reason`: the row without a port expects a reason although no error was seen,
    // while a CANCEL line counts as one.
    bool sawError;
    // One line without its indent. Two identical errors give the text once, and an indented
    // continuation is joined to its ERROR line by a single blank.
    std::string reason;
};

// A file counts as taken when its own Installing text goes on to the size and the KiB total. An
// Installing that is followed by the next one, or by the closing thanks, leaves its file not
// taken.
const Row kRows[] = {
    {"both taken",
     {"Rock.pdb", "Rock      data.pdb"},
     "   Installing 'Rock.pdb'... \r   Installing 'Rock.pdb' ... (45 bytes)   0 KiB total.\n"
     "   Installing 'Rock      data.pdb'... \r   Installing 'Rock      data.pdb' ... (8 bytes)   "
     "0 KiB total.\n\n   Thank you for using pilot-link.\n\n",
     "",
     {true, true},
     false,
     ""},
    {"both refused: each Installing left unended",
     {"Rock.pdb", "Rock      data.pdb"},
     "   Installing 'Rock.pdb'...    Installing 'Rock      data.pdb'... \n   Thank you for using "
     "pilot-link.\n\n",
     "\n   ERROR: pi_file_install failed (-301, PalmOS 0x0010).\n\n   ERROR: pi_file_install "
     "failed (-301, PalmOS 0x0010).\n",
     {false, false},
     true,
     "ERROR: pi_file_install failed (-301, PalmOS 0x0010)."},
    {"the second refused",
     {"a.pdb", "b.pdb"},
     "   Installing 'a.pdb'... \r   Installing 'a.pdb' ... (45 bytes)   0 KiB total.\n"
     "   Installing 'b.pdb'... \n   Thank you for using pilot-link.\n\n",
     "\n   ERROR: pi_file_install failed (-301, PalmOS 0x0010).\n",
     {true, false},
     true,
     "ERROR: pi_file_install failed (-301, PalmOS 0x0010)."},
    {"a handheld too full: the reason goes on below",
     {"Rock.pdb"},
     "   Installing 'Rock.pdb'... \n   Thank you for using pilot-link.\n\n",
     "   ERROR: Insufficient space to install this file on your Palm.\n          We needed 131 "
     "and only had 50 available..\n\n",
     {false},
     true,
     "ERROR: Insufficient space to install this file on your Palm. We needed 131 and only had 50 "
     "available.."},
    {"a file it cannot open: no Installing at all",
     {"gone.pdb", "b.pdb"},
     "   Installing 'b.pdb'... \r   Installing 'b.pdb' ... (9 bytes)   0 KiB total.\n",
     "   ERROR: Unable to open '/q/gone.pdb'!\n",
     {false, true},
     true,
     "ERROR: Unable to open '/q/gone.pdb'!"},
    {"no port",
     {},
     "",
     "\n   Unable to determine port to bind\n   Please use --help for more information\n\n",
     {},
     false,
     "Unable to determine port to bind"},
    {"a cancel on the handheld",
     {"a.pdb"},
     "",
     "   CANCEL: Exiting on cancel, some files were not installed\n\n",
     {false},
     true,
     "CANCEL: Exiting on cancel, some files were not installed"},
    {"a progress line that names another file does not start one",
     {"a.pdb"},
     "   Installing 'b.pdb' ... (9 bytes)   0 KiB total.\n",
     "",
     {false},
     false,
     ""},
};

TEST(PilotLinkOutputTest, WhatWentOverAndWhy) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // Whole, and one byte at a time: the pipes deliver any way they like.
        for (std::size_t piece : {std::string::npos, std::size_t{1}}) {
            // A new parser for each piece size, so nothing held from the whole-text pass can help
            // the bytewise one.
            hotsync::PilotLinkOutput said(row.sent);
            // All the output goes in before the first error byte, so the expected results cannot
            // depend on how the two streams interleaved.
            for (OutputStream stream : {OutputStream::Output, OutputStream::Errors}) {
                const std::string& text = stream == OutputStream::Output ? row.output : row.errors;
                // With npos the step becomes the text's size, so one Take gets everything; with 1,
                // a text of 45 bytes takes 45 calls. An empty text makes no call.
                for (std::size_t at = 0; at < text.size(); at += std::min(piece, text.size()))
                    said.Take(stream, std::string_view(text).substr(at, piece));
            }
            said.Finish();
            EXPECT_EQ(said.Taken(), row.taken);
            EXPECT_EQ(said.SawError(), row.sawError);
            EXPECT_EQ(said.Reason(), row.reason);
        }
    }
}

TEST(PilotLinkOutputTest, TheHandheldsUserAsPrinted) {
    hotsync::PilotLinkOutput said;
    said.Take(OutputStream::Output, "   Palm user:  Alice Smith \n   UserID:    4711\n\n");
    said.Finish();
    // Only the one blank after the colon is dropped. The second blank and the one before the line
    // break belong to the name.
    EXPECT_EQ(said.PalmUser(), " Alice Smith ");
    EXPECT_FALSE(said.SawError());
}

// A line of any length is read; only its end is kept, and what began before the cut counts
// for nothing.
TEST(PilotLinkOutputTest, ALineLongerThanTheLimitKeepsItsEnd) {
    hotsync::PilotLinkOutput said({"a.pdb"});
    said.Take(OutputStream::Output, "   Installing 'a.pdb'... ");
    // No line break yet, so this still belongs to the line that began with Installing, and pushes
    // that beginning past the limit.
    said.Take(OutputStream::Output, std::string(3 * hotsync::kPilotLinkLineLimit, 'x'));
    said.Take(OutputStream::Output, "   0 KiB total.\n");
    // An overlong error line that does end: the ERROR line after it must be read on its own, with
    // none of the y's in the reason.
    said.Take(OutputStream::Errors, std::string(3 * hotsync::kPilotLinkLineLimit, 'y') + "\n");
    said.Take(OutputStream::Errors, "   ERROR: the end\n");
    said.Finish();
    // The total did arrive, but the name it belonged to was cut away, so a.pdb is not counted as
    // sent.
    EXPECT_EQ(said.Taken(), std::vector<bool>{false});
    EXPECT_EQ(said.Reason(), "ERROR: the end");
}

}  // namespace
