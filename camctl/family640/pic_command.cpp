#include "pic_command.h"

#include "camctl.h"
#include "comio.h"
#include "pic_line.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace camctl::pic {
namespace {

constexpr size_t kReplyLine = 64;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A status line read as "%02X/%02X" reads it: the number of fields converted,
// the first (the PIC's error status) in *status. The PIC's own form, two hex
// digits, a slash and two hex digits, is read directly, which is what scanf
// makes of it; anything else goes to scanf.
int scanStatus(const char *line, unsigned *status) {
    const int high = hexDigit(line[0]);
    const int low = high >= 0 ? hexDigit(line[1]) : -1;
    if (low >= 0 && line[2] == '/' && hexDigit(line[3]) >= 0 && hexDigit(line[4]) >= 0) {
        *status = static_cast<unsigned>(high << 4 | low);
        return 2;
    }
    unsigned unused = 0;
    return std::sscanf(line, "%02X/%02X", status, &unused);
}

// Status line "%02X/%02X": the first field is the PIC's error status.
int evaluateStatus(int port, const char *line) {
    unsigned status = 0;
    if (scanStatus(line, &status) < 2) {
        drain(port);
        return KV_ERR_RETURN_CODE;
    }
    if (status > 0) {
        drain(port);
        return KV_ERR_EEPROM_BUSY;
    }
    return 0;
}

bool onlySpacesFrom(const char *p) {
    while (*p == ' ') ++p;
    return *p == '\0';
}

// A value line "0x" and up to four significant hex digits: the value, or -1
// for anything else (no prefix, a sign, no digits, more than 16 bits).
int parseValue(const char *line) {
    if (line[0] != '0' || (line[1] != 'x' && line[1] != 'X')) return -1;
    const char *p = line + 2;
    if (hexDigit(*p) < 0) return -1;
    while (*p == '0' && hexDigit(p[1]) >= 0) ++p;
    unsigned value = 0;
    int digits = 0;
    for (int d; (d = hexDigit(*p)) >= 0; ++p, ++digits) {
        if (digits == 4) return -1;
        value = value << 4 | static_cast<unsigned>(d);
    }
    return onlySpacesFrom(p) ? static_cast<int>(value) : -1;
}

// A wrong echo: the PIC did not take the command line as sent. Whatever follows
// belongs to another command, so it is dropped and the command fails.
int wrongEcho(int port) {
    drain(port);
    return KV_ERR_RETURN_CODE;
}

}  // namespace

int send(int port, const char *command, char (&echoLine)[64]) {
    echoLine[0] = '\0';
    if (int r = sync(port); r < 0) return r;
    if (int r = writeLine(port, command); r < 0) return r;
    if (int r = readLine(port, echoLine, sizeof echoLine); r < 0) return r;
    size_t len = std::strlen(command);
    if (len <= 1) return 0;
    return strncasecmp(command, echoLine, len - 1) == 0 ? 0 : 1;
}

int query(int port, const char *command) {
    char echo[kReplyLine];
    int sent = send(port, command, echo);
    if (sent < 0) return sent;
    if (sent != 0) return wrongEcho(port);
    char line[kReplyLine];
    if (int r = readLine(port, line, sizeof line); r < 0) return r;
    // A bare status line in place of the value is no answer to a query either.
    int value = parseValue(line);
    if (value < 0) {
        drain(port);
        return KV_ERR_RETURN_CODE;
    }
    if (int r = readLine(port, line, sizeof line); r < 0) return r;
    if (int r = evaluateStatus(port, line); r < 0) return r;
    return value;
}

int command(int port, const char *command) {
    char echo[kReplyLine];
    int sent = send(port, command, echo);
    if (sent < 0) return sent;
    if (sent != 0) return wrongEcho(port);
    char line[kReplyLine];
    if (int r = readLine(port, line, sizeof line); r < 0) return r;
    return evaluateStatus(port, line);
}

int firmwareVersion(int port, float *version) {
    if (WriteCom(port, "V\r", 2) != 2) return KV_ERR_COMM;
    char line[kReplyLine];
    if (int r = readLine(port, line, sizeof line); r < 0) return r;  // the echo
    if (int r = readLine(port, line, sizeof line); r < 0) return r;
    char *end = nullptr;
    float v = std::strtof(line, &end);
    bool parsed = end != line && onlySpacesFrom(end) && std::isfinite(v) && v >= 0.0f;
    if (int r = readLine(port, line, sizeof line); r < 0) return r;
    if (!parsed) return KV_ERR_COMM;
    unsigned status = 0;
    if (scanStatus(line, &status) < 1 || status != 0) return KV_ERR_COMM;
    *version = v;
    return 0;
}

}  // namespace camctl::pic
