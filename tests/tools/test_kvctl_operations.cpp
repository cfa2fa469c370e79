// kvctl's long operations end to end against kvsim processes of both
// families: what Ctrl-C does to each and what the camera holds afterwards,
// progress into a pipe, output files checked before a transfer, and the
// byte counts that dump and program name.
#include "hex_file.h"
#include "hex_image.h"
#include "kvctl_child.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace kvctltest;

constexpr const char *k1024 = "QS-D1024-80-CL-8";  // 2048-byte EEPROM, two LUT slots of 1024
constexpr const char *k640 = "QS-D640-66-CL-10";   // 256-byte EEPROM, no LUT

// A kvsim process whose state (its --state-file) is read on request.
class StatefulKvsim {
public:
    explicit StatefulKvsim(std::vector<std::string> args)
        : stateFile_{tempPath("state_" + std::to_string(++made_) + ".json")}, sim_(withState(args, stateFile_.path)) {}
    const std::string &port() const { return sim_.port; }

    // The numbers of the array `key` of the camera's state as it is now.
    std::vector<long> array(const std::string &key) {
        std::string state = freshState();
        std::vector<long> values;
        size_t at = state.find("\"" + key + "\":[");
        if (at == std::string::npos) return values;
        const char *p = state.c_str() + at + key.size() + 4;
        while (*p != ']' && *p != '\0') {
            char *end = nullptr;
            values.push_back(std::strtol(p, &end, 10));
            p = *end == ',' ? end + 1 : end;
        }
        return values;
    }
    // A number of the camera's state as it is now.
    long number(const std::string &key) {
        std::string state = freshState();
        size_t at = state.find("\"" + key + "\":");
        return at == std::string::npos ? -1 : std::strtol(state.c_str() + at + key.size() + 3, nullptr, 10);
    }
    // The EEPROM as bytes: the 640 family's state gives words, high byte first.
    std::vector<int> eepromBytes() {
        std::vector<long> raw = array("eeprom");
        std::vector<int> bytes;
        bool words = array("settings").size() == 4;  // only the 640 family has settings registers
        for (long v : raw) {
            if (words) bytes.push_back(static_cast<int>((v >> 8) & 0xFF));
            bytes.push_back(static_cast<int>(v & 0xFF));
        }
        return bytes;
    }

private:
    static std::vector<std::string> withState(std::vector<std::string> args, const std::string &file) {
        args.insert(args.end(), {"--state-file", file});
        return args;
    }
    // Asks kvsim for its state and waits for the file of that request.
    std::string freshState() {
        // The state written at start comes first.
        for (int i = 0; i < 3000 && readFile(stateFile_.path).find("\"generation\":") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ++generation_;
        kill(sim_.child.pid(), SIGUSR1);
        const std::string mark = "{\"generation\":" + std::to_string(generation_) + ",";
        std::string text;
        for (int i = 0; i < 3000; ++i) {
            text = readFile(stateFile_.path);
            if (text.rfind(mark, 0) == 0) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "kvsim wrote no state " << generation_;
        return text;
    }

    // Removed once kvsim has written its last state, at its exit.
    struct StateFile {
        std::string path;
        ~StateFile() {
            std::remove(path.c_str());
            std::remove((path + ".tmp").c_str());
        }
    };

    static inline int made_ = 0;
    StateFile stateFile_;
    Kvsim sim_;
    long generation_ = 1;
};

// A copy of a dump whose bytes between the size code and the header all
// differ from the dumped ones, with a checksum that fits them.
kvhex::HexImage changedImage(const std::string &dump, const std::string &changed) {
    kvhex::HexImage image;
    EXPECT_EQ(kvhex::loadHexFile(dump, image), 0) << dump;
    for (uint32_t a = 0; a < image.size; ++a) {
        if ((image.flags[a] & kvhex::kToWrite) == 0)
            image.flags[a] |= kvhex::kOutside;  // stays "--" in the copy
        else if (a > 0 && a + 32 < image.size)
            image.data[a] = static_cast<uint8_t>(image.data[a] ^ 0x5A);
    }
    kvhex::updateChecksum(image);
    EXPECT_TRUE(kvhex::writeHexFile(changed, image));
    return image;
}

// The text after `head` in `text` up to the end of its line.
std::string after(const std::string &text, const std::string &head) {
    size_t at = text.find(head);
    if (at == std::string::npos) return {};
    at += head.size();
    return text.substr(at, text.find('\n', at) - at);
}

// Runs kvctl and presses Ctrl-C once `started` is on stderr; presses it again
// when `again` is given, once that is on stderr too.
Result interrupted(const std::vector<std::string> &args, const std::string &started, const std::string &again = {}) {
    Child child(KVCTL_PATH, args);
    EXPECT_TRUE(child.waitForErr(started, 60000)) << "never saw \"" << started << "\"";
    kill(child.pid(), SIGINT);
    if (!again.empty()) {
        EXPECT_TRUE(child.waitForErr(again, 60000)) << "never saw \"" << again << "\"";
        kill(child.pid(), SIGINT);
    }
    return child.finish();
}

TEST(KvctlCtrlC, EepromProgrammingFinishesUnlessCtrlCInsists) {
    struct Case {
        const char *model;
        const char *delayUs;  // a 640-family camera programs quickly without it
        bool insist;          // a second Ctrl-C
        int bytes;            // in a full dump
    } cases[] = {
        {k1024, "0", false, 1056},
        {k1024, "0", true, 1056},
        {k640, "8000", false, 256},
        {k640, "8000", true, 256},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.insist ? ", Ctrl-C twice" : ", Ctrl-C once"));
        StatefulKvsim sim({"--model", c.model, "--delay-us", c.delayUs});
        ASSERT_FALSE(sim.port().empty());
        const std::string dump = tempPath("program_dump.hex"), changed = tempPath("program_changed.hex");
        Result r = kvctl({"-p", sim.port(), "eeprom", "dump", dump});
        ASSERT_EQ(r.status, 0) << describe(r);
        kvhex::HexImage file = changedImage(dump, changed);
        std::vector<int> old = sim.eepromBytes();
        ASSERT_EQ(old.size(), file.size);

        const std::string notice = "programming cannot be interrupted; ";
        r = interrupted({"-p", sim.port(), "eeprom", "program", changed}, "programming EEPROM: 0%",
                        c.insist ? notice : "");
        std::smatch left;
        std::string noticeLine = after(r.err, notice);
        ASSERT_TRUE(std::regex_match(noticeLine, left, std::regex("(\\d+) of (\\d+) bytes left.*"))) << describe(r);
        EXPECT_EQ(std::stoi(left[2]), c.bytes) << "the count dump and program name";

        uint32_t stop = file.size;  // the first address still as before
        if (!c.insist) {
            EXPECT_EQ(r.status, 0) << describe(r);
            EXPECT_NE(r.out.find("(" + std::to_string(c.bytes) + " bytes written)"), std::string::npos) << describe(r);
        } else {
            EXPECT_EQ(r.status, 130) << describe(r);
            std::smatch held;
            std::string state = after(r.err, "stopped at the second Ctrl-C: ");
            ASSERT_TRUE(std::regex_search(
                state, held, std::regex("the EEPROM holds (\\d+) of the (\\d+) bytes of .*addresses 0x000 to 0x([0-9A-F]+) "
                                        "hold its bytes, from 0x([0-9A-F]+) on the old contents")))
                << describe(r);
            EXPECT_EQ(std::stoi(held[2]), c.bytes);
            stop = static_cast<uint32_t>(std::stoul(held[4], nullptr, 16));
            EXPECT_GT(stop, 0u);
            EXPECT_LT(stop, file.size) << "it ran to the end";
            EXPECT_NE(r.err.find("the camera was not reset"), std::string::npos) << describe(r);
        }
        std::vector<int> now = sim.eepromBytes();
        ASSERT_EQ(now.size(), file.size);
        int differing = 0;
        for (uint32_t a = 0; a < file.size; ++a) {
            if ((file.flags[a] & kvhex::kToWrite) == 0) continue;
            int expected = a < stop ? file.data[a] : old[a];
            if (now[a] != expected && ++differing < 5) ADD_FAILURE() << "address " << a << ": " << now[a] << ", not " << expected;
        }

        if (c.insist) {
            // The command it names completes the job.
            std::string command = after(r.err, "before switching the camera off: kvctl ");
            command = command.substr(0, command.find(" (add --raw"));
            std::vector<std::string> words;
            std::istringstream in(command);
            for (std::string w; in >> w;) words.push_back(w);
            ASSERT_EQ(words, (std::vector<std::string>{"-p", sim.port(), "eeprom", "program", changed})) << describe(r);
            r = kvctl(words);
            EXPECT_EQ(r.status, 0) << describe(r);
            now = sim.eepromBytes();
            for (uint32_t a = 0; a < file.size; ++a) {
                if (file.flags[a] & kvhex::kToWrite) {
                    ASSERT_EQ(now[a], file.data[a]) << "address " << a;
                }
            }
        }
        std::remove(dump.c_str());
        std::remove(changed.c_str());
    }
}

