// kvctl end to end: the program is run as a user would run it, against a kvsim
// process or its own --simulate camera, and judged by its output and status.
#include "camctl.h"
#include "kvctl_child.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace kvctltest;

constexpr const char *kModel = "QS-D1024-80-CL-8";  // 8 bit, two LUT slots of 1024

// A kvsim process serving one camera; its port stays open between kvctl runs.
class KvsimProcess : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh kvsim for each test, so one test's writes never reach another. simArgs() is
        // virtual so that a derived fixture changes only the options.
        sim_ = std::make_unique<Child>(KVSIM_PATH, simArgs());
        port = sim_->readLine(10000);
        // A fatal failure in SetUp skips the test body, so no test runs without a port.
        ASSERT_FALSE(port.empty()) << "kvsim printed no port";
    }
    void TearDown() override {
        // kvsim has exited before the next test's SetUp starts another one.
        kill(sim_->pid(), SIGTERM);
        sim_->finish();
    }
    Result run(std::vector<std::string> args) {
        // "-p PORT" is prepended, so it also comes ahead of options such as --strict that the
        // cases put before the command.
        args.insert(args.begin(), {"-p", port});
        return kvctl(args);
    }
    virtual std::vector<std::string> simArgs() const { return {"--model", kModel}; }
    std::string port;

private:
    std::unique_ptr<Child> sim_;
};

// The same camera behind a network serial server on the loopback interface.
class KvsimTcpProcess : public KvsimProcess {
protected:
    std::vector<std::string> simArgs() const override { return {"--model", kModel, "--tcp", "0"}; }
};

// The rows `settings save` must carry: every visible row with a setter, and
// the times.
std::vector<std::string> writableRows() {
    // FrameTime and ExposureTime are added by name, ahead of the list rows. Only their presence in
    // the file is checked, so their order here does not matter.
    std::vector<std::string> names{"FrameTime", "ExposureTime"};
    // The list ends at an entry whose name is null. Rows flagged PS_HIDDEN in source, and rows
    // without a setter, are skipped.
    for (const CameraProperty *p = getPropertyList(); p->name != nullptr; ++p)
        if (p->setter != nullptr && (p->source & PS_HIDDEN) == 0) names.emplace_back(p->name);
    return names;
}

TEST_F(KvsimProcess, SettingsRoundTripRestoresEveryWritableProperty) {
    const std::string saved = tempPath("saved.txt"), changed = tempPath("changed.txt"),
                      restored = tempPath("restored.txt");
    // Sets every writable row to a chosen value, so the saved file records values this test
    // controls.
    Result r = run({"set", "LinePause=20", "IVoltageOffsetL=0x4000", "IVoltageOffsetH=0x6000", "IVoltageSkim=0x2000",
                    "LineHopping=3", "WOI=448,16,128,200", "FrameTime=0.1", "ExposureTime=0.005", "MROI=1",
                    "TriggerMode=0x42", "DigitalGain=2", "ActiveLUT=1"});
    ASSERT_EQ(r.status, 0) << describe(r);
    r = run({"settings", "save", saved});
    ASSERT_EQ(r.status, 0) << describe(r);
    std::string text = readFile(saved);
    // The leading newline and the trailing " = " anchor each match to a whole row name at the
    // start of a line.
    for (const std::string &name : writableRows())
        EXPECT_NE(text.find("\n" + name + " = "), std::string::npos) << name << " missing from\n" << text;
    // The times as they were set, after the window and the frame first: they load back as they are.
    EXPECT_NE(text.find("\nWOI = 448,16,128,200\nFrameTime = 0.1\nExposureTime = 0.005\n"), std::string::npos) << text;

    // Every property changed to something else...
    r = run({"set", "LinePause=40", "IVoltageOffsetL=0x1000", "IVoltageOffsetH=0x1040", "IVoltageSkim=0x3000",
             "LineHopping=1", "WOI=0,0,1024,1024", "FrameTime=0.2", "ExposureTime=0.01", "MROI=0",
             "TriggerMode=0x81", "DigitalGain=1", "ActiveLUT=0"});
    ASSERT_EQ(r.status, 0) << describe(r);
    ASSERT_EQ(run({"settings", "save", changed}).status, 0);
    // The two saves must line up row by row. Index 0 is skipped, so the first line may be the same
    // in both files while every later line must differ.
    std::vector<std::string> before = lines(text), after = lines(readFile(changed));
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 1; i < before.size(); ++i) EXPECT_NE(before[i], after[i]) << "the second set left this alone";

    // ...and back from the file.
    r = run({"settings", "load", saved});
    ASSERT_EQ(r.status, 0) << describe(r);
    ASSERT_EQ(run({"settings", "save", restored}).status, 0);
    // Byte-for-byte equality with the first save shows that the load put back every row, the times
    // included.
    EXPECT_EQ(readFile(restored), text);
    for (const auto &p : {saved, changed, restored}) std::remove(p.c_str());
}

