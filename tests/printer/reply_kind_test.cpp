// Reply lines as real firmware sends them (Sprinter and Teacup, without their
// line ends), and what each says.
#include <gtest/gtest.h>

#include "printer/ReplyKind.h"

namespace {

// The parameter is what follows the recognised prefix, and it is empty for lines of unknown kind.
// Matching heeds case, so "oK" is unknown while "ok" is not. The two firmware names end where the
// next upper-case field begins, so "Teacup" comes out without its FIRMWARE_URL part.
TEST(ReplyKind, RealReplies)
{
    // A blank after "E:" or "huh?" is dropped, but the one in "Resend: 7" stays in the parameter,
    // so whoever reads the number has to skip it.
    struct Row {
        const char* line;
        ReplyKind kind;
        const char* parameter;
    } rows[] = {
        {"ok", ReplyKind::Ok, ""},
        {"ok T:22 @:0 B:0", ReplyKind::OkWithText, "T:22 @:0 B:0"},  // Sprinter's M105
        {"ok ", ReplyKind::OkWithText, ""},
        {"oK", ReplyKind::Unknown, ""},
        {"T:162", ReplyKind::Temperature, "162"},  // Sprinter during M109
        {"T:631.25/0.0 B:618.25/0.0", ReplyKind::Temperature, "631.25/0.0 B:618.25/0.0"},  // Teacup's M105
        {"start", ReplyKind::Start, ""},
        {"Echo:hello", ReplyKind::Echo, "hello"},
        {"E: Bad M-code 111", ReplyKind::FirmwareError, "Bad M-code 111"},  // Teacup's M111
        {"huh? G99", ReplyKind::Huh, "G99"},
        {"Resend:0", ReplyKind::Resend, "0"},
        {"Resend: 7", ReplyKind::Resend, " 7"},
        {"rs N3 Expected checksum 98", ReplyKind::TeacupResend, "N3 Expected checksum 98"},
        {"rs N7 Expected line number 7", ReplyKind::TeacupResend, "N7 Expected line number 7"},
        {"[FIRMWARE WARNING] invalid M-Code received: M999", ReplyKind::FirmwareWarning, "999"},
        {"FIRMWARE_NAME: Sprinter Experimental PROTOCOL_VERSION:1.0 MACHINE_TYPE:Mendel EXTRUDER_COUNT:1",
         ReplyKind::FirmwareName, "Sprinter Experimental"},
        {"FIRMWARE_NAME:Teacup FIRMWARE_URL:http://github.com/traumflug/Teacup_Firmware/ PROTOCOL_VERSION:1.0 "
         "MACHINE_TYPE:Mendel EXTRUDER_COUNT:1 TEMP_SENSOR_COUNT:2 HEATER_COUNT:2",
         ReplyKind::FirmwareName, "Teacup"},
        {"Error: No Line Number with checksum, Last Line:3", ReplyKind::NumberlessChecksum,
         "No Line Number with checksum, Last Line:3"},
        // These come before a "Resend:" line and tell why.
        {"Error: checksum mismatch, Last Line:-1", ReplyKind::LineError, "checksum mismatch, Last Line:-1"},
        {"Serial Error: Line Number is not Last Line Number+1, Last Line:2", ReplyKind::LineNumberError,
         "Line Number is not Last Line Number+1, Last Line:2"},
        {"Error: No Checksum with line number, Last Line:3", ReplyKind::LineError,
         "No Checksum with line number, Last Line:3"},
        {"Error:", ReplyKind::LineError, ""},
        {"Unknown command:", ReplyKind::Unknown, ""},
        {"00000000-0000-0000-0000-000000000000", ReplyKind::Unknown, ""},
        {"cap:AUTOREPORT_TEMP:1", ReplyKind::Unknown, ""},
        {"X:3.00Y:0.00Z:0.00E:0.00", ReplyKind::Unknown, ""},
        {"", ReplyKind::Unknown, ""},
    };
    for (const Row& row : rows) {
        const Reply reply = ClassifyReply(row.line);
        // The casts make gtest show the two kinds as plain numbers when they differ.
        EXPECT_EQ(static_cast<int>(reply.kind), static_cast<int>(row.kind)) << row.line;
        EXPECT_EQ(reply.parameter, row.parameter) << row.line;
    }
}

// Feeds in parameters of the form the resend rows above yield. Leading blanks or tabs and one "N"
// are skipped, then reading stops after the first number: "N3 Expected checksum 98" gives 3, not
// 98. A minus sign is accepted.
TEST(ReplyKind, ResendNumbers)
{
    struct Row {
        const char* parameter;
        bool valid;
        long number;
    } rows[] = {
        {"0", true, 0}, {" 7", true, 7}, {"N3 Expected checksum 98", true, 3}, {"\t12", true, 12},
        {" -1", true, -1}, {"", false, 0}, {" x", false, 0}, {"N", false, 0},
    };
    for (const Row& row : rows) {
        // 99 is in no row, so a call that reports success without storing a number is caught.
        long number = 99;
        EXPECT_EQ(ReadResendNumber(row.parameter, number), row.valid) << row.parameter;
        // After a failed read nothing is promised about the number, so the 0 in those rows is mere
        // filler.
        if (row.valid) {
            EXPECT_EQ(number, row.number) << row.parameter;
        }
    }
}

}  // namespace