TEST(KvctlCtrlC, ACancelledLUTWriteSaysWhatTheTableHolds) {
    struct Case {
        const char *target;
        const char *stateKey;  // where kvsim keeps that table
        size_t offset;         // of the table in it
        const char *table;
    } cases[] = {
        {"1", "second_memory", 1024, "LUT slot 1"},
        {"ram", "lut", 0, "the live LUT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        // The live table is written quickly: a slow line makes room for the Ctrl-C.
        StatefulKvsim sim({"--model", k1024, "--delay-us", c.offset == 0 ? "300" : "0"});
        std::vector<long> old = sim.array(c.stateKey);
        ASSERT_GE(old.size(), c.offset + 1024);
        std::string data(1024, '\0');
        for (size_t k = 0; k < data.size(); ++k) data[k] = static_cast<char>(~old[c.offset + k]);
        const std::string file = tempPath("lut_cancelled.bin");
        std::ofstream(file, std::ios::binary) << data;

        Result r = interrupted({"-p", sim.port(), "lut", "write", c.target, file}, "writing LUT: ");
        EXPECT_EQ(r.status, 130) << describe(r);
        EXPECT_NE(r.err.find("User has cancelled action"), std::string::npos) << describe(r);
        std::smatch part;
        std::string said = after(r.err, std::string(c.table) + " is now partly written: ");
        ASSERT_TRUE(std::regex_match(said, part, std::regex("entries 0 to (\\d+) hold the values of " + file +
                                                            ", entries (\\d+) to 1023 the old ones")))
            << describe(r);
        size_t written = std::stoul(part[2]);
        EXPECT_EQ(std::stoul(part[1]) + 1, written);
        std::vector<long> now = sim.array(c.stateKey);
        for (size_t k = 0; k < 1024; ++k) {
            long expected = k < written ? static_cast<uint8_t>(data[k]) : old[c.offset + k];
            ASSERT_EQ(now[c.offset + k], expected) << "entry " << k;
        }
        // Written again, the table is whole.
        EXPECT_NE(r.err.find("to write it whole: kvctl -p " + sim.port() + " lut write " + c.target + " " + file),
                  std::string::npos)
            << describe(r);
        r = kvctl({"-p", sim.port(), "lut", "write", c.target, file});
        ASSERT_EQ(r.status, 0) << describe(r);
        now = sim.array(c.stateKey);
        for (size_t k = 0; k < 1024; ++k) ASSERT_EQ(now[c.offset + k], static_cast<uint8_t>(data[k])) << "entry " << k;
        std::remove(file.c_str());
    }
}

TEST(KvctlCtrlC, StoredSettingsSayWhatCtrlCLeft) {
    struct Case {
        const char *model;
        const char *delayUs;  // room for the Ctrl-C where the work is short
        const char *command;
        const char *started;  // the Ctrl-C goes once this is on stderr
        int status;
        const char *message;
    } cases[] = {
        // Every register row of a 1024-family save can stop; its mask banks cannot.
        {k1024, "3000", "save-config", "saving configuration: 0%", 130,
         "the power-on settings in the EEPROM are now partly the current ones, partly the ones saved before; run "
         "save-config again to complete it"},
        {k1024, "1000", "save-config", "saving configuration: 56%", 0,
         "save-config was past the point where it can stop and is complete"},
        {k640, "30000", "save-config", "saving configuration: ", 130, "run save-config again to complete it"},
        {k1024, "0", "restore-default", "restoring factory settings: 0%", 130,
         "partly the factory ones, and the camera was not reset; run restore-default again"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.command + " after " + c.started);
        StatefulKvsim sim({"--model", c.model, "--delay-us", c.delayUs});
        bool counts = std::string(c.model) == k1024;  // the 1024 family's state counts EEPROM writes
        long before = counts ? sim.number("eeprom_writes") : 0;
        Result r = interrupted({"-p", sim.port(), c.command}, c.started);
        EXPECT_EQ(r.status, c.status) << describe(r);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << describe(r);
        if (c.status == 130) {
            EXPECT_NE(r.err.find("User has cancelled action"), std::string::npos) << describe(r);
        }
        if (!counts) continue;
        long interruptedWrites = sim.number("eeprom_writes") - before;
        // The same operation uninterrupted, for the full count.
        before = sim.number("eeprom_writes");
        ASSERT_EQ(kvctl({"-p", sim.port(), c.command}).status, 0);
        long fullWrites = sim.number("eeprom_writes") - before;
        if (c.status == 130) {
            EXPECT_GT(interruptedWrites, 0);
            EXPECT_LT(interruptedWrites, fullWrites);
        } else {
            EXPECT_EQ(interruptedWrites, fullWrites);
        }
    }
}

TEST(KvctlOperations, ProgressReachesAPipeAsLines) {
    const std::string dump = tempPath("progress_dump.hex"), lut = tempPath("progress_lut.bin");
    struct Case {
        const char *model;
        std::vector<std::string> args;
        const char *label;
    } cases[] = {
        {k1024, {"eeprom", "dump", dump}, "reading EEPROM"},
        {k1024, {"eeprom", "program", dump}, "programming EEPROM"},
        {k1024, {"eeprom", "read", "0", "2048"}, "reading EEPROM"},
        {k1024, {"lut", "read", "1", lut}, "reading LUT"},
        {k1024, {"lut", "write", "ram", lut}, "writing LUT"},
        {k1024, {"save-config"}, "saving configuration"},
        {k1024, {"restore-default"}, "restoring factory settings"},
        {k640, {"eeprom", "dump", dump}, "reading EEPROM"},
        {k640, {"eeprom", "program", dump}, "programming EEPROM"},
        {k640, {"save-config"}, "saving configuration"},
    };
    std::unique_ptr<Kvsim> sim;
    std::string model;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        if (model != c.model) {
            sim.reset();
            sim = std::make_unique<Kvsim>(std::vector<std::string>{"--model", c.model});
            model = c.model;
        }
        std::vector<std::string> args{"-p", sim->port};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = kvctl(args);
        ASSERT_EQ(r.status, 0) << describe(r);
        EXPECT_NE(r.err.find(std::string(c.label) + ": 0%\n"), std::string::npos) << describe(r);
        EXPECT_NE(r.err.find(std::string(c.label) + ": 100%\n"), std::string::npos) << describe(r);
        EXPECT_EQ(r.err.find('\r'), std::string::npos) << "a terminal's animation in a pipe";
        // A line at every tenth at most.
        EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 12) << r.err;
    }
    std::remove(dump.c_str());
    std::remove(lut.c_str());
}

