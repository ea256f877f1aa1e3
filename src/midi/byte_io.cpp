#include <cstdio>

#include "midi/stream.h"

// The program has one thread, so the unlocked calls are safe and keep byte-wise work fast.

long CopyBytes(long count, std::FILE* from, std::FILE* to) {
    long copied = 0;
    while (copied < count) {
        int c = getc_unlocked(from);
        if (c == EOF)
            break;
        putc_unlocked(c, to);
        ++copied;
    }
    return copied;
}

void WriteBuffer(const unsigned char* buffer, int length, std::FILE* stream) {
    for (int i = 0; i < length; ++i) putc_unlocked(buffer[i], stream);
}
