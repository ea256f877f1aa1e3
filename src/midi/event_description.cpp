/*
 * Turns one event of a track into a short line of English text. The event's message bytes are
 * fetched once, and its status picks the path: meta events are split into type and body and worded
 * by type, four system statuses get fixed names, and the rest is decoded from the message bytes by
 * high nibble. Nothing is kept between calls.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "midi/smf_format.h"
#include "midi/smf_reader.h"
#include "platform/byte_cursor.h"

namespace midi {

namespace {

const char* MetaName(int type) {
    switch (type) {
        case 0x00:
            return "Sequence Number";
        case 0x01:
            return "Text";
        case 0x02:
            return "Copyright";
        case 0x03:
            return "Track Name";
        case 0x04:
            return "Instrument";
        case 0x05:
            return "Lyric";
        case 0x06:
            return "Marker";
        case 0x07:
            return "Cue Point";
        case 0x20:
            return "Channel Prefix";
        case 0x21:
            return "Port";
        case 0x2F:
            return "End of Track";
        case 0x51:
            return "Tempo";
        case 0x54:
            return "SMPTE Offset";
        case 0x58:
            return "Time Signature";
        case 0x59:
            return "Key Signature";
        case 0x7F:
            return "Sequencer Specific";
        default:
            // Null tells the caller to make a name from the type number.
            return nullptr;
    }
}

// Text of a meta event, printable characters only.
std::string Quoted(const std::vector<unsigned char>& body) {
    std::string out = "\"";
    for (unsigned char c : body) {
        // The quote and backslash are escaped too, so neither can be mistaken for the closing
        // quote or the start of an escape: a quote comes out as \x22.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            // Exactly backslash, x, two digits and the terminator; an unsigned char never needs a
            // third digit.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

// Needs at least the status byte in `m`; the caller has ruled out an empty message.
std::string ChannelEvent(const std::vector<unsigned char>& m) {
    int status = m[0];
    // Channels are stored from 0 and shown from 1: 0x93 gives channel 4.
    int channel = (status & 0x0F) + 1;
    std::string ch = " ch " + std::to_string(channel);
    // Data bytes that are absent read as 0, so a short message is still described.
    int d1 = m.size() > 1 ? m[1] : 0;
    int d2 = m.size() > 2 ? m[2] : 0;
    switch (status & 0xF0) {
        case 0x80:
            return "Note Off" + ch + " key " + std::to_string(d1) + " vel " + std::to_string(d2);
        case 0x90:
            return "Note On" + ch + " key " + std::to_string(d1) + " vel " + std::to_string(d2);
        case 0xA0:
            return "Key Pressure" + ch + " key " + std::to_string(d1) + " value " +
                   std::to_string(d2);
        case 0xB0:
            return "Control Change" + ch + " controller " + std::to_string(d1) + " value " +
                   std::to_string(d2);
        case 0xC0:
            return "Program Change" + ch + " program " + std::to_string(d1);
        case 0xD0:
            return "Channel Pressure" + ch + " value " + std::to_string(d1);
        case 0xE0:
            // Low seven bits come first: data bytes 0 and 64 give 64 << 7 = 8192, the centre of
            // the range.
            return "Pitch Bend" + ch + " value " + std::to_string(d1 | (d2 << 7));
        default: {
            char name[24];
            std::snprintf(name, sizeof name, "System 0x%02X", status);
            return name;
        }
    }
}

}  // namespace

std::string DescribeEvent(const SmfEvent& event) {
    std::vector<unsigned char> m = event.Message();
    if (m.empty())
        return "?";
    if (event.status == kMetaEvent && m.size() >= 2) {
        int type = m[1];
        // The body follows the type and its variable-length count.
        platform::ByteCursor in(m);
        in.Skip(2);
        std::vector<unsigned char> body;
        // If the count cannot be read, the body stays empty and only the name is shown, with empty
        // quotes for a text type.
        if (in.VarLen())
            body.assign(in.Rest().begin(), in.Rest().end());
        const char* name = MetaName(type);
        // Declared outside the branch because `name` may point into it until the text is built.
        char unknown[16];
        if (!name) {
            std::snprintf(unknown, sizeof unknown, "Meta 0x%02X", type);
            name = unknown;
        }
        std::string text = name;
        if (type >= kMetaFirstText && type <= kMetaLastText)
            return text + " " + Quoted(body);
        // Bytes 07 A1 20 give 500000. A tempo of another size falls through to the byte count
        // below.
        if (type == 0x51 && body.size() == 3)
            return text + " " + std::to_string(*platform::ByteCursor(body).BigEndian(3)) +
                   " us/quarter";
        // The denominator is stored as a power of two: 6 and 3 give 6/8. The mask keeps the shift
        // at 15 or less.
        if (type == 0x58 && body.size() == 4)
            return text + " " + std::to_string(body[0]) + "/" + std::to_string(1 << (body[1] & 15));
        return text + (body.empty() ? "" : " (" + std::to_string(body.size()) + " bytes)");
    }
    if (event.status == kSysexStart)
        return "SysEx";
    if (event.status == kSysexEnd)
        return "SysEx (escape)";
    if (event.status == kSongPosition)
        return "Song Position";
    if (event.status == kSongSelect)
        return "Song Select";
    return ChannelEvent(m);
}

}  // namespace midi
