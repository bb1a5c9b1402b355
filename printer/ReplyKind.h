#pragma once
#include <string>

// What one line from the firmware says. Lines come without their line end.
enum class ReplyKind {
    Ok,                  // exactly "ok"
    OkWithText,          // "ok T:22 @:0 B:0": an acknowledgement with a report
    Echo,                // "Echo:..."
    Temperature,         // "T:201.5" or Teacup's "T:631.25/0.0 B:618.25/0.0"
    Start,               // "start": the firmware booted
    FirmwareError,       // "E: Bad M-code 111"
    Huh,                 // "huh? ..."
    Resend,              // "Resend: 7", "Resend:N7"
    TeacupResend,        // "rs N7 Expected checksum 98"
    FirmwareWarning,     // "[FIRMWARE WARNING] invalid M-Code received: M999"
    FirmwareName,        // "FIRMWARE_NAME:Teacup ..." (the answer to M115)
    NumberlessChecksum,  // "Error: No Line Number with checksum, Last Line:3": no "ok" follows
    LineNumberError,     // "Serial Error: Line Number is not Last Line Number+1, Last Line:2" (a "Resend:" follows)
    LineError,           // "Error: checksum mismatch, Last Line:-1" and the like (a "Resend:" follows)
    Info,                // other text firmware is known to send: "Unknown command:", "X:3.00Y:0.00...",
                         // "cap:...", its boot banner
    Unknown,
};

struct Reply {
    ReplyKind kind = ReplyKind::Unknown;
    // The text after the kind's prefix (for FirmwareName the name itself,
    // e.g. "Sprinter Experimental", for the errors the text after "Error: ");
    // empty for Ok, Start and Unknown.
    std::string parameter;
};

// Replies cross the wire without a checksum. A line that is none of the
// known replies but one character away (changed, missing or extra; a flipped
// bit changes one character) from exactly one of them is read as that reply,
// its numbers as they came ("ResEnd:561" is "Resend:561", "oK" is "ok").
// Anything else is Unknown. `repaired`, when given, says whether it took that.
Reply ClassifyReply(const std::string& line, bool* repaired = nullptr);

// The line number of "Resend: 7", "Resend:N7" or "rs N7 Expected checksum 98"
// from its parameter: blanks and one "N" skipped, then a decimal integer.
// False when there is none.
bool ReadResendNumber(const std::string& parameter, long& number);

// The number after "Last Line:" in a rejection notice ("Last Line:-1" too).
bool ReadLastLine(const std::string& line, long& number);
