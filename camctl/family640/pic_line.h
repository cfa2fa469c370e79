// Line input and output of the microcontroller's command protocol over comio:
// CR-ended lines and the prompt "=>". Every read takes its bytes straight from
// the camera's port, so cameras on other threads never share input.
#pragma once

#include <cstddef>

namespace camctl::pic {

// One read of up to `count` bytes with a 200 ms time-out (reply waits are
// stretched by the time-out scale, see setTimeoutScale).
// The number of bytes delivered, or the negative comio result.
int readRaw(int port, char *buffer, int count);

// One reply line of at most size - 1 characters, NUL-terminated, without its CR.
// 1, or -1018 when no byte came within 50 ms. A longer line is cut; its rest is
// read as the next line.
int readLine(int port, char *buffer, size_t size);

// Discards input until 50 ms pass without a byte. 0, or
// -1023 when the camera keeps sending (4096 bytes or 2 s without a pause).
int drain(int port);

// Waits for the prompt, resynchronising with a bare CR up to 5 times. A failed
// sync is not reported: the echo check that follows catches it. 0, or -1023
// when a drain found a camera that keeps sending.
int sync(int port);

// Sets the factor that stretches the reply waits of readRaw and readLine (1:
// 200 ms and 50 ms); the open of a camera sets it from that camera's context.
void setTimeoutScale(double scale);

// Sends text followed by a separate one-byte CR. 0, or -1023 when the port
// refused the bytes.
int writeLine(int port, const char *text);

}  // namespace camctl::pic
