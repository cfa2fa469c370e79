/*
 * Runs one short serial session and captures what the Camera Link serial functions print to stderr
 * while it runs. The session initialises port 0, writes "A" and a carriage return, and reads one
 * byte back. The test checks that nothing is printed while QSD640CU2_TRACE is unset. With the
 * variable set, each call, its length and time-out, and each byte sent or received must appear as
 * one CRLF-ended line in a fixed form.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "serial_fixture.h"

using namespace clsertest;

namespace {

class Trace : public SerialFixture {
protected:
    void TearDown() override {
        // Cleared before the base teardown runs, so a test that ends with tracing switched on does
        // not leave it on for the next test.
        unsetenv("QSD640CU2_TRACE");
        SerialFixture::TearDown();
    }

    // The stderr output of a short session: init, write "A\x0D", read one byte back.
    std::string session() {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(clSerialInit(0, &ref), 0);
        board->pushReceived(Bytes{0x3E});
        char text[] = "A\r";
        uint32_t size = 2;
        clSerialWrite(ref, text, &size, 0);
        char buf[4];
        uint32_t n = sizeof buf;
        clSerialRead(ref, buf, &n, 0);
        clSerialClose(ref);
        // Nulled once the session has closed the reference, so the same reference is never closed
        // a second time.
        ref = nullptr;
        return ::testing::internal::GetCapturedStderr();
    }
};

}  // namespace

TEST_F(Trace, SilentUnlessSwitchedOn) {
    board->setStatusTop(0xA0);
    unsetenv("QSD640CU2_TRACE");
    EXPECT_EQ(session(), "");

    // The read asks for four bytes with a time-out of 0, but only the one queued byte 3E is traced
    // as data.
    setenv("QSD640CU2_TRACE", "1", 1);
    EXPECT_EQ(session(),
              "clSerialInit Port = 0\r\n"
              "Usb2OpenBoard returned 0\r\n"
              "success\r\n"
              "clSerialWrite Len = 2\r\n"
              "clSerialWrite Data = 41\r\n"
              "clSerialWrite Data = 0D\r\n"
              "clSerialRead Len = 4, Timeout = 0\r\n"
              "clSerialRead Data = 3E\r\n");
}