TEST_F(KvsimProcess, SettingsFilesAreCheckedBeforeAnythingIsApplied) {
    struct Case {
        std::string content;
        const char *message;
    } cases[] = {
        {std::string("LinePause = 30\nLineHopping = 2\0 junk\n", 37), "contains a NUL byte"},
        {"LinePause = 30\nNoSuch = 1\n", "Unknown camera property"},
        {"LinePause = 30\nMinExposure = 1\n", "cannot be written"},
        {"LinePause = 30\nWOI = 1,2,x,4\n", "expected integers"},
        {"LinePause = 30\nLinePause = 31\n", "given twice"},
        {"LinePause = 30\njust text\n", "Name = value"},
    };
    const std::string file = tempPath("bad.txt");
    // Every file opens with a valid LinePause line. LinePause still reading 8 afterwards therefore
    // shows that the whole file was checked before its first row was written.
    for (const Case &c : cases) {
        // The temporary ofstream truncates the file and closes it at the end of the statement,
        // before kvctl reads it.
        std::ofstream(file) << c.content;
        Result r = run({"settings", "load", file});
        EXPECT_NE(r.status, 0) << c.content;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.content << describe(r);
        Result lp = run({"get", "LinePause"});
        EXPECT_EQ(lp.out, "LinePause = 8\n") << "applied although the file was refused: " << c.content;
    }
    std::remove(file.c_str());
}

TEST_F(KvsimProcess, InfoListsTheVisibleRowsRightAligned) {
    Result r = run({"info"});
    ASSERT_EQ(r.status, 0) << describe(r);
    // The camera's identity, then the rows with the times after the window.
    std::vector<std::string> expected{"Model", "TypeCode", "Serial"};
    // The three identity rows come first. Then each visible list row follows in list order, with
    // FrameTime and ExposureTime inserted right after WOI.
    for (const CameraProperty *p = getPropertyList(); p->name != nullptr; ++p) {
        if ((p->source & PS_HIDDEN) == 0) expected.emplace_back(p->name);
        if (std::string(p->name) == "WOI") expected.insert(expected.end(), {"FrameTime", "ExposureTime"});
    }
    auto got = lines(r.out);
    ASSERT_EQ(got.size(), expected.size()) << r.out;
    for (size_t i = 0; i < got.size(); ++i) {
        // Names are right-aligned in 24 columns and followed by ": ". For example, "Model" (5
        // letters) gets 24 - 5 = 19 leading spaces.
        std::string head = std::string(24 - expected[i].size(), ' ') + expected[i] + ": ";
        EXPECT_EQ(got[i].substr(0, head.size()), head);
    }
    EXPECT_NE(r.out.find("            CameraClass: QS_Devoduz1\n"), std::string::npos) << r.out;
    // rfind with position 0 returns 0 only when the output begins with this line.
    EXPECT_EQ(r.out.rfind("                   Model: QS-D1024-80-CL-8\n", 0), 0u) << r.out;
}

TEST_F(KvsimTcpProcess, ACameraBehindANetworkSerialServerWorksLikeOneOnATty) {
    ASSERT_EQ(port.rfind("socket://127.0.0.1:", 0), 0u) << port;
    Result r = run({"info"});
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_NE(r.out.find("            CameraClass: QS_Devoduz1\n"), std::string::npos) << r.out;
    ASSERT_EQ(run({"set", "LinePause=21"}).status, 0);
    r = run({"get", "LinePause"});
    EXPECT_EQ(r.out, "LinePause = 21\n") << describe(r);
}

