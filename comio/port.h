// One open port of any kind, behind the handle that OpenCom hands out.
#pragma once

namespace comio {

// The operations a port kind provides. Results follow the public calls: byte
// counts, 0 for a time-out with nothing received, negative for a failure.
// wake() may be called from another thread while read() or write() waits; it
// makes that wait, and every later one, return a failure promptly.
class Port {
public:
    virtual ~Port() = default;
    virtual int write(const unsigned char *buf, int len) = 0;
    virtual int read(unsigned char *buf, int len, int timeoutMs) = 0;
    // Reads up to and including the byte `end`, at most `len` bytes, each
    // awaited up to gapMs (ReadComUntil). This one reads a byte at a time.
    virtual int readUntil(unsigned char *buf, int len, unsigned char end, int gapMs);
    // Link speed class for QueryCom; 1 (full rate) unless COMIO_QUERY says otherwise.
    virtual int query() const;
    virtual void wake() = 0;
    // Bytes received and held that no read has taken yet.
    virtual int buffered() { return 0; }
};

}  // namespace comio
