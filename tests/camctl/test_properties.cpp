// The property mechanism over a small table.
#include "context.h"
#include "fake_family.h"
#include "header.h"
#include "properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds the last value setRecord received, so tests can see what kvSetProperty handed to a setter.
int lastSet = 0;
int getSeven(void *, CameraValue *v) {
    v->value.i = 7;
    return 0;
}
// Returns KV_NOT_SUPPORTED, which kvGetProperty passes on as its own result.
int getMissing(void *, CameraValue *) { return KV_NOT_SUPPORTED; }
int getFails(void *, CameraValue *) { return KV_ERR_TIMEOUT; }
int setRecord(void *, CameraValue *v) {
    lastSet = v->value.i;
    return 0;
}

// getter.arg carries the row's source argument: an EEPROM address, a register number, a header
// field id, or for a constant a value or string pointer cast to uintptr_t. fnRow then writes
// getter.get after row has set getter.arg to 0.
CameraProperty row(const char *name, uint32_t source, uint32_t type, uintptr_t arg, CameraPropertyFn set = nullptr) {
    CameraProperty p{};
    p.name = name;
    p.source = source;
    p.type = type;
    p.getter.arg = arg;
    p.setter = set;
    return p;
}
CameraProperty fnRow(const char *name, uint32_t source, uint32_t type, CameraPropertyFn get,
                     CameraPropertyFn set = nullptr) {
    CameraProperty p = row(name, source, type, 0, set);
    p.getter.get = get;
    return p;
}

const char kClass[] = "QS_Test";

// rows is rebuilt before every test and ends with a zeroed row. It is installed as fake::table,
// which is what familyPropertyTable hands the library.
struct Properties : ::testing::Test {
    std::vector<CameraProperty> rows;
    camctl::CameraContext ctx{1};

    void SetUp() override {
        rows = {
            row("CameraClass", PS_CONSTANT, CV_STRING, reinterpret_cast<uintptr_t>(kClass)),
            row("EepromCode", PS_EEPROM | PS_HIDDEN, CV_SMALL, 0),
            row("Word", PS_EEPROM, CV_INT16, 10, setRecord),
            row("Triple", PS_EEPROM, CV_INT24, 10),
            row("Quad", PS_EEPROM, CV_UINT32, 10),
            row("BadEepromType", PS_EEPROM | PS_HIDDEN, CV_FLOAT, 10),
            row("Reg12", PS_REGISTER, CV_SMALL, 12, setRecord),
            row("Serial", PS_HEADER | PS_HIDDEN, CV_UINT32, camctl::kHdrSerial),
            fnRow("Seven", PS_FUNCTION, CV_SMALL, getSeven, setRecord),
            fnRow("Missing", PS_FUNCTION, CV_SMALL, getMissing),
            row("NoHandler", PS_FUNCTION | PS_HIDDEN, CV_SMALL, 0),
            row("KindTwo", 2 | PS_HIDDEN, CV_SMALL, 0),
            row("Seven", PS_CONSTANT | PS_HIDDEN, CV_SMALL, 99),  // a later duplicate never wins
            CameraProperty{},
        };
        // The library reads rows in place, so assigning rows[0] in a test changes what it sees;
        // rows must not be resized afterwards.
        fake::table = rows.data();
        fake::eeprom.fill(0);
        fake::eepromSize = 2048;
        fake::eeprom[0] = 6;
        // Bytes 10..13 are 01 02 03 84, so the EEPROM rows at address 10 read 0x0201 with two
        // bytes, 0x030201 with three and 0x84030201 with four, least significant byte first.
        fake::eeprom[10] = 0x01;
        fake::eeprom[11] = 0x02;
        fake::eeprom[12] = 0x03;
        fake::eeprom[13] = 0x84;
        fake::regs.fill(0);
        fake::regs[12] = 0x55;
    }
};

}  // namespace