TEST_F(KvsimProcess, ErrorsAreReportedWithTheLibrarysMessage) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char *message;
    } cases[] = {
        {{"get", "NoSuchThing"}, 1, "Unknown camera property"},
        {{"set", "MinExposure=1"}, 1, "Property is ReadOnly!"},
        {{"set", "LinePause=twenty"}, 2, "expected an integer"},
        {{"set", "WOI=1,2,3"}, 1, "Property value type mismatch!"},
        {{"set", "DigitalGain=3"}, 2, "DigitalGain: 3 is outside 1..2; nothing was set"},
        {{"reg", "read", "64"}, 2, "register must be 0..63"},
        {{"reg", "write", "12", "256"}, 2, "value must be 0..255"},
        {{"eeprom", "read", "2048"}, 2, "address must be 0..2047"},
        {{"lut", "read", "2", "/dev/null"}, 2, "the camera has 2 LUT slot"},
        // Input files are read with their errors and a size limit.
        {{"lut", "write", "ram", "/tmp"}, 1, "is a directory"},
        {{"lut", "write", "ram", "/dev/zero"}, 1, "larger than"},
        {{"lut", "write", "ram", "/nonexistent/lut.bin"}, 1, "No such file"},
        {{"settings", "load", "/tmp"}, 1, "is a directory"},
        {{"settings", "load", "/dev/zero"}, 1, "larger than"},
        // Numbers parse completely.
        {{"eeprom", "read", "0x0x5"}, 2, "address must be 0..2047"},
        {{"reg", "read", "0x-5"}, 2, "register must be 0..63"},
        {{"frobnicate"}, 2, "unknown command"},
    };
    // The cases expect status 2 where the request is refused while the arguments are checked, and
    // 1 where the library or the reading of a file fails. For example, "0x0x5" must be refused as
    // a whole rather than read as its prefix 0x0, which would be a valid address.
    for (const Case &c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << "\n" << describe(r);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[0] << "\n" << describe(r);
    }
}

// Values outside a property's range are refused before anything is sent, with
// the range: the camera would take them as other values.
TEST_F(KvsimProcess, ValuesOutsideTheirRangeAreRefusedBeforeAnythingIsSent) {
    struct Case {
        const char *assignment, *message;
    } cases[] = {
        {"TriggerMode=300", "TriggerMode: 300 is not a trigger mode: a source 0..3, plus 0x40 and 0x80"},
        {"TriggerMode=0x30", "TriggerMode: 48 is not a trigger mode"},
        {"LinePause=1000", "LinePause: 1000 is outside 8..255"},
        {"LinePause=-5", "LinePause: -5 is outside 8..255"},
        {"IVoltageSkim=99999", "IVoltageSkim: 99999 is outside 0..65535"},
        {"LineHopping=0", "LineHopping: 0 is outside 1..255"},
        {"MROI=2", "MROI: 2 is outside 0..1"},
        {"ActiveLUT=2", "ActiveLUT: 2 is outside 0..1"},
        {"WOI=1000,0,100,100", "WOI: 1000,0,100,100 does not lie on the 1024 x 1024 sensor"},
        {"FrameTime=1", "FrameTime: 1 is outside 1.28e-05..0.838861 seconds"},
        {"ExposureTime=0.000001", "ExposureTime: 1e-06 is outside 1e-05..0.81"},
    };
    for (const Case &c : cases) {
        // The line pause before it is not sent either.
        Result r = run({"set", "LinePause=30", c.assignment});
        EXPECT_EQ(r.status, 2) << describe(r);
        // The check at position 0 requires stderr to begin with "kvctl: " and the message. ";
        // nothing was set" is checked separately because it comes after the range.
        EXPECT_EQ(r.err.rfind(std::string("kvctl: ") + c.message, 0), 0u) << describe(r);
        EXPECT_NE(r.err.find("; nothing was set\n"), std::string::npos) << describe(r);
        // Every case runs its own kvctl against the same simulator, so a LinePause=30 that reached
        // the camera would still read 30 here instead of 8.
        EXPECT_EQ(run({"get", "LinePause"}).out, "LinePause = 8\n") << c.assignment;
    }
}