TEST(KvctlOperations, OutputFilesThatCannotBeWrittenFailBeforeTheTransfer) {
    Kvsim sim({"--model", k1024});
    const std::string missing = "/nonexistent/dir/out", dir = tempPath("outdir");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    struct Case {
        std::vector<std::string> args;  // the output path last
        std::string reason;
    } cases[] = {
        {{"eeprom", "dump", missing + ".hex"}, "No such file or directory"},
        {{"eeprom", "dump", dir}, "Is a directory"},
        {{"lut", "read", "1", missing + ".bin"}, "No such file or directory"},
        {{"lut", "read", "ram", dir}, "Is a directory"},
        {{"settings", "save", missing + ".txt"}, "No such file or directory"},
        {{"lut", "spline", "-o", dir}, "Is a directory"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args{"-p", sim.port};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = kvctl(args);
        EXPECT_EQ(r.status, 1) << describe(r);
        EXPECT_NE(r.err.find("cannot write " + c.args.back() + ": " + c.reason), std::string::npos) << describe(r);
        EXPECT_EQ(r.err.find("0%"), std::string::npos) << "the transfer ran first\n" << describe(r);
    }
    // A file that fills up fails with the system's reason too; a new file whose
    // transfer fails is not left behind.
    Result r = kvctl({"-p", sim.port, "lut", "read", "1", "/dev/full"});
    EXPECT_EQ(r.status, 1) << describe(r);
    EXPECT_NE(r.err.find("cannot write /dev/full: No space left on device"), std::string::npos) << describe(r);
    const std::string fresh = tempPath("never.hex");
    r = kvctl({"--simulate", "QS-D1024-28-CL-10", "lut", "spline", "-o", fresh});
    EXPECT_EQ(r.status, 1) << describe(r);
    EXPECT_NE(r.err.find("this camera has no LUT"), std::string::npos) << describe(r);
    EXPECT_NE(access(fresh.c_str(), F_OK), 0) << "left behind";
    rmdir(dir.c_str());
}

TEST(KvctlOperations, DumpAndProgramNameTheSameByteCount) {
    struct Case {
        const char *model;
        bool settings;
        int bytes;
    } cases[] = {
        {k1024, false, 1024 + 32},  // addresses 0..0x3FF and the header
        {k1024, true, 136},
        {k640, false, 256},
        // The words a 640-family camera stores as power-on defaults: 1 to 58
        // and its settings registers 0x40 to 0x42.
        {k640, true, 2 * 58 + 2 * 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.settings ? " settings" : " whole"));
        Kvsim sim({"--model", c.model});
        const std::string file = tempPath("count.hex");
        std::vector<std::string> args{"-p", sim.port, "eeprom", "dump", file};
        if (c.settings) args.push_back("--settings");
        Result dump = kvctl(args);
        ASSERT_EQ(dump.status, 0) << describe(dump);
        EXPECT_NE(dump.out.find("read " + std::to_string(c.bytes) + " bytes from EEPROM"), std::string::npos)
            << dump.out;
        Result program = kvctl({"-p", sim.port, "eeprom", "program", file});
        ASSERT_EQ(program.status, 0) << describe(program);
        EXPECT_NE(program.out.find("(" + std::to_string(c.bytes) + " bytes written)"), std::string::npos)
            << program.out;
        std::remove(file.c_str());
    }
}