// Each source kind is fetched its own way, and the record gets the row's type. EepromCode reads
// address 0, which holds the size code 6.
TEST_F(Properties, SourcesAreFetchedByKind) {
    struct Case {
        const char *name;
        int type;
        unsigned value;
    } cases[] = {
        {"Word", CV_INT16, 0x0201},   {"Triple", CV_INT24, 0x030201}, {"Quad", CV_UINT32, 0x84030201},
        {"Reg12", CV_SMALL, 0x55},    {"Seven", CV_SMALL, 7},          {"EepromCode", CV_SMALL, 6},
    };
    for (const auto &c : cases) {
        CameraValue v{};
        EXPECT_EQ(kvGetProperty(&ctx, c.name, &v), 0) << c.name;
        EXPECT_EQ(v.type, c.type) << c.name;
        EXPECT_EQ(v.value.u, c.value) << c.name;
    }
    CameraValue v{};
    // For a string constant, value.s is the pointer stored in the row's argument.
    EXPECT_EQ(kvGetProperty(&ctx, "CameraClass", &v), 0);
    EXPECT_STREQ(v.value.s, "QS_Test");
}

// Names match regardless of case. The first "Seven" row, a getter returning 7, shadows the later
// constant 99, and a null name counts as unknown.
TEST_F(Properties, LookupIgnoresCaseAndFirstMatchWins) {
    CameraValue v{};
    EXPECT_EQ(kvGetProperty(&ctx, "sEVEN", &v), 0);
    EXPECT_EQ(v.value.i, 7);
    EXPECT_EQ(kvGetProperty(&ctx, "NoSuchThing", &v), KV_ERR_UNKNOWN_PROPERTY);
    EXPECT_EQ(kvGetProperty(&ctx, nullptr, &v), KV_ERR_UNKNOWN_PROPERTY);
}

// A header row before any readHeader reports an invalid header. A function row without a getter
// has no handler, source kind 2 is an unknown case, and an EEPROM row of float type is a bad
// argument.
TEST_F(Properties, FetchErrorsByKind) {
    struct Case {
        const char *name;
        int result;
    } cases[] = {
        {"Serial", KV_ERR_HEADER_INVALID},    // no header read yet
        {"NoHandler", KV_ERR_NO_HANDLER},
        {"KindTwo", KV_ERR_UNKNOWN_CASE},
        {"BadEepromType", KV_ERR_BAD_ARGUMENT},
        {"Missing", KV_NOT_SUPPORTED},
    };
    for (const auto &c : cases) {
        CameraValue v{};
        EXPECT_EQ(kvGetProperty(&ctx, c.name, &v), c.result) << c.name;
    }
    // kvReadReg returns the array entry itself, so a negative entry reaches kvGetProperty as the
    // register read's error.
    fake::regs[12] = KV_ERR_TIMEOUT;
    CameraValue v{};
    EXPECT_EQ(kvGetProperty(&ctx, "Reg12", &v), KV_ERR_TIMEOUT);
}

// Bytes 26..29 are 01 00 00 80, giving the serial 0x80000001. As an int that is negative, so
// kvGetProperty returns it as the result and leaves the record untouched.
TEST_F(Properties, HeaderSerialWithBitThirtyOneComesBackAsTheResult) {
    uint8_t *h = &fake::eeprom[2048 - 32];
    h[26] = 0x01; h[29] = 0x80;
    // The check value is recomputed over the changed bytes so that readHeader accepts the current
    // layout.
    uint16_t check = camctl::headerCheckValue(std::span<const uint8_t>(h, 30));
    h[30] = check & 0xFF; h[31] = check >> 8;
    ASSERT_EQ(camctl::readHeader(ctx), 0);
    CameraValue v{};
    v.value.u = 0;
    EXPECT_EQ(kvGetProperty(&ctx, "Serial", &v), static_cast<int>(0x80000001u));
    EXPECT_EQ(v.value.u, 0u) << "not stored";
}