// A value the camera takes as another one is reported after reading it back;
// --strict makes that exit 3, for set and for settings load.
TEST_F(KvsimProcess, AdjustedValuesAreReported) {
    const std::string file = tempPath("adjusted.txt");
    std::ofstream(file) << "# a window off the 4-column grid\nWOI = 1,2,30,40\nLinePause = 20\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"set", "WOI=1,2,30,40"}, 0, "kvctl: WOI: 1,2,30,40 was taken as 0,2,32,40\n"},
        {{"--strict", "set", "WOI=1,2,30,40"}, 3, "kvctl: WOI: 1,2,30,40 was taken as 0,2,32,40\n"},
        // The DAC keeps the top 10 bits of a voltage word.
        {{"--strict", "set", "IVoltageSkim=0x4001"}, 3, "kvctl: IVoltageSkim: 0x4001 was taken as 16384\n"},
        {{"--strict", "set", "IVoltageSkim=0x4040", "ExposureTime=0.005"}, 0, ""},
        {{"settings", "load", file}, 0, "kvctl: " + file + ":2: WOI: 1,2,30,40 was taken as 0,2,32,40\n"},
        {{"--strict", "settings", "load", file}, 3, "kvctl: " + file + ":2: WOI: 1,2,30,40 was taken as 0,2,32,40\n"},
    };
    for (const Case &c : cases) {
        Result r = run(c.args);
        // The same adjustment message comes with status 0 without --strict and 3 with it. 0x4040
        // has its low 6 bits clear, so the top 10 bits keep it exactly and stderr stays empty even
        // under --strict, whereas 0x4001 loses its low bit and becomes 0x4000 = 16384.
        EXPECT_EQ(r.status, c.status) << describe(r);
        EXPECT_EQ(r.err, c.message) << describe(r);
    }
    // The cases share one simulator, so this reads back the last load: WOI adjusted to 0,2,32,40
    // and LinePause 20.
    EXPECT_EQ(run({"get", "WOI", "LinePause"}).out, "WOI = 0,2,32,40\nLinePause = 20\n");
    std::remove(file.c_str());
}

TEST_F(KvsimProcess, RegistersAndEepromBytes) {
    ASSERT_EQ(run({"reg", "write", "33", "0x05"}).status, 0);
    Result r = run({"reg", "read", "33"});
    // The value is shown as two-digit hex and then in decimal.
    EXPECT_EQ(r.out, "reg 33 = 0x05 (5)\n") << describe(r);
    // 18 bytes span two 16-byte rows, starting at addresses 0000 and 0010, so exactly two lines
    // are printed.
    r = run({"eeprom", "read", "0", "18"});
    ASSERT_EQ(r.status, 0) << describe(r);
    auto l = lines(r.out);
    ASSERT_EQ(l.size(), 2u) << r.out;
    EXPECT_EQ(l[0].substr(0, 8), "0000: 06") << "size code 6 of a 2048-byte EEPROM";
    EXPECT_EQ(l[1].substr(0, 5), "0010:");
}

