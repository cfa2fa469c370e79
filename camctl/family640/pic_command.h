// The command layer of the microcontroller protocol: send with echo check,
// queries that answer a value, commands that answer a status, the version.
#pragma once

namespace camctl::pic {

constexpr int kSensorDevice = 0x05C;  // bus address of the image sensor

// Syncs, sends the command line and reads the echo into echoLine (64 bytes).
// 0 when the echo matches without regard to case (all but the last character
// are compared; a one-character command always matches), 1 when it differs,
// -1018 when no echo came, or -1023 when the camera keeps sending.
int send(int port, const char *command, char (&echoLine)[64]);

// A "G" or "E" command: the value 0..0xFFFF, or -1020 (a wrong echo, no value
// line "0x" with at most 16 bits, or a bad status line), -990 (the PIC reported
// a failure), -1018 (time-out), -1023 (a camera that keeps sending).
int query(int port, const char *command);

// A "P", "S" or "W" command: 0, or -1020 (a wrong echo or a bad status line),
// -990, -1018, -1023 as for query.
int command(int port, const char *command);

// The PIC firmware version ("V", no sync and no echo check): 0 and *version,
// or -1023 when the version does not parse or the status is missing or not 0,
// -1018 on a time-out.
int firmwareVersion(int port, float *version);

}  // namespace camctl::pic
