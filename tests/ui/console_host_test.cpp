// The console host: a message box and its detail as one line on standard error.
#include "ui/console_host.h"

#include <gtest/gtest.h>

namespace {

// Pins down how the parts of a message become one line and what the console host answers when
// there is nobody to ask. A colon and a space join two parts, but after a part ending in a full
// stop the space alone does. Each line break turns into one space and spaces already there stay,
// so two breaks and a space give three.
TEST(ConsoleHostTest, PartsJoinOnOneLine) {
    struct Row {
        const char* name;
        std::vector<std::string> parts;
        std::string line;
    } rows[] = {
        {"text alone", {"Book Book1 could not be created"}, "Book Book1 could not be created"},
        {"with a reason",
         {"Book Book1 could not be created", "Permission denied"},
         "Book Book1 could not be created: Permission denied"},
        {"a sentence is followed by a space",
         {"Install of book 'Rock'  failed.", "Failed to create Big Chunks database",
          "No space left on device"},
         "Install of book 'Rock'  failed. Failed to create Big Chunks database: No space left on "
         "device"},
        {"empty parts left out", {"", "Out of memory", ""}, "Out of memory"},
        {"line breaks become spaces",
         {"'Jazz.pdb' not found.\n\n Cannot install.", "Input/output error"},
         "'Jazz.pdb' not found.   Cannot install. Input/output error"},
        {"nothing", {}, ""},
    };
    for (const Row& row : rows) EXPECT_EQ(ui::JoinOnOneLine(row.parts), row.line) << row.name;
}

TEST(ConsoleHostTest, ABoxAndItsDetailAreOneLine) {
    ui::ConsoleHost host;
    ui::MessageBoxRequest request;
    request.text = "Book Book1 could not be created";
    request.caption = "ERROR";
    request.detail = "Permission denied";
    testing::internal::CaptureStderr();
    const int answer = host.ShowMessageBox(request);
    request.buttons = ui::Buttons::YesNo;
    request.detail.clear();
    // Nobody is asked: a Yes/No box answers Yes at once, and the box before it, with its buttons
    // left as they were, answers OK. With the detail cleared, the second line ends without a
    // colon.
    const int question = host.ShowMessageBox(request);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: Book Book1 could not be created: Permission denied\n"
              "ERROR: Book Book1 could not be created\n");
    EXPECT_EQ(answer, ui::IDOK);
    EXPECT_EQ(question, ui::IDYES);
}

}  // namespace