TEST_F(KvsimProcess, LUTFilesGoBothWays) {
    const std::string in = tempPath("lut_in.bin"), out = tempPath("lut_out.bin"), bad = tempPath("lut_bad.bin");
    std::string data(1024, '\0');
    // Bytes descend from 255 to 0, repeated four times over 1024 entries, so a shifted or
    // truncated read-back would not compare equal.
    for (size_t k = 0; k < data.size(); ++k) data[k] = static_cast<char>(255 - k % 256);
    std::ofstream(in, std::ios::binary) << data;
    // The RAM LUT and slot 1 are both written and read back from the same file.
    for (const char *target : {"ram", "1"}) {
        Result r = run({"lut", "write", target, in});
        ASSERT_EQ(r.status, 0) << target << describe(r);
        EXPECT_NE(r.err.find("100%"), std::string::npos) << "no progress shown\n" << r.err;
        r = run({"lut", "read", target, out});
        ASSERT_EQ(r.status, 0) << target << describe(r);
        EXPECT_EQ(readFile(out), data) << target;
    }
    // 100 bytes is not the 1024 entries the LUT holds, so the write must fail with status 1 and
    // name the size.
    std::ofstream(bad, std::ios::binary) << std::string(100, 'x');
    Result r = run({"lut", "write", "ram", bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("holds 100 bytes"), std::string::npos) << describe(r);
    for (const auto &p : {in, out, bad}) std::remove(p.c_str());
}

// Everything but the "% Date" line, which the day of writing decides.
std::string withoutDate(const std::string &text) {
    std::string out;
    for (const std::string &l : lines(text))
        if (l.rfind("% Date", 0) != 0) out += l + "\n";
    return out;
}

TEST_F(KvsimProcess, SplineLUTsAsHexFilesGoBothWays) {
    const std::string curve = tempPath("curve.hex"), back = tempPath("back.hex"), nocam = tempPath("nocam.hex"),
                      small = tempPath("small.hex");
    // The depth comes from the camera: 1024 entries.
    Result r = run({"lut", "spline", "0,0", "0.3,0.6", "1,1", "-o", curve});
    ASSERT_EQ(r.status, 0) << describe(r);
    std::string text = readFile(curve);
    EXPECT_NE(text.find("\n% Type : LUT 1/1024\n"), std::string::npos) << text.substr(0, 200);
    for (const char *target : {"ram", "1"}) {
        r = run({"lut", "write", target, curve});
        ASSERT_EQ(r.status, 0) << target << describe(r);
        r = run({"lut", "read", target, back});
        ASSERT_EQ(r.status, 0) << target << describe(r);
        // Read-back is written as a new file, so only the Date line may differ from the generated
        // curve.
        EXPECT_EQ(withoutDate(readFile(back)), withoutDate(text)) << target;
    }
    // The camera's depth is 10: the same file comes without a camera with --depth 10.
    r = kvctl({"lut", "spline", "--depth", "10", "0,0", "0.3,0.6", "1,1", "-o", nocam});
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(withoutDate(readFile(nocam)), withoutDate(text));

    // With no points the default curve is used, and depth 8 gives 2^8 = 256 entries, which the
    // 1024-entry LUT refuses.
    ASSERT_EQ(kvctl({"lut", "spline", "--depth", "8", "-o", small}).status, 0);
    r = run({"lut", "write", "ram", small});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("holds 256 entries; the LUT has 1024"), std::string::npos) << describe(r);
    for (const auto &p : {curve, back, nocam, small}) std::remove(p.c_str());
}

TEST_F(KvsimProcess, PortsListsWhatComioOffers) {
    // setenv in this process is inherited by the kvctl child, and the variable is removed right
    // after, so later runs do not see it.
    setenv("COMIO_PORTS", port.c_str(), 1);
    Result r = kvctl({"ports"});
    unsetenv("COMIO_PORTS");
    ASSERT_EQ(r.status, 0) << describe(r);
    auto l = lines(r.out);
    EXPECT_NE(std::find(l.begin(), l.end(), port), l.end()) << r.out;
    // A port given with -p is a real one, whatever is on it.
    r = kvctl({"-p", port, "ports"});
    ASSERT_EQ(r.status, 0) << describe(r);
    // A port named with -p is listed without the "(simulated)" mark even though kvsim serves it.
    EXPECT_EQ(r.out.find("(simulated)"), std::string::npos) << r.out;
    r = kvctl({"--simulate", kModel, "ports"});
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_NE(r.out.find(" (simulated)\n"), std::string::npos) << r.out;
}

TEST(KvctlSpline, DefaultPointsWithoutACamera) {
    Result r = kvctl({"lut", "spline", "--depth", "8", "-o", "-"});
    ASSERT_EQ(r.status, 0) << describe(r);
    // Depth 8 gives 2^8 = 256 one-byte entries, written to stdout by "-o -". The entries run from
    // 0 at the first to 255 at the last.
    ASSERT_EQ(r.out.size(), 256u);
    EXPECT_EQ(static_cast<uint8_t>(r.out[0]), 0);
    EXPECT_EQ(static_cast<uint8_t>(r.out[255]), 255);
}