TEST(KvctlOperations, CommandLineCases) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> texts;  // in stdout or stderr
    } cases[] = {
        {{"--version"}, 0, {"kvctl ", "1024-family library", "640-family library"}},
        // A command group alone, or with a word it lacks: its commands.
        {{"reg"}, 2, {"\"reg\" needs one of its commands", "reg read REG...", "reg write REG VALUE"}},
        {{"eeprom", "erase"}, 2, {"unknown command \"eeprom erase\"", "eeprom dump FILE", "eeprom program FILE"}},
        {{"frobnicate"}, 2, {"unknown command \"frobnicate\""}},
        // --simulate takes a model or its type code, as kvsim does.
        {{"--simulate", "10", "get", "CameraClass"}, 0, {"CameraClass = QS_Devoduz1"}},
        {{"--simulate", "18", "get", "CameraClass"}, 0, {"CameraClass = QS_640"}},
        {{"--simulate", "0x12", "get", "CameraClass"}, 0, {"CameraClass = QS_640"}},
        {{"--simulate", "qs-d640-66-cl-10", "get", "CameraClass"}, 0, {"CameraClass = QS_640"}},
        {{"--simulate", "999", "info"}, 2, {"unknown camera model \"999\"", "QS-D640-66-CL-10 (18)"}},
        {{"--simulate", "0x", "info"}, 2, {"unknown camera model \"0x\""}},
    };
    for (const Case &c : cases) {
        Result r = kvctl(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << "\n" << describe(r);
        for (const std::string &t : c.texts)
            EXPECT_NE((r.out + r.err).find(t), std::string::npos) << t << "\n" << describe(r);
    }
}

}  // namespace
