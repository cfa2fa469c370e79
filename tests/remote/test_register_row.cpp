// Register rows against a simulated camera: reading on Enter, stepping the
// address (with the wrap below 0), writing on "Change", refusals of bad input
// and of a missing current camera.
#include "kvcam_on_sim.h"
#include "register_row.h"

using namespace kvremote;

namespace {

// The fixture supplies cam, camera(), prompt, shell and the errors log. env() builds the
// environment with the current camera pointer for each call.
class RegisterRowTest : public kvtest::KVCamOnSim {
protected:
    RegisterEnv env() { return RegisterEnv{cam.get(), prompt, shell}; }
};

}  // namespace

// parseHex accepts an optional 0x, surrounding spaces and either case, up to 32 bits. It rejects
// an empty string, non-hex characters, signs, inner spaces and 100000000, which needs a 33rd bit.
// Addresses are formatted as at least two lowercase digits, values as two.
TEST(RegisterHex, ParsesHexOnly) {
    struct Case {
        const char *text;
        std::optional<uint32_t> value;
    } cases[] = {
        {"05", 5u}, {"3F", 0x3Fu}, {"0x3f", 0x3Fu}, {" 1a ", 0x1Au}, {"ffffffff", 0xFFFFFFFFu},
        {"", std::nullopt}, {"g", std::nullopt}, {"12z", std::nullopt}, {"-1", std::nullopt},
        {"+1", std::nullopt}, {"100000000", std::nullopt}, {"1 2", std::nullopt},
    };
    for (const auto &c : cases) EXPECT_EQ(parseHex(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(formatRegisterAddress(5), "05");
    EXPECT_EQ(formatRegisterAddress(0xFFFFFFFFu), "ffffffff");
    EXPECT_EQ(formatRegisterValue(0xA), "0a");
}

TEST_F(RegisterRowTest, EnterAndStepReadTheAddressShown) {
    // Registers 3-7 hold 0xA0 + their number, so the value shown tells which register was read:
    // register 5 gives "a5".
    for (int r = 3; r <= 7; ++r) camera().setReg(r, static_cast<uint8_t>(0xA0 + r));
    struct Case {
        const char *what;
        const char *address;
        int step;  // 0: Enter
        const char *addressAfter;
        const char *value;
    } cases[] = {
        {"Enter", "5", 0, "5", "a5"},
        {"Enter with 0x", "0x05", 0, "0x05", "a5"},
        {"increment", "04", +1, "05", "a5"},
        {"increment past 9 shows hex", "6", +1, "07", "a7"},
        {"decrement", "4", -1, "03", "a3"},
    };
    for (const auto &c : cases) {
        RegisterFields f{c.address, "??"};
        if (c.step == 0)
            readRegisterRow(f, env());
        else
            stepRegisterRow(f, c.step, env());
        EXPECT_EQ(f.address, c.addressAfter) << c.what;
        EXPECT_EQ(f.value, c.value) << c.what;
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(RegisterRowTest, AddressesOutsideTheCameraAreLibraryErrors) {
    // The expected error text is the library's own string for KV_ERR_INVALID_VALUE.
    const std::string refused = kvGetErrorString(KV_ERR_INVALID_VALUE);
    struct Case {
        const char *what;
        const char *address;
        int step;
        const char *addressAfter;
    } cases[] = {
        {"decrement of 0 wraps", "00", -1, "ffffffff"},
        {"beyond the last register", "40", 0, "40"},
        {"increment to beyond", "3f", +1, "40"},
    };
    // Per the table, the step updates the address even when the read then fails: "00" - 1 wraps to
    // ffffffff and "3f" + 1 gives "40". The value stays "77", with one error and one error status.
    for (const auto &c : cases) {
        errors.clear();
        shell.statuses.clear();
        RegisterFields f{c.address, "77"};
        if (c.step == 0)
            readRegisterRow(f, env());
        else
            stepRegisterRow(f, c.step, env());
        EXPECT_EQ(f.address, c.addressAfter) << c.what;
        EXPECT_EQ(f.value, "77") << c.what << ": the value field changed after a failed read";
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(errors[0], refused) << c.what;
        EXPECT_EQ(shell.statuses, std::vector<std::string>{kStatusError}) << c.what;
    }
    // The wrapped address reads like any other: a second decrement goes on from it.
    RegisterFields f{"ffffffff", ""};
    stepRegisterRow(f, -1, env());
    EXPECT_EQ(f.address, "fffffffe");
    f = RegisterFields{"ffffffff", ""};
    stepRegisterRow(f, +1, env());
    EXPECT_EQ(f.address, "00");
}

TEST_F(RegisterRowTest, ChangeWritesTheCameraAndShowsTheWrite) {
    RegisterFields f{"0c", "5a"};
    // The returned text and the shell status are the same write message. The read back through an
    // unpadded "c" shows that register 12 holds the value.
    EXPECT_EQ(writeRegisterRow(f, env()), "writeRegister: 5a to $0c");
    EXPECT_EQ(camera().reg(12), 0x5A);
    EXPECT_EQ(shell.statuses, std::vector<std::string>{"writeRegister: 5a to $0c"});

    // Read back through a fresh row: the camera holds the value.
    RegisterFields back{"c", ""};
    readRegisterRow(back, env());
    EXPECT_EQ(back.value, "5a");

    // A refused address leaves the status on the error, not on a write.
    shell.statuses.clear();
    // The refused address 0x40 returns an empty string and sets only the error status.
    EXPECT_EQ(writeRegisterRow(RegisterFields{"40", "01"}, env()), "");
    EXPECT_EQ(shell.statuses, std::vector<std::string>{kStatusError});
}

// Bad text gets a "Value error" prompt, a value above ff gets its own text, and a null camera logs
// "Current camera not active!" even for valid input. In every case no exchange is counted and both
// fields stay as typed.
TEST_F(RegisterRowTest, BadInputAndNoCameraTouchNothing) {
    enum class Action { Enter, Increment, Change };
    const char *notHex = "You didn't enter a hex value";
    struct Case {
        const char *what;
        Action action;
        RegisterFields fields;
        bool withCamera;
        const char *message;  // null: "Current camera not active!" is logged instead
    } cases[] = {
        {"Enter, address not hex", Action::Enter, {"zz", "01"}, true, notHex},
        {"increment, address not hex", Action::Increment, {"-1", "01"}, true, notHex},
        {"Change, address not hex", Action::Change, {"0g", "01"}, true, notHex},
        {"Change, value not hex", Action::Change, {"0c", "x1"}, true, notHex},
        {"Change, value empty", Action::Change, {"0c", ""}, true, notHex},
        {"Change, value wider than a byte", Action::Change, {"0c", "1ff"}, true,
         "A register holds one byte: enter a value from 00 to ff"},
        {"Enter, no camera", Action::Enter, {"0c", "01"}, false, nullptr},
        {"increment, no camera", Action::Increment, {"0c", "01"}, false, nullptr},
        {"Change, no camera", Action::Change, {"0c", "01"}, false, nullptr},
    };
    camera().setReg(12, 0x33);
    for (const auto &c : cases) {
        prompt.shown.clear();
        errors.clear();
        uint64_t before = camera().exchanges();
        // The no-camera cases pass nullptr in place of the opened camera, with the same prompt and
        // shell.
        RegisterEnv e{c.withCamera ? cam.get() : nullptr, prompt, shell};
        RegisterFields f = c.fields;
        switch (c.action) {
        case Action::Enter: readRegisterRow(f, e); break;
        case Action::Increment: stepRegisterRow(f, 1, e); break;
        case Action::Change: EXPECT_EQ(writeRegisterRow(f, e), "") << c.what; break;
        }
        EXPECT_EQ(camera().exchanges(), before) << c.what << ": bytes went to the camera";
        EXPECT_EQ(f.address, c.fields.address) << c.what;
        EXPECT_EQ(f.value, c.fields.value) << c.what;
        if (c.message != nullptr) {
            ASSERT_EQ(prompt.shown.size(), 1u) << c.what;
            EXPECT_EQ(prompt.shown[0].title, "Value error") << c.what;
            EXPECT_EQ(prompt.shown[0].text, c.message) << c.what;
            EXPECT_TRUE(errors.empty()) << c.what;
        } else {
            EXPECT_TRUE(prompt.shown.empty()) << c.what;
            EXPECT_EQ(errors, std::vector<std::string>{"Current camera not active!"}) << c.what;
        }
    }
    // Register 12 still holds the 0x33 set before the loop, and no case set any status.
    EXPECT_EQ(camera().reg(12), 0x33);
    EXPECT_TRUE(shell.statuses.empty());
}
