// Reply lines as real firmware sends them (Sprinter and Teacup, without their
// line ends), and what each says.
#include <gtest/gtest.h>

#include "printer/ReplyKind.h"

namespace {

// Each row runs through ClassifyReply once, and both results are pinned: the kind, and the text
// that is left once the part naming the kind is taken off.
TEST(ReplyKind, RealReplies)
{
    struct Row {
        const char* line;
        ReplyKind kind;
        // How much is cut depends on the kind. "E: Bad M-code 111" loses the blank after its
        // colon, while "Resend: 7" keeps it as " 7", which ReadResendNumber then has to skip. A
        // warning about M999 gives "999" without the M, and a firmware name ends before the next
        // key, such as PROTOCOL_VERSION. The Info and Unknown rows expect an empty parameter.
        const char* parameter;
    } rows[] = {
        {"ok", ReplyKind::Ok, ""},
        {"ok T:22 @:0 B:0", ReplyKind::OkWithText, "T:22 @:0 B:0"},  // Sprinter's M105
        {"ok ", ReplyKind::Ok, ""},  // read as "ok" with one extra character
        {"oK", ReplyKind::Ok, ""},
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
        {"Unknown command:", ReplyKind::Info, ""},
        {"00000000-0000-0000-0000-000000000000", ReplyKind::Unknown, ""},
        {"cap:AUTOREPORT_TEMP:1", ReplyKind::Info, ""},
        {"X:3.00Y:0.00Z:0.00E:0.00", ReplyKind::Info, ""},
        {"", ReplyKind::Unknown, ""},
    };
    for (const Row& row : rows) {
        const Reply reply = ClassifyReply(row.line);
        // The kinds are compared as int so that a failure prints two readable numbers; the
        // streamed line tells which row it was.
        EXPECT_EQ(static_cast<int>(reply.kind), static_cast<int>(row.kind)) << row.line;
        EXPECT_EQ(reply.parameter, row.parameter) << row.line;
    }
}

// Damaged replies seen on the wire with one bit flipped in 3 % of the reply
// lines of both firmwares.
TEST(ReplyKind, DamagedRepliesReadAsTheOneTheyWere)
{
    // The damaged characters are one bit away from the real ones: 'n' is 0x6E where 'o' is 0x6F,
    // and the tab in "ok\t" is 0x09 where CR is 0x0D. The refused "Rexend:" has 'x' (0x78) for 's'
    // (0x73), which is three bits off.
    struct Row {
        const char* line;
        ReplyKind kind;
        const char* parameter;
        // Rows that leave this out expect a repair; the refused ones at the end say false.
        // "Resend:5u1" is among them although its kind is found, because its prefix arrived intact
        // and the parameter is handed on as received.
        bool repaired = true;
    } rows[] = {
        {"Ok", ReplyKind::Ok, ""},
        {"nk", ReplyKind::Ok, ""},
        {"kk", ReplyKind::Ok, ""},
        {"mk", ReplyKind::Ok, ""},
        {"o+", ReplyKind::Ok, ""},
        {"oj", ReplyKind::Ok, ""},
        {"o\xeb", ReplyKind::Ok, ""},
        {"\xefk", ReplyKind::Ok, ""},
        {"ok\t", ReplyKind::Ok, ""},  // its CR damaged
        {"ok-", ReplyKind::Ok, ""},
        {"oK T:22 @:0 B:0", ReplyKind::OkWithText, "T:22 @:0 B:0"},
        {"ResEnd:561", ReplyKind::Resend, "561"},
        {"Resen$:561", ReplyKind::Resend, "561"},
        {"Zesend:11", ReplyKind::Resend, "11"},
        {"Serial Error: Line Number is ~ot Last Line Number+1, Last Line:560", ReplyKind::LineNumberError,
         "Line Number is not Last Line Number+1, Last Line:560"},
        {"Error: checksum mismatch, Last Lin%:7", ReplyKind::LineError, "checksum mismatch, Last Line:7"},
        {"Error: No Line Number with checksum, Last Line:3\x0c", ReplyKind::NumberlessChecksum,
         "No Line Number with checksum, Last Line:3"},
        {"rs N5 Expected checksu- 98", ReplyKind::TeacupResend, "N5 Expected checksum 98"},
        {"start\x0f", ReplyKind::Start, ""},
        // Too far from anything known, or a number that cannot be read: never guessed.
        {"qq", ReplyKind::Unknown, "", false},
        {"Resend:5u1", ReplyKind::Resend, "5u1", false},  // a request whose number cannot be read
        {"Rexend:", ReplyKind::Unknown, "", false},
        {"ResEnd:56x1", ReplyKind::Unknown, "", false},
    };
    for (const Row& row : rows) {
        // Reset for each row, so that a true can come only from this call and not from the row
        // before.
        bool repaired = false;
        const Reply reply = ClassifyReply(row.line, &repaired);
        EXPECT_EQ(static_cast<int>(reply.kind), static_cast<int>(row.kind)) << row.line;
        // For a repaired line the parameter holds the restored text, not the received one: "Last
        // Lin%:7" must come back as "Last Line:7".
        EXPECT_EQ(reply.parameter, row.parameter) << row.line;
        EXPECT_EQ(repaired, row.repaired) << row.line;
    }
}

// Every one-bit flip of every byte of the replies that steer the flow reads
// as that reply or as nothing, never as another one.
TEST(ReplyKind, NoFlippedBitTurnsOneReplyIntoAnother)
{
    const char* const replies[] = {
        "ok", "ok T:22 @:0 B:0", "Resend:561", "rs N3 Expected checksum 98",
        "Error: checksum mismatch, Last Line:560", "Error: No Checksum with line number, Last Line:3",
        "Error: No Line Number with checksum, Last Line:3",
        "Serial Error: Line Number is not Last Line Number+1, Last Line:560", "T:631.25/0.0 B:618.25/0.0",
        "E: Bad M-code 111", "start",
    };
    for (const char* original : replies) {
        // The intact line's own reading is the reference, so this test checks consistency and
        // leaves the question of which kind is right to the tables above.
        const ReplyKind kind = ClassifyReply(original).kind;
        const std::string text = original;
        for (size_t at = 0; at < text.size(); ++at) {
            for (int bit = 0; bit < 8; ++bit) {
                // A fresh copy for each bit keeps the damage to exactly one flip; flips made in
                // place would add up.
                std::string damaged = text;
                damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
                // 'M' is 0x4D, for example, and with bit 6 flipped it becomes 0x0D, a CR.
                if (damaged[at] == '\r' || damaged[at] == '\n')
                    continue;  // a line end splits the reply: two lines, each read on its own
                const ReplyKind got = ClassifyReply(damaged).kind;
                // Only the kind is compared. "Resend:561" with the lowest bit of its last digit
                // flipped is "Resend:560", which passes here as a Resend although it names another
                // line.
                EXPECT_TRUE(got == kind || got == ReplyKind::Unknown || got == ReplyKind::Info)
                    << original << " with bit " << bit << " of byte " << at << " flipped read as kind "
                    << static_cast<int>(got);
                // The bare "ok" is held to more: Unknown and Info do not count as a pass. None of
                // its 16 flips gives a CR or LF, so the skip above leaves none of them out.
                if (text == "ok") {
                    EXPECT_EQ(static_cast<int>(got), static_cast<int>(ReplyKind::Ok)) << "byte " << at << " bit " << bit;
                }
            }
        }
    }
}

TEST(ReplyKind, ResendNumbers)
{
    // The parameters have the forms ClassifyReply hands out: " 7" from "Resend: 7" and "N3
    // Expected checksum 98" from an "rs" line. A leading blank or tab and an N may stand before
    // the number, a minus sign is accepted, and text after the digits is ignored. In the rows that
    // are not valid the number is just a filler.
    struct Row {
        const char* parameter;
        bool valid;
        long number;
    } rows[] = {
        {"0", true, 0}, {" 7", true, 7}, {"N3 Expected checksum 98", true, 3}, {"\t12", true, 12},
        {" -1", true, -1}, {"", false, 0}, {" x", false, 0}, {"N", false, 0},
    };
    for (const Row& row : rows) {
        // 99 is no row's expected number, so a call that returns true without storing anything
        // fails below.
        long number = 99;
        EXPECT_EQ(ReadResendNumber(row.parameter, number), row.valid) << row.parameter;
        // After a refusal the value of number is left open; callers have to go by the return
        // value.
        if (row.valid) {
            EXPECT_EQ(number, row.number) << row.parameter;
        }
    }
}

}  // namespace
