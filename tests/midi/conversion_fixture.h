// A folder of its own for each conversion test, TMP pointing into it (so every work file can
// be seen), and a host that records message boxes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/midi_builder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "ui/host.h"

namespace midi_test {

// Records each message box; dialogs end with Cancel.
class RecordingHost : public ui::Host {
  public:
    int RunModal(ui::Dialog&) override { return ui::IDCANCEL; }
    void EndModal(ui::Dialog&, int) override {}
    int ShowMessageBox(const ui::MessageBoxRequest& request) override {
        boxes.push_back(request);
        return ui::IDOK;
    }
    std::vector<ui::MessageBoxRequest> boxes;
};

struct ConversionRun {
    int result = -1;
    bool destinationExists = false;
    Bytes output;  // the destination's bytes when it exists
    std::string stdoutText;
};

class ConversionTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // The work files left in the temporary folder.
    std::vector<std::string> LeftoverWorkFiles() const;

    ConversionRun Run1to0(const Bytes& source);
    ConversionRun RunSysex(const Bytes& source);

    RecordingHost host_;
    test::TempDir folder_{"sorvane-midi"};
    const std::string dir_ = folder_.Path();
    std::string tmp_;

  private:
    test::ScopedEnv env_;
};

// "MThd", length 6, format 0, one track, `division`: the header of every converted file.
Bytes Format0Header(std::uint16_t division = 96);
// The converted file: that header, "MTrk", the body's length, the body.
Bytes Format0File(const Bytes& body, std::uint16_t division = 96);

}  // namespace midi_test
