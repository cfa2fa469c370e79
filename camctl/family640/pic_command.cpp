#include "pic_command.h"

#include "camctl.h"
#include "comio.h"
#include "pic_line.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace camctl::pic {
namespace {

constexpr size_t kReplyLine = 64;

// Status line "%02X/%02X": the first field is the PIC's error status.
int evaluateStatus(int port, const char *line) {
    unsigned status = 0, unused = 0;
    if (std::sscanf(line, "%02X/%02X", &status, &unused) < 2) {
        drain(port);
        return KV_ERR_RETURN_CODE;
    }
    if (status > 0) {
        drain(port);
        return KV_ERR_EEPROM_BUSY;
    }
    return 0;
}

}  // namespace

int send(int port, const char *command, char (&echoLine)[64]) {
    sync(port);
    echoLine[0] = '\0';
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
    unsigned value = 0;
    const char *statusLine = echo;
    char line[kReplyLine];
    if (sent == 0) {
        if (int r = readLine(port, line, sizeof line); r < 0) return r;
        if (std::sscanf(line, "0x%X", &value) < 1) return KV_ERR_RETURN_CODE;
        if (int r = readLine(port, line, sizeof line); r < 0) return r;
        statusLine = line;
    }
    // A wrong echo is taken as the status line; it rarely scans as one.
    int r = evaluateStatus(port, statusLine);
    return r < 0 ? r : static_cast<int>(value & 0xFFFF);
}

int command(int port, const char *command) {
    char echo[kReplyLine];
    int sent = send(port, command, echo);
    if (sent < 0) return sent;
    if (sent != 0) {
        std::fputs("wrong echo\n", stdout);
        return evaluateStatus(port, echo);
    }
    char line[kReplyLine];
    if (int r = readLine(port, line, sizeof line); r < 0) return r;
    return evaluateStatus(port, line);
}

int firmwareVersion(int port, float *version) {
    if (WriteCom(port, "V\r", 2) != 2) return KV_ERR_COMM;
    char line[kReplyLine];
    if (int r = readLine(port, line, sizeof line); r < 0) return r;  // the echo
    if (int r = readLine(port, line, sizeof line); r < 0) return r;
    float v = 0.0f;
    std::sscanf(line, "%f", &v);
    if (int r = readLine(port, line, sizeof line); r < 0) return r;
    unsigned status = 0, unused = 0;
    if (std::sscanf(line, "%02X/%02X", &status, &unused) < 1 || status != 0) return KV_ERR_COMM;
    *version = v;
    return 0;
}

}  // namespace camctl::pic
