// One kvctl for both camera families: the program is run against simulated
// cameras of each family served by this test process, finds their family by
// itself, and names the port when no camera answers.
#include "camera1024.h"
#include "comio.h"
#include "pic640.h"
#include "pty_pair.h"
#include "pty_server.h"
#include "reply_waits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sys/ioctl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

struct Result {
    int status = -1;
    std::string out, err;
};

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string tempPath(const std::string &name) {
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/kvctl_families_" + std::to_string(getpid()) + "_" + name;
}

// Starts kvctl with its output in the files `out` and `err`; its pid, or -1.
pid_t spawnKvctl(const std::vector<std::string> &args, const std::string &out, const std::string &err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char *> argv{const_cast<char *>(KVCTL_PATH)};
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, KVCTL_PATH, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for a kvctl started by spawnKvctl and collects its output.
Result waitKvctl(pid_t pid, const std::string &out, const std::string &err) {
    Result r;
    if (pid > 0) {
        int ws = 0;
        waitpid(pid, &ws, 0);
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    }
    r.out = readFile(out);
    r.err = readFile(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

// Runs kvctl with its output in files; the simulators keep serving meanwhile.
Result kvctl(const std::vector<std::string> &args) {
    const std::string out = tempPath("out"), err = tempPath("err");
    return waitKvctl(spawnKvctl(args, out, err), out, err);
}

std::string describe(const Result &r) {
    return "status " + std::to_string(r.status) + "\n--- stdout\n" + r.out + "--- stderr\n" + r.err;
}

// A camera of each family on its own pseudo-terminal.
class BothFamilies : public ::testing::Test {
protected:
    kvsim::Camera1024 cam1024{10};
    kvsim::Pic640 cam640{18, 1500};
    kvsim::PtyServer server1024{cam1024};
    kvsim::PtyServer server640{cam640};

    struct Family {
        const char *name;
        std::string port;
        const char *model;
        const char *cameraClass;
    };
    std::vector<Family> families() const {
        return {{"1024", server1024.slavePath(), "QS-D1024-80-CL-8", "QS_Devoduz1"},
                {"640", server640.slavePath(), "QS-D640-66-CL-10", "QS_640"}};
    }
};

TEST_F(BothFamilies, InfoSettingsAndEepromDumpFromOneBinary) {
    for (const Family &f : families()) {
        SCOPED_TRACE(std::string(f.name) + " family on " + f.port);
        Result r = kvctl({"-p", f.port, "info"});
        ASSERT_EQ(r.status, 0) << describe(r);
        EXPECT_NE(r.out.find(std::string("CameraClass: ") + f.cameraClass), std::string::npos) << r.out;

        // Saved settings load back and leave the camera as it was.
        const std::string saved = tempPath("saved.txt"), again = tempPath("again.txt");
        r = kvctl({"-p", f.port, "settings", "save", saved});
        ASSERT_EQ(r.status, 0) << describe(r);
        r = kvctl({"-p", f.port, "settings", "load", saved});
        EXPECT_EQ(r.status, 0) << describe(r) << readFile(saved);
        r = kvctl({"-p", f.port, "settings", "save", again});
        ASSERT_EQ(r.status, 0) << describe(r);
        EXPECT_EQ(readFile(again), readFile(saved));

        const std::string dump = tempPath("dump.hex");
        r = kvctl({"-p", f.port, "eeprom", "dump", dump});
        ASSERT_EQ(r.status, 0) << describe(r);
        EXPECT_NE(readFile(dump).find("% Serial"), std::string::npos);
        for (const auto &p : {saved, again, dump}) std::remove(p.c_str());
    }
}

// Exposure and frame time as properties on both families: the 640 family's
// frame time follows from its exposure and cannot be set.
TEST_F(BothFamilies, ExposureAndFrameTimeAsProperties) {
    const std::string p1024 = server1024.slavePath(), p640 = server640.slavePath();
    struct Case {
        std::string port;
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {p1024, {"set", "FrameTime=0.1", "ExposureTime=0.005"}, 0, "", ""},
        {p1024, {"get", "ExposureTime", "FrameTime"}, 0, "ExposureTime = 0.005\nFrameTime = 0.1\n", ""},
        // Longer than the frame holds: the frame grows with it, and says so.
        {p1024, {"set", "ExposureTime=0.2"}, 0, "", "ExposureTime: the frame time was raised to 0.2"},
        {p1024, {"set", "ExposureTime=-0.001"}, 2, "", "ExposureTime: -0.001 is negative; nothing was set"},
        {p1024, {"set", "FrameTime=-1"}, 2, "", "FrameTime: -1 is negative"},
        {p1024, {"set", "ExposureTime=5"}, 2, "", "ExposureTime: 5 is outside 1e-05..0.81"},
        // The 640 family counts the exposure in lines of 11.6 us.
        {p640, {"set", "ExposureTime=0.004"}, 0, "", "ExposureTime: 0.004 was taken as 0.0039"},
        {p640, {"--strict", "set", "ExposureTime=0.004"}, 3, "", "ExposureTime: 0.004 was taken as 0.0039"},
        {p640, {"get", "SensorExposure"}, 0, "SensorExposure = 0.0039", ""},
        {p640, {"get", "ExposureTime"}, 0, "ExposureTime = 0.0039", ""},
        {p640, {"set", "FrameTime=0.02"}, 1, "", "FrameTime cannot be set: the 640 family has no frame time of its own"},
        {p640, {"set", "ExposureTime=-1"}, 2, "", "ExposureTime: -1 is negative"},
        {p640, {"set", "SensorExposure=2"}, 2, "", "SensorExposure: 2 is outside 4e-05..1.56"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args{"-p", c.port};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = kvctl(args);
        SCOPED_TRACE(c.port + " " + c.args[0] + " " + c.args[1] + "\n" + describe(r));
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.out.find(c.out), std::string::npos);
        EXPECT_NE(r.err.find(c.err), std::string::npos);
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "");
        }
    }
    // Info shows the identity first and the times after the window; the 640
    // family's exposure is its SensorExposure row.
    struct Shown {
        std::string port, model, typeCode, serial;
        bool exposureRow;
    } shown[] = {{p1024, "QS-D1024-80-CL-8", "10", "1000", true}, {p640, "QS-D640-66-CL-10", "18", "1500", false}};
    for (const Shown &f : shown) {
        Result r = kvctl({"-p", f.port, "info"});
        ASSERT_EQ(r.status, 0) << describe(r);
        EXPECT_EQ(r.out.rfind("                   Model: " + f.model + "\n                TypeCode: " + f.typeCode +
                                  "\n                  Serial: " + f.serial + "\n",
                              0),
                  0u)
            << r.out;
        size_t woi = r.out.find("WOI: "), frame = r.out.find("FrameTime: "), exposure = r.out.find("ExposureTime: ");
        EXPECT_LT(woi, frame) << r.out;
        EXPECT_NE(frame, std::string::npos) << r.out;
        EXPECT_EQ(exposure != std::string::npos, f.exposureRow) << r.out;
        if (f.exposureRow) {
            EXPECT_LT(frame, exposure) << r.out;
        }
    }
}

// A settings file with a value outside its property's range changes nothing,
// and the message names the line and the range.
TEST_F(BothFamilies, SettingsOutsideTheirRangeChangeNothing) {
    const std::string p1024 = server1024.slavePath(), p640 = server640.slavePath();
    struct Case {
        std::string port, content, message;
    } cases[] = {
        {p1024, "LinePause = 30\nDigitalGain = 5\n", ":2: DigitalGain: 5 is outside 1..2; nothing was changed"},
        {p1024, "LinePause = 30\n# a comment\nTriggerMode = 300\n", ":3: TriggerMode: 300 is not a trigger mode"},
        {p1024, "WOI = 0,0,512,512\nExposureTime = -0.5\n", ":2: ExposureTime: -0.5 is negative"},
        {p1024, "LinePause = 1000\n", ":1: LinePause: 1000 is outside 8..255"},
        {p640, "GainB = 12\nGainR = 19\n", ":2: GainR: 19 is outside 1..18; nothing was changed"},
        {p640, "VBlank = 0.001\nADCResolution = 9\n", ":2: ADCResolution: 9 is neither 8 nor 10"},
        {p640, "GainB = 12\nWOI = 0,0,641,480\n", ":2: WOI: 0,0,641,480 does not lie on the 640 x 480 sensor"},
    };
    const std::string file = tempPath("range.txt"), before = tempPath("before.txt"), after = tempPath("after.txt");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        ASSERT_EQ(kvctl({"-p", c.port, "settings", "save", before}).status, 0);
        std::ofstream(file) << c.content;
        Result r = kvctl({"-p", c.port, "settings", "load", file});
        EXPECT_EQ(r.status, 1) << describe(r);
        EXPECT_NE(r.err.find(file + c.message), std::string::npos) << describe(r);
        ASSERT_EQ(kvctl({"-p", c.port, "settings", "save", after}).status, 0);
        EXPECT_EQ(readFile(after), readFile(before));
    }
    for (const auto &p : {file, before, after}) std::remove(p.c_str());
}

