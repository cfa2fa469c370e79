// The exported Camera Link serial functions.
#include <memory>

#include "board.h"
#include "board_registers.h"
#include "clserqsd640cu2.h"
#include "fpga_loader.h"
#include "hap_path.h"
#include "trace.h"

namespace clser {

namespace {

// What a caller's serial reference points at.
struct SerialRef {
    std::unique_ptr<Board> board;
};

// Receive polls before reading when the caller allows more than this (ms).
constexpr uint32_t kPollTimeoutThresholdMs = 19;
constexpr int kReceivePolls = 10;

// Brings the FPGA up when its status does not read configured. 0 or -1.
int ensureConfigured(Board &board) {
    int status = readReg8(board, reg::Status);
    if (status < 0) return -1;
    if ((status & kConfiguredMask) == kConfiguredValue) return 0;
    std::optional<std::string> folder = hapPath(configFilePath());
    trace("getRegistryPath returned %d\r\n", folder ? 0 : -1);
    if (!folder) return -1;
    return loadFpga(board, bitstreamPath(*folder)) == 0 ? 0 : -1;
}

// The serial registers' start-up sequence; stops at the first failed write.
int initSerialRegisters(Board &board) {
    int rc = writeReg16(board, reg::Setting8, 5000);
    for (uint16_t r : {reg::Clear12, reg::Clear13, reg::Clear14})
        if (rc == 0) rc = writeReg8(board, r, 0);
    if (rc == 0) rc = writeReg8(board, reg::Pulse11, 1);
    if (rc == 0) rc = writeReg8(board, reg::Pulse11, 0);
    if (rc == 0) rc = writeReg8(board, reg::Enable10, 1);
    return rc;
}

// Receive-empty bit of the status register: 1 empty, 0 data waiting, or a board error.
int receiveEmpty(Board &board) {
    int status = readReg8(board, reg::Status);
    if (status < 0) return status;
    return (status & kReceiveEmpty) ? 1 : 0;
}

}  // namespace

}  // namespace clser

using namespace clser;

extern "C" int32_t clSerialInit(uint32_t serialIndex, void **serialRefPtr) {
    trace("clSerialInit Port = %d\r\n", static_cast<int>(serialIndex));
    if (serialRefPtr == nullptr) return -1;
    *serialRefPtr = nullptr;
    if (serialIndex != 0) return -1;

    auto ref = std::make_unique<SerialRef>();
    int openError = 0;
    ref->board = boardOpener()(kAnyBoard, openError);
    trace("Usb2OpenBoard returned %d\r\n", ref->board ? 0 : openError);
    if (!ref->board) return -1;
    if (ensureConfigured(*ref->board) != 0) return -1;
    if (initSerialRegisters(*ref->board) != 0) return -1;

    trace("success\r\n");
    *serialRefPtr = ref.release();
    return 0;
}

extern "C" int32_t clSerialWrite(void *serialRef, char *buffer, uint32_t *bufferSize, uint32_t) {
    if (serialRef == nullptr || bufferSize == nullptr || (buffer == nullptr && *bufferSize != 0)) return -1;
    Board &board = *static_cast<SerialRef *>(serialRef)->board;
    trace("clSerialWrite Len = %d\r\n", static_cast<int>(*bufferSize));
    for (uint32_t i = 0; i < *bufferSize; ++i) {
        uint8_t byte = static_cast<uint8_t>(buffer[i]);
        trace("clSerialWrite Data = %02X\r\n", byte);
        if (int rc = writeReg8(board, reg::SerialData, byte); rc < 0) {
            *bufferSize = i;
            return rc;
        }
    }
    return 0;
}

extern "C" int32_t clSerialRead(void *serialRef, char *buffer, uint32_t *bufferSize, uint32_t serialTimeout) {
    if (serialRef == nullptr || bufferSize == nullptr || (buffer == nullptr && *bufferSize != 0)) return -1;
    Board &board = *static_cast<SerialRef *>(serialRef)->board;
    trace("clSerialRead Len = %d, Timeout = %d\r\n", static_cast<int>(*bufferSize), static_cast<int>(serialTimeout));
    const uint32_t wanted = *bufferSize;
    *bufferSize = 0;

    // A caller willing to wait gets a few status polls for the first byte to
    // arrive; the polls are back to back, the time-out only enables them.
    if (serialTimeout > kPollTimeoutThresholdMs) {
        for (int poll = 0; poll < kReceivePolls; ++poll) {
            int empty = receiveEmpty(board);
            if (empty < 0) return empty;
            if (empty == 0) break;
        }
    }
    for (uint32_t i = 0; i < wanted; ++i) {
        int empty = receiveEmpty(board);
        if (empty < 0) return empty;
        if (empty == 1) break;
        int byte = readReg8(board, reg::SerialData);
        if (byte < 0) return byte;
        trace("clSerialRead Data = %02X\r\n", byte);
        buffer[i] = static_cast<char>(byte);
        *bufferSize = i + 1;
    }
    return 0;
}

extern "C" int32_t clSerialClose(void *serialRef) {
    if (serialRef == nullptr) return -1;
    delete static_cast<SerialRef *>(serialRef);
    return 0;
}

extern "C" int32_t GetPortStatus(void *serialRef, int32_t *status) {
    if (serialRef == nullptr || status == nullptr) return -1;
    status[0] = 0;
    status[1] = 0;
    int64_t word = static_cast<SerialRef *>(serialRef)->board->portStatus();
    if (word < 0) return static_cast<int32_t>(word);
    status[0] = static_cast<int32_t>(word & 1);
    return 0;
}