TEST(KvctlSpline, BadRequestsAreRefusedBeforeAnythingIsWritten) {
    const std::string out = tempPath("refused.bin");
    struct Case {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"0,0", "0.5,0.5", "0.4,0.8", "1,1"}, "point 3 (0.4,0.8): x must rise above that of point 2"},
        {{"0,0", "0.5,1.2", "1,1"}, "point 2 (0.5,1.2): coordinates must lie in 0..1"},
        {{"0,0", "0.5,nan", "1,1"}, "point 2 (0.5,nan): not a finite number"},
        {{"0,0", "0.5;0.5", "1,1"}, "point 2 \"0.5;0.5\" is not X,Y"},
        {{"0.1,0", "1,1"}, "point 1 (0.1,0): the first point must have x = 0"},
        {{"0,0", "0.9,1"}, "the last point must have x = 1"},
        {{"0,0"}, "needs 2 to 16 points, got 1"},
        {{"--depth", "0"}, "--depth must be 1..15"},
        {{"--set", "x", "0,0", "1,1"}, "either --set NAME or points"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args{"lut", "spline"};
        // Every case except the --depth one gets "--depth 8", so kvctl reaches the check named in
        // the message instead of asking for a depth.
        if (c.args[0] != "--depth") args.insert(args.end(), {"--depth", "8"});
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", out});
        Result r = kvctl(args);
        EXPECT_NE(r.status, 0) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << describe(r);
        // access() failing means no file exists, so kvctl wrote nothing, not even an empty file.
        EXPECT_NE(access(out.c_str(), F_OK), 0) << "a file was written for: " << c.message;
    }
    // Without -p and without --depth, kvctl has no camera to take the depth from.
    Result r = kvctl({"lut", "spline", "-o", out});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("needs --depth D when no camera is given"), std::string::npos) << describe(r);
    r = kvctl({"lut", "spline", "--depth", "8"});
    EXPECT_NE(r.err.find("needs -o FILE"), std::string::npos) << describe(r);
}