TEST_F(BothFamilies, FamilyNamedOrDetected) {
    const std::string p1024 = server1024.slavePath(), p640 = server640.slavePath();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string inOut, inErr;
    } cases[] = {
        {{"-p", p640, "--family", "640", "get", "CameraClass"}, 0, "QS_640", ""},
        {{"-p", p1024, "--family", "auto", "get", "CameraClass"}, 0, "QS_Devoduz1", ""},
        // The wrong family speaks the wrong protocol: the library's own error.
        {{"-p", p1024, "--family", "640", "get", "CameraClass"}, 1, "", "Communication timeout!"},
        {{"-p", p1024, "--family", "2048", "info"}, 2, "", "--family takes 1024, 640 or auto"},
    };
    for (const Case &c : cases) {
        // A camera that does not answer is waited for with the real reply waits.
        std::optional<kvtest::RealReplyWaits> real;
        if (c.status == 1) real.emplace();
        Result r = kvctl(c.args);
        EXPECT_EQ(r.status, c.status) << describe(r);
        EXPECT_NE(r.out.find(c.inOut), std::string::npos) << describe(r);
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << describe(r);
    }
}

TEST_F(BothFamilies, PortsProbeNamesFamilyAndModel) {
    kvtest::RealReplyWaits real;  // for the silent port
    kvtest::PtyPair silent;
    setenv("COMIO_PORTS", (server1024.slavePath() + ":" + server640.slavePath() + ":" + silent.slavePath()).c_str(), 1);
    Result r = kvctl({"ports", "--probe"});
    unsetenv("COMIO_PORTS");
    ASSERT_EQ(r.status, 0) << describe(r);
    for (const std::string &line : {server1024.slavePath() + ": 1024 family, QS-D1024-80-CL-8, serial 1000\n",
                                    server640.slavePath() + ": 640 family, QS-D640-66-CL-10, serial 1500\n",
                                    silent.slavePath() + ": no camera answered on " + silent.slavePath() + "\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << "missing: " << line << describe(r);
}

// A camera that refuses a value half-way through a settings file: the values
// written before it, and the refused one, are put back. Of two identical
// cameras the first shows in a dry run which exchange of the load writes the
// refused property; the second refuses exactly that one.
class RefusedLoad : public ::testing::Test {
protected:
    const std::string file = tempPath("load.txt"), before = tempPath("before.txt"), after = tempPath("after.txt");
    void TearDown() override {
        for (const auto &p : {file, before, after}) std::remove(p.c_str());
    }
    // Saves the settings of the camera on `port`; true when that worked.
    bool save(const std::string &port, const std::string &path) {
        Result r = kvctl({"-p", port, "settings", "save", path});
        EXPECT_EQ(r.status, 0) << describe(r);
        return r.status == 0;
    }
    // The load on the refusing camera: refused on `line`, the rest put back.
    void expectPutBack(const std::string &port, const std::string &refused, const std::string &restored) {
        Result r = kvctl({"-p", port, "settings", "load", file});
        EXPECT_EQ(r.status, 1) << describe(r);
        EXPECT_NE(r.err.find("kvctl: " + file + refused + " was refused: "), std::string::npos) << describe(r);
        EXPECT_NE(r.err.find("kvctl: the values from before the load were restored: " + restored + "\n"),
                  std::string::npos)
            << describe(r);
        EXPECT_EQ(r.err.find("could not restore"), std::string::npos) << describe(r);
        ASSERT_TRUE(save(port, after));
        EXPECT_EQ(readFile(after), readFile(before));
    }
};

TEST_F(RefusedLoad, Family1024) {
    kvsim::Camera1024 dry{10}, refusing{10};
    kvsim::PtyServer dryServer{dry}, refusingServer{refusing};
    std::ofstream(file) << "LinePause = 20\nWOI = 448,16,128,200\nFrameTime = 0.1\nExposureTime = 0.005\n"
                           "MROI = 1\nTriggerMode = 0x81\nDigitalGain = 2\n";
    // The trigger mode's write of register 13 is refused with a NAK.
    constexpr uint8_t kStartWrite13 = 0x40 | 13;
    ASSERT_TRUE(save(dryServer.slavePath(), before));
    const size_t start = dry.wireLog().size();
    Result r = kvctl({"-p", dryServer.slavePath(), "settings", "load", file});
    ASSERT_EQ(r.status, 0) << describe(r);
    const auto log = dry.wireLog();
    size_t at = start;
    while (at < log.size() && log[at].host != kStartWrite13) ++at;
    ASSERT_LT(at, log.size()) << "the load wrote no trigger mode";

    ASSERT_TRUE(save(refusingServer.slavePath(), before));
    refusing.injectFault(kvsim::Fault::Nak, 1, static_cast<int>(at - start));
    expectPutBack(refusingServer.slavePath(), ":6: TriggerMode = 0x81",
                  "LinePause, WOI, FrameTime, ExposureTime, MROI, TriggerMode");
}

TEST_F(RefusedLoad, Family640) {
    kvsim::Pic640 dry{18, 1500}, refusing{18, 1500};
    kvsim::PtyServer dryServer{dry}, refusingServer{refusing};
    std::ofstream(file) << "FastMode = 0\nVBlank = 0.001\nGainB = 12\nGainR = 3\nSensorExposure = 0.01\n";
    // The write of GainB (sensor register 0x2B) fails with status 01.
    ASSERT_TRUE(save(dryServer.slavePath(), before));
    const size_t start = dry.commandLog().size();
    Result r = kvctl({"-p", dryServer.slavePath(), "settings", "load", file});
    ASSERT_EQ(r.status, 0) << describe(r);
    const auto log = dry.commandLog();
    size_t at = start;
    while (at < log.size() && log[at].rfind("P 05C 2B ", 0) != 0) ++at;
    ASSERT_LT(at, log.size()) << "the load wrote no GainB";

    ASSERT_TRUE(save(refusingServer.slavePath(), before));
    refusing.injectFault(kvsim::Pic640::Fault::StatusFail, 1, static_cast<int>(at - start));
    expectPutBack(refusingServer.slavePath(), ":3: GainB = 12", "FastMode, VBlank, GainB");
}

// Ctrl-C while a settings file is written: the writes stop and the values
// from before the load are put back. The camera answers slowly, so that the
// load is under way when the signal comes: after its first write.
TEST_F(RefusedLoad, CtrlCPutsBackTheValuesWritten) {
    kvsim::Camera1024 camera{10};
    kvsim::PtyServer server{camera};
    const std::string port = server.slavePath();
    std::ofstream(file) << "LinePause = 20\nIVoltageOffsetL = 0x4000\nIVoltageOffsetH = 0x6000\n"
                           "IVoltageSkim = 0x2000\nLineHopping = 3\nWOI = 448,16,128,200\nFrameTime = 0.1\n"
                           "ExposureTime = 0.005\nMROI = 1\nTriggerMode = 0x81\nDigitalGain = 2\nActiveLUT = 1\n";
    ASSERT_TRUE(save(port, before));
    const size_t start = camera.wireLog().size();
    camera.setReplyDelay(std::chrono::milliseconds(5));
    // The load's first write: the line pause, register 32.
    constexpr uint8_t kStartWrite32 = 0x40 | 32;
    const std::string out = tempPath("ctrlc_out"), err = tempPath("ctrlc_err");
    pid_t pid = spawnKvctl({"-p", port, "settings", "load", file}, out, err);
    ASSERT_GT(pid, 0);
    auto wrote = [&] {
        auto log = camera.wireLog();
        for (size_t k = start; k < log.size(); ++k)
            if (log[k].host == kStartWrite32) return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!wrote() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kill(pid, SIGINT);
    Result r = waitKvctl(pid, out, err);
    camera.setReplyDelay(std::chrono::microseconds(0));
    EXPECT_EQ(r.status, 130) << describe(r);
    EXPECT_NE(r.err.find("kvctl: settings load interrupted after " + file + ":"), std::string::npos) << describe(r);
    EXPECT_NE(r.err.find("kvctl: the values from before the load were restored: LinePause"), std::string::npos)
        << describe(r);
    EXPECT_EQ(r.err.find("could not restore"), std::string::npos) << describe(r);
    ASSERT_TRUE(save(port, after));
    EXPECT_EQ(readFile(after), readFile(before));
}

TEST(KvctlPorts, WhyAPortDoesNotOpen) {
    kvtest::RealReplyWaits real;
    kvtest::PtyPair silent, busy, exclusive;
    int held = OpenCom(busy.slavePath().c_str());
    ASSERT_GE(held, 0);
    // Another program that put the tty in exclusive mode, without a lock.
    int excl = open(exclusive.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(excl, 0);
    ASSERT_EQ(ioctl(excl, TIOCEXCL), 0);
    const std::string regular = tempPath("not_a_port.txt");
    std::ofstream(regular) << "text\n";
    // A file name without a folder is a path relative to the working folder.
    const std::string relative = regular.substr(regular.rfind('/') + 1);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(regular.substr(0, regular.rfind('/')).c_str()), 0);
    struct Case {
        std::string port, message;
    } cases[] = {
        {silent.slavePath(), "no camera answered on " + silent.slavePath()},
        {busy.slavePath(), busy.slavePath() + " is in use by another program"},
        {exclusive.slavePath(), exclusive.slavePath() + " is in use by another program"},
        {"/nonexistent/ttyKV0", "there is no port /nonexistent/ttyKV0"},
        {"/dev/null", "/dev/null is not a serial port"},
        {regular, regular + " is not a serial port"},
        {relative, relative + " is not a serial port"},
    };
    for (const Case &c : cases) {
        Result r = kvctl({"-p", c.port, "info"});
        EXPECT_EQ(r.status, 1) << describe(r);
        EXPECT_EQ(r.err, "kvctl: cannot open the camera on " + c.port + ": " + c.message + "\n") << describe(r);
        // The named family and the raw open (EEPROM recovery) say the same.
        if (c.port == silent.slavePath()) continue;
        for (std::vector<std::string> args : {std::vector<std::string>{"--family", "1024", "info"},
                                              {"--family", "640", "info"},
                                              {"eeprom", "program", "x.hex", "--raw"},
                                              {"--family", "1024", "eeprom", "program", "x.hex", "--raw"}}) {
            args.insert(args.begin(), {"-p", c.port});
            r = kvctl(args);
            EXPECT_EQ(r.status, 1) << describe(r);
            EXPECT_NE(r.err.find(": " + c.message + "\n"), std::string::npos) << args[2] << "\n" << describe(r);
        }
    }
    EXPECT_EQ(chdir(cwd), 0);
    close(excl);
    CloseCom(held);
    std::remove(regular.c_str());
}

// A size code that puts the header beyond the EEPROM's 2048 bytes: the
// library's code -988, explained, with the way to repair the camera.
TEST(KvctlPorts, ADamagedSizeCodeIsExplained) {
    kvsim::Camera1024Options options;
    options.header = kvsim::HeaderVariant::Size4096;
    kvsim::Camera1024 cam(10, options);
    kvsim::PtyServer server(cam);
    const std::string port = server.slavePath();
    for (const char *command : {"info", "save-config"}) {
        Result r = kvctl({"-p", port, command});
        EXPECT_EQ(r.status, 1) << describe(r);
        for (const std::string &text :
             {"kvctl: cannot open the camera on " + port + ": Unknown Error 0xfffffc24\n",
              std::string("error -988 means an EEPROM address beyond 2047: the size code in byte 0 of the EEPROM is "
                          "damaged"),
              "repair it from a dump of this camera: kvctl -p " + port + " eeprom program FILE --raw\n"})
            EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << describe(r);
    }
}

}  // namespace
