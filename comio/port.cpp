/*
 * A default readUntil built on one-byte read() calls of the port kind.
 */
#include "port.h"

namespace comio {

int Port::readUntil(unsigned char *buf, int len, unsigned char end, int gapMs) {
    int got = 0;
    while (got < len) {
        int n = read(buf + got, 1, gapMs);
        // A time-out or failure after some bytes returns those bytes; otherwise the result is 0 or
        // the failure code.
        if (n <= 0) return got > 0 || n == 0 ? got : n;
        if (buf[got++] == end) break;
    }
    return got;
}

}  // namespace comio
