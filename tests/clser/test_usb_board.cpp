// The libusb board layer against a bus of fake USB devices. The libusb
// functions the layer calls are defined here, so the program's own definitions
// stand in for the system library's.
#include <libusb-1.0/libusb.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board.h"
#include "board_registers.h"
#include "clserqsd640cu2.h"
#include "pty_pair.h"
#include "usb_board.h"

// One device on the fake bus.
struct libusb_device {
    uint16_t vendor = 0;
    uint16_t product = 0;
    uint8_t boardNumber = 0;
    bool descriptorFails = false;
    // A non-zero value is returned as is, and no handle is counted, so a failed open leaves the
    // handle counter unchanged.
    int openError = 0;   // what libusb_open answers (0: opens)
    int claimError = 0;  // what libusb_claim_interface answers
    bool gone = false;   // every transfer answers LIBUSB_ERROR_NO_DEVICE
    int transferError = 0;  // when non-zero, every transfer answers it
    // Backs requests 0x70 and 0x71. A register never written reads as 0, because operator[]
    // inserts a zeroed entry.
    std::map<uint16_t, uint8_t> regs;
};

struct libusb_device_handle {
    // Lets the claim and transfer functions reach the failure settings of the device that was
    // opened.
    libusb_device *dev;
};

// Carries no state; contexts are only counted on the bus.
struct libusb_context {};

namespace {

// One control transfer as the bus saw it.
struct Transfer {
    uint8_t requestType, request;
    uint16_t value, index, length;
    std::vector<unsigned char> out;  // data stage sent by the host
    // The defaulted comparison lets a whole list of transfers be checked against the expected list
    // with one EXPECT_EQ.
    bool operator==(const Transfer &) const = default;
};

// Global state of the fake bus. Each counter goes up in init, open or claim and down in exit,
// close or release, so a balance of zero means everything was given back.
struct Bus {
    std::vector<std::unique_ptr<libusb_device>> devices;
    std::vector<Transfer> transfers;
    int contexts = 0;  // open libusb contexts
    int handles = 0;   // open device handles
    int claimed = 0;   // claimed interfaces
};
// Reset in the fixture's SetUp and again by each loop case, so no devices or counters carry over
// between cases.
Bus bus;

libusb_device &addDevice(uint16_t vendor, uint16_t product, uint8_t number = 0) {
    // Devices are held by unique_ptr so their addresses stay fixed as the vector grows. The device
    // list hands out raw pointers, and tests keep references returned by addBoard.
    bus.devices.push_back(std::make_unique<libusb_device>());
    libusb_device &d = *bus.devices.back();
    d.vendor = vendor;
    d.product = product;
    d.boardNumber = number;
    return d;
}

libusb_device &addBoard(uint8_t number = 0) { return addDevice(clser::kBoardVendorId, clser::kBoardProductId, number); }

// Formats each transfer as hex fields plus its data stage, for the failure message of a list
// comparison.
std::string show(const std::vector<Transfer> &list) {
    std::string s;
    char buf[64];
    for (const Transfer &t : list) {
        snprintf(buf, sizeof buf, "[%02X %02X v=%04X i=%u n=%u ", t.requestType, t.request, t.value, t.index, t.length);
        s += buf + kvtest::hex(t.out) + "] ";
    }
    return s;
}

}  // namespace

