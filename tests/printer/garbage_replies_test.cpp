// Whatever arrives on the serial line, the print stays consistent: no line is
// skipped or read beyond the print, and nothing crashes.
#include <gtest/gtest.h>

#include <random>

#include "PrinterRig.h"

namespace {

TEST(GarbageReplies, RandomBytesAndHostileResendsKeepThePrintInBounds)
{
    FakeFirmwareOptions silent;
    silent.silent = true;
    PrinterRig rig(std::make_shared<FakeFirmware>(silent));
    ASSERT_TRUE(rig.ConnectScripted(4));
    const int lines = 50;
    for (int i = 0; i < lines; ++i)
        rig.serial.QueueLine("G1 X" + std::to_string(i));
    rig.serial.BeginPrint();

    // Replies a confused or broken firmware might send, mixed with line noise.
    const char* hostile[] = {"Resend: 99999999999\r\n", "Resend:-3\n", "rs N-1 Expected checksum 3\n",
                             "Resend: x\r\n", "rs\n", "ok T:abc @:\r\n", "T:\r\n", "\x01\x01ok\n",
                             "Resend: 2\nok\n", "!!\r\n", "ok ok ok\r\n", "\r\r\n\n"};
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> byte(0, 255), pick(0, 11), length(1, 40);
    for (int round = 0; round < 3000; ++round) {
        std::string chunk;
        if (round % 3 == 0) {
            chunk = hostile[pick(rng)];
        } else {
            for (int k = length(rng); k > 0; --k)
                chunk.push_back(static_cast<char>(byte(rng)));
        }
        rig.serial.ParseReceived(chunk.data(), chunk.size());
        const int next = rig.serial.NextLine();
        ASSERT_GE(next, 0) << "round " << round;
        ASSERT_LE(next, lines) << "round " << round;
    }
    // Enough plain acknowledgements still finish the print.
    for (int i = 0; i < 4 * lines && rig.serial.IsPrinting(); ++i) {
        rig.serial.ParseReceived("ok\n", 3);
    }
    EXPECT_FALSE(rig.serial.IsPrinting());
}

}  // namespace