TEST(KvctlEepromRecovery, RawProgrammingRepairsACameraThatNoLongerOpens) {
    const std::string good = tempPath("good.hex"), flipped = tempPath("flipped.hex");
    {
        // This scope ends the sound kvsim before the broken one starts. Its dump is both the
        // repair file and the base of the damaged copy.
        Kvsim sound({"--model", kModel, "--serial", "4242"});
        ASSERT_FALSE(sound.port.empty());
        Result r = kvctl({"-p", sound.port, "eeprom", "dump", good});
        ASSERT_EQ(r.status, 0) << describe(r);
    }
    // The same dump with one flipped bit at address 0: size code 0x86 (4096 bytes).
    std::string text = readFile(good);
    // The row for address 0 begins with "\n000: 06 ". Adding 6 skips the newline and "000: " to
    // reach the two hex digits of byte 0.
    auto at = text.find("\n000: 06 ");
    ASSERT_NE(at, std::string::npos) << text.substr(0, 200);
    text.replace(at + 6, 2, "86");
    std::ofstream(flipped) << text;

    // A camera whose size code puts its header out of reach opens nowhere.
    Kvsim broken({"--model", kModel, "--serial", "4242", "--header", "size4096"});
    ASSERT_FALSE(broken.port.empty());
    Result r = kvctl({"-p", broken.port, "info"});
    EXPECT_EQ(r.status, 1) << describe(r);
    r = kvctl({"-p", broken.port, "eeprom", "program", good});
    EXPECT_EQ(r.status, 1) << describe(r);
    EXPECT_NE(r.err.find("add --raw"), std::string::npos) << describe(r);

    // The structure check refuses the damaged file, --force or not.
    for (std::vector<std::string> extra : {std::vector<std::string>{}, {"--force"}}) {
        std::vector<std::string> args{"-p", broken.port, "eeprom", "program", flipped, "--raw"};
        args.insert(args.end(), extra.begin(), extra.end());
        r = kvctl(args);
        EXPECT_EQ(r.status, 1) << describe(r);
        EXPECT_NE(r.err.find("refused: byte 0 holds size code 0x86, which means 4096 bytes, but the file holds 2048"),
                  std::string::npos)
            << describe(r);
        EXPECT_EQ(r.out.find("programmed"), std::string::npos) << describe(r);
    }

    // The raw open programs the sound file; the camera then opens again.
    r = kvctl({"-p", broken.port, "eeprom", "program", good, "--raw"});
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_NE(r.err.find("the file belongs to a QS-D1024-80-CL-8, type code 0010, serial 00004242"),
              std::string::npos)
        << describe(r);
    // A normal open now works and reads back serial 4242.
    r = kvctl({"-p", broken.port, "get", "Serial"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_NE(r.out.find("4242"), std::string::npos) << describe(r);
    std::remove(good.c_str());
    std::remove(flipped.c_str());
}

TEST(KvctlSimulate, StoredConfigurationWithProgress) {
    Result r = kvctl({"--simulate", kModel, "save-config"});
    ASSERT_EQ(r.status, 0) << describe(r);
    // Both the 0% and the 100% progress steps must appear on stderr.
    EXPECT_NE(r.err.find("saving configuration: 0%"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("saving configuration: 100%"), std::string::npos) << r.err;
}

TEST(KvctlSimulate, SettingsOfMissingFeaturesAreLeftOut) {
    // A 10-bit camera without a LUT: no digital gain, no LUT to select.
    const std::string file = tempPath("tenbit.txt");
    Result r = kvctl({"--simulate", "QS-D1024-28-CL-10", "settings", "save", file});
    ASSERT_EQ(r.status, 0) << describe(r);
    std::string text = readFile(file);
    EXPECT_NE(text.find("# DigitalGain: not available"), std::string::npos) << text;
    EXPECT_NE(text.find("# ActiveLUT: not available"), std::string::npos) << text;
    EXPECT_NE(text.find("\nWOI = 0,0,1024,1024\n"), std::string::npos) << text;
    // The saved file loads back because it names DigitalGain and ActiveLUT only in comment lines.
    r = kvctl({"--simulate", "QS-D1024-28-CL-10", "settings", "load", file});
    EXPECT_EQ(r.status, 0) << describe(r);
    // A file that names one of them is refused before anything is written.
    std::ofstream(file) << "LinePause = 30\nDigitalGain = 1\n";
    r = kvctl({"--simulate", "QS-D1024-28-CL-10", "settings", "load", file});
    EXPECT_EQ(r.status, 1) << describe(r);
    EXPECT_EQ(r.err, "kvctl: " + file + ":2: DigitalGain: not available on this camera; nothing was changed\n");
    std::remove(file.c_str());
}

TEST(KvctlSimulate, TimeoutScaleTakesANumberFromOneUp) {
    struct Case {
        std::vector<std::string> option;
        int status;
    } cases[] = {
        {{"--timeout-scale", "20"}, 0},
        {{"--timeout-scale", "1.5"}, 0},
        {{"--timeout-scale", "0.5"}, 2},
        {{"--timeout-scale", "slow"}, 2},
        {{"--timeout-scale", "2000"}, 2},
        {{"--timeout-scale"}, 2},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"--simulate", kModel};
        args.insert(args.end(), c.option.begin(), c.option.end());
        // Cases that give a value end with info. The case with the option alone puts nothing after
        // it, so the missing value is what kvctl must refuse.
        if (c.option.size() == 2) args.push_back("info");
        Result r = kvctl(args);
        EXPECT_EQ(r.status, c.status) << c.option.back() << "\n" << describe(r);
        if (c.status == 2) {
            EXPECT_NE(r.err.find("--timeout-scale"), std::string::npos) << describe(r);
        }
    }
}

TEST(KvctlSimulate, UnknownModelsAreNamed) {
    Result r = kvctl({"--simulate", "QS-NOPE", "info"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown camera model \"QS-NOPE\""), std::string::npos) << describe(r);
    // The refusal lists the known models, kModel among them.
    EXPECT_NE(r.err.find(kModel), std::string::npos) << "the known models are listed";
}

TEST(KvctlSimulate, CtrlCCancelsThroughTheLibrary) {
    // A factory restore writes 512 EEPROM bytes and takes seconds.
    Child child(KVCTL_PATH, {"--simulate", kModel, "restore-default"});
    // Interrupt once the restore is under way, however long the start took.
    ASSERT_TRUE(child.waitForErr("restoring factory settings: 0%", 30000)) << "no progress shown";
    // SIGINT goes to kvctl only. finish() reports 130 whether kvctl exits with 130 or is killed by
    // SIGINT (2).
    kill(child.pid(), SIGINT);
    Result r = child.finish();
    EXPECT_EQ(r.status, 130) << describe(r);
    EXPECT_NE(r.err.find("User has cancelled action"), std::string::npos) << describe(r);
    // The absence of a 100% line shows the restore stopped before it finished.
    EXPECT_EQ(r.err.find("restoring factory settings: 100%"), std::string::npos) << "it ran to the end\n" << r.err;
}

}  // namespace