extern "C" {

int libusb_init(libusb_context **ctx) {
    ++bus.contexts;
    *ctx = new libusb_context;
    return 0;
}

void libusb_exit(libusb_context *ctx) {
    --bus.contexts;
    delete ctx;
}

const char *libusb_error_name(int) { return "fake error"; }

ssize_t libusb_get_device_list(libusb_context *, libusb_device ***list) {
    // One extra slot holds the terminating null, but the returned count leaves it out. The array
    // is freed with delete[] in libusb_free_device_list.
    auto **out = new libusb_device *[bus.devices.size() + 1];
    for (size_t i = 0; i < bus.devices.size(); ++i) out[i] = bus.devices[i].get();
    out[bus.devices.size()] = nullptr;
    *list = out;
    return static_cast<ssize_t>(bus.devices.size());
}

void libusb_free_device_list(libusb_device **list, int) { delete[] list; }

int libusb_get_device_descriptor(libusb_device *dev, libusb_device_descriptor *desc) {
    if (dev->descriptorFails) return LIBUSB_ERROR_IO;
    std::memset(desc, 0, sizeof *desc);
    desc->idVendor = dev->vendor;
    desc->idProduct = dev->product;
    return 0;
}

int libusb_open(libusb_device *dev, libusb_device_handle **handle) {
    if (dev->openError != 0) return dev->openError;
    ++bus.handles;
    *handle = new libusb_device_handle{dev};
    return 0;
}

void libusb_close(libusb_device_handle *handle) {
    --bus.handles;
    delete handle;
}

int libusb_set_auto_detach_kernel_driver(libusb_device_handle *, int) { return 0; }

int libusb_claim_interface(libusb_device_handle *handle, int) {
    if (handle->dev->claimError != 0) return handle->dev->claimError;
    ++bus.claimed;
    return 0;
}

int libusb_release_interface(libusb_device_handle *, int) {
    --bus.claimed;
    return 0;
}

int libusb_control_transfer(libusb_device_handle *handle, uint8_t requestType, uint8_t request, uint16_t value,
                            uint16_t index, unsigned char *data, uint16_t length, unsigned int) {
    libusb_device &d = *handle->dev;
    Transfer t{requestType, request, value, index, length, {}};
    // The data stage is copied only for host-to-device transfers (LIBUSB_ENDPOINT_IN bit clear)
    // that carry a buffer. This is why the 16-bit write is recorded with its bytes while reads are
    // recorded with an empty out.
    if (!(requestType & LIBUSB_ENDPOINT_IN) && data != nullptr) t.out.assign(data, data + length);
    // Recorded before any failure check, so transfers to a removed or failing device still show up
    // in the list.
    bus.transfers.push_back(t);
    // A removed device wins over an injected transfer error when both are set.
    if (d.gone) return LIBUSB_ERROR_NO_DEVICE;
    if (d.transferError != 0) return d.transferError;
    switch (request) {
    case 0x44:  // board number
        data[0] = d.boardNumber;
        return 1;
    case 0x70:  // 8-bit register write
        d.regs[index] = static_cast<uint8_t>(value);
        return 0;
    case 0x71:  // 8-bit register read
        data[0] = d.regs[index];
        return 1;
    case 0x72:  // 16-bit register write
        // Reports the whole data stage as sent; the value is not kept in regs.
        return length;
    case LIBUSB_REQUEST_GET_STATUS:
        data[0] = data[1] = 0;
        return 2;
    }
    // Any other request is answered with a stall.
    return LIBUSB_ERROR_PIPE;
}

}  // extern "C"

namespace {

class UsbBoard : public ::testing::Test {
protected:
    void SetUp() override { bus = Bus{}; }
    void TearDown() override {
        // Whatever was opened is given back once the board object is gone.
        EXPECT_EQ(bus.contexts, 0);
        EXPECT_EQ(bus.handles, 0);
        EXPECT_EQ(bus.claimed, 0);
    }
};

}  // namespace

TEST_F(UsbBoard, ChoosesTheBoardByIdsAndNumber) {
    struct Case {
        const char *name;
        uint8_t wanted;
        // Indices refer to the bus built below: 0 is the unrelated device, 1 is board 3 and 2 is
        // board 1. "any" therefore expects the first board found, at index 1.
        int chosen;  // index on the bus below; -1: none
    };
    // An unrelated device, then boards number 3 and 1.
    for (Case c : {Case{"any", clser::kAnyBoard, 1}, Case{"number 1", 1, 2}, Case{"number 3", 3, 1},
                   Case{"number 2 is absent", 2, -1}}) {
        bus = Bus{};
        addDevice(0x1D6B, 0x0002);
        addBoard(3);
        addBoard(1);
        // Starts at 99 so that both the 0 on success and the failure code prove openUsbBoard wrote
        // the error.
        int error = 99;
        auto board = clser::openUsbBoard(c.wanted, error);
        if (c.chosen < 0) {
            EXPECT_EQ(board.get(), nullptr) << c.name;
            EXPECT_EQ(error, clser::kBoardFailed) << c.name;
            continue;
        }
        ASSERT_NE(board.get(), nullptr) << c.name;
        EXPECT_EQ(error, 0) << c.name;
        // The chosen board answers: its number comes back through request 0x44.
        EXPECT_EQ(clser::readBoardNumber(*board), bus.devices[static_cast<size_t>(c.chosen)]->boardNumber) << c.name;
        EXPECT_EQ(bus.claimed, 1) << c.name;
    }
}