// A CV_OWN record takes the row's type before the setter runs, while any other type that differs
// from the row's is refused as a mismatch. A row without a setter is read-only, and lookup here
// also ignores case ("reg12").
TEST_F(Properties, SetChecksTypeAndSetter) {
    CameraValue v{};
    v.value.i = 42;
    v.type = CV_OWN;
    EXPECT_EQ(kvSetProperty(&ctx, "reg12", &v), 0);
    EXPECT_EQ(v.type, CV_SMALL) << "type 2 adopts the property's type";
    EXPECT_EQ(lastSet, 42);
    v.type = CV_INT16;
    EXPECT_EQ(kvSetProperty(&ctx, "Reg12", &v), KV_ERR_TYPE_MISMATCH);
    v.type = CV_OWN;
    EXPECT_EQ(kvSetProperty(&ctx, "Triple", &v), KV_ERR_READ_ONLY);
    EXPECT_EQ(kvSetProperty(&ctx, "Nope", &v), KV_ERR_UNKNOWN_PROPERTY);
}

// First returns 1 with the first visible row's name and value, and Next returns 1 until it gives 0
// with a null name. Hidden rows are skipped even where fetching them would fail, while Missing is
// still listed with result 1 although its getter reports not supported.
TEST_F(Properties, EnumerationSkipsHiddenRowsInTableOrder) {
    std::vector<std::string> names;
    const char *name = nullptr;
    CameraValue v{};
    int r = kvGetFirstProperty(&ctx, &name, &v);
    while (r == 1) {
        names.emplace_back(name);
        r = kvGetNextProperty(&ctx, &name, &v);
    }
    EXPECT_EQ(r, 0);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(names, (std::vector<std::string>{"CameraClass", "Word", "Triple", "Quad", "Reg12", "Seven", "Missing"}));
    // getPropertyList returns the installed table itself.
    EXPECT_EQ(getPropertyList(), rows.data());
}

// First stops on a row whose getter fails and returns that error with the name set. The first Next
// tries the same row again; the second moves on to Word, because EepromCode is hidden.
TEST_F(Properties, FirstStaysOnAFailingRowNextStepsPast) {
    rows[0] = fnRow("Broken", PS_FUNCTION, CV_SMALL, getFails);
    const char *name = nullptr;
    CameraValue v{};
    EXPECT_EQ(kvGetFirstProperty(&ctx, &name, &v), KV_ERR_TIMEOUT);
    EXPECT_STREQ(name, "Broken");
    EXPECT_EQ(kvGetNextProperty(&ctx, &name, &v), KV_ERR_TIMEOUT) << "Next retries the row First stopped on";
    EXPECT_EQ(kvGetNextProperty(&ctx, &name, &v), 1);
    EXPECT_STREQ(name, "Word");
}

// A null record or name pointer is refused with KV_ERR_INVALID_VALUE.
TEST_F(Properties, NullRecordsAreRefused) {
    const char *name = nullptr;
    CameraValue v{};
    EXPECT_EQ(kvGetProperty(&ctx, "Word", nullptr), KV_ERR_INVALID_VALUE);
    EXPECT_EQ(kvSetProperty(&ctx, "Word", nullptr), KV_ERR_INVALID_VALUE);
    EXPECT_EQ(kvGetFirstProperty(&ctx, nullptr, &v), KV_ERR_INVALID_VALUE);
    EXPECT_EQ(kvGetFirstProperty(&ctx, &name, nullptr), KV_ERR_INVALID_VALUE);
    EXPECT_EQ(kvGetNextProperty(&ctx, nullptr, &v), KV_ERR_INVALID_VALUE);
}

// kvSelectLUT sets the ActiveLUT property. Without such a row it reports not supported; with one,
// the setter receives the LUT number, here 1.
TEST_F(Properties, SelectLUTGoesThroughActiveLUT) {
    EXPECT_EQ(kvSelectLUT(&ctx, 1), KV_NOT_SUPPORTED) << "no ActiveLUT row";
    rows[0] = fnRow("ActiveLUT", PS_FUNCTION, CV_SMALL, getSeven, setRecord);
    EXPECT_EQ(kvSelectLUT(&ctx, 1), 0);
    EXPECT_EQ(lastSet, 1);
}
