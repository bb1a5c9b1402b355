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
    Unknown,
};

struct Reply {
    ReplyKind kind = ReplyKind::Unknown;
    // The text after the kind's prefix (for FirmwareName the name itself,
    // e.g. "Sprinter Experimental", for the errors the text after "Error: ");
    // empty for Ok, Start and Unknown.
    std::string parameter;
};

Reply ClassifyReply(const std::string& line);

// The line number of "Resend: 7", "Resend:N7" or "rs N7 Expected checksum 98"
// from its parameter: blanks and one "N" skipped, then a decimal integer.
// False when there is none.
bool ReadResendNumber(const std::string& parameter, long& number);

// The number after "Last Line:" in a rejection notice ("Last Line:-1" too).
bool ReadLastLine(const std::string& line, long& number);