TEST_F(UsbBoard, OpeningFailures) {
    struct Case {
        const char *name;
        void (*setUp)();
        int error;
    };
    // Finding no usable board gives kBoardFailed, even when a board follows a device with an
    // unreadable descriptor. A board that is found but refuses the open or the interface claim
    // gives kBoardGone.
    const Case cases[] = {
        {"no device", [] {}, clser::kBoardFailed},
        {"only another device", [] { addDevice(0x058B, 0x0243); }, clser::kBoardFailed},
        {"unreadable descriptor", [] { addDevice(0, 0).descriptorFails = true; addBoard(); }, clser::kBoardFailed},
        {"open refused", [] { addBoard().openError = LIBUSB_ERROR_ACCESS; }, clser::kBoardGone},
        {"interface busy", [] { addBoard().claimError = LIBUSB_ERROR_BUSY; }, clser::kBoardGone},
    };
    for (const Case &c : cases) {
        bus = Bus{};
        c.setUp();
        int error = 99;
        EXPECT_EQ(clser::openUsbBoard(clser::kAnyBoard, error).get(), nullptr) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        // After every failed open, the context and any handle must already be released.
        EXPECT_EQ(bus.contexts, 0) << c.name;
        EXPECT_EQ(bus.handles, 0) << c.name;
    }
}

TEST_F(UsbBoard, RequestsGoOutAsVendorControlTransfers) {
    addBoard();
    int error = 0;
    auto board = clser::openUsbBoard(clser::kAnyBoard, error);
    ASSERT_NE(board.get(), nullptr);
    // Dropped so that the board number request and any other transfers from opening do not enter
    // the comparison.
    bus.transfers.clear();

    EXPECT_EQ(clser::writeReg8(*board, 15, 0x47), 0);
    EXPECT_EQ(clser::writeReg16(*board, 8, 5000), 0);
    EXPECT_EQ(clser::readReg8(*board, 15), 0x47);
    // 0x41 is a vendor request to the interface going out, and 0xC1 is the same coming in. The
    // 8-bit write carries 0x47 in wValue with no data stage. The 16-bit write sends 5000 = 0x1388
    // as the two data bytes 0x88 0x13 with wValue 0. The read asks for one byte of register 15.
    const std::vector<Transfer> want = {
        {0x41, 0x70, 0x0047, 15, 0, {}},
        {0x41, 0x72, 0x0000, 8, 2, {0x88, 0x13}},
        {0xC1, 0x71, 0x0000, 15, 1, {}},
    };
    EXPECT_EQ(bus.transfers, want) << show(bus.transfers);
}

TEST_F(UsbBoard, FailuresMapToGoneAndFailed) {
    addBoard();
    int error = 0;
    auto board = clser::openUsbBoard(clser::kAnyBoard, error);
    ASSERT_NE(board.get(), nullptr);
    libusb_device &dev = *bus.devices[0];

    // With a healthy device, the lowest bit of the port status is set.
    EXPECT_EQ(board->portStatus() & 1, 1);

    struct Case {
        const char *name;
        bool gone;
        int transferError;
        int want;
    };
    // A removed device maps to kBoardGone, while a stall or time-out maps to kBoardFailed.
    // Register reads, register writes and portStatus all return that code.
    for (Case c : {Case{"removed", true, 0, clser::kBoardGone}, Case{"stalled", false, LIBUSB_ERROR_PIPE, clser::kBoardFailed},
                   Case{"timed out", false, LIBUSB_ERROR_TIMEOUT, clser::kBoardFailed}}) {
        dev.gone = c.gone;
        dev.transferError = c.transferError;
        EXPECT_EQ(clser::readReg8(*board, 1), c.want) << c.name;
        EXPECT_EQ(clser::writeReg8(*board, 15, 0x41), c.want) << c.name;
        EXPECT_EQ(board->portStatus(), c.want) << c.name << ": port status";
    }
}

TEST_F(UsbBoard, SerialFunctionsOverLibusb) {
    libusb_device &dev = addBoard();
    dev.regs[1] = 0xA4;  // configured, receive buffer empty
    void *ref = nullptr;
    ASSERT_EQ(clSerialInit(0, &ref), 0);
    ASSERT_NE(ref, nullptr);
    // Initialisation is expected to have set register 10 of the board to 1 through the 8-bit write
    // request.
    EXPECT_EQ(dev.regs[10], 1);

    int32_t status[2] = {-1, -1};
    EXPECT_EQ(GetPortStatus(ref, status), 0);
    EXPECT_EQ(status[0], 1);
    EXPECT_EQ(status[1], 0);

    dev.gone = true;
    // Once the device is gone, GetPortStatus returns -2 and clears the first status value. Closing
    // still succeeds, and TearDown then checks that the context, handle and interface were all
    // released.
    EXPECT_EQ(GetPortStatus(ref, status), -2);
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(clSerialClose(ref), 0);
}
