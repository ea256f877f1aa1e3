/*
 * Runs a conversion on a test's bytes and gathers its result, printed text and destination file;
 * also builds the format 0 file to expect. Both runners share one template that works through
 * files in the test's own folder. SetUp must run first, as it points TMP into that folder and
 * installs the recording host.
 */
#include "conversion_fixture.h"

#include <filesystem>

#include "midi/1to0.h"
#include "midi/SysexToMidi.h"
#include "platform/folder_listing.h"

namespace midi_test {

void ConversionTest::SetUp() {
    tmp_ = dir_ + "/tmp";
    std::filesystem::create_directory(tmp_);
    env_.Set("TMP", tmp_);
    ui::SetHost(&host_);
}

void ConversionTest::TearDown() {
    // host_ dies with the fixture, so the pointer set in SetUp must not outlive it.
    ui::SetHost(nullptr);
}

std::vector<std::string> ConversionTest::LeftoverWorkFiles() const {
    std::vector<std::string> names;
    for (const auto& e : platform::ListDir(tmp_)) names.push_back(e.name);
    return names;
}

namespace {

template <typename Convert>
ConversionRun RunConversion(const std::string& dir, const Bytes& source, Convert convert) {
    std::string in = dir + "/source";
    std::string out = dir + "/converted";
    // A test may convert repeatedly in one folder; an earlier result left here would pass for this
    // run's output.
    std::filesystem::remove(out);
    EXPECT_TRUE(WriteFileBytes(in, source));
    ConversionRun run;
    testing::internal::CaptureStdout();
    run.result = convert(in, out);
    run.stdoutText = testing::internal::GetCapturedStdout();
    if (auto bytes = ReadFileBytes(out)) {
        run.destinationExists = true;
        run.output = std::move(*bytes);
    }
    return run;
}

}  // namespace

ConversionRun ConversionTest::Run1to0(const Bytes& source) {
    return RunConversion(dir_, source, [](const std::string& in, const std::string& out) {
        return midi::ConvertType1ToType0(in, out);
    });
}

ConversionRun ConversionTest::RunSysex(const Bytes& source) {
    return RunConversion(dir_, source, [](const std::string& in, const std::string& out) {
        return midi::ConvertSysexToMidi(in, out);
    });
}

Bytes Format0Header(std::uint16_t division) {
    return Cat({Ascii("MThd"), Be32(6), Be16(0), Be16(1), Be16(division)});
}

// A 4-byte body, End of Track alone, gives 14 + 8 + 4 = 26 bytes.
Bytes Format0File(const Bytes& body, std::uint16_t division) {
    return Cat({Format0Header(division), Ascii("MTrk"),
                Be32(static_cast<std::uint32_t>(body.size())), body});
}

}  // namespace midi_test
