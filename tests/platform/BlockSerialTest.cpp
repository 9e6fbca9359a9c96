#include "platform/uBlockSerial.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct LineCase {
    int dataBits;
    char parity;
    int stopBits;
    tcflag_t expected; // data bits, parity and stop bits of c_cflag
};

constexpr tcflag_t LineBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

TEST(BlockSerial, LineParametersBecomeTheFlagsOfARawLineWithoutFlowControl) {
    const LineCase cases[] = {
        {8, 'N', 0, CS8},
        {7, 'E', 0, CS7 | PARENB},
        {8, 'O', 2, CS8 | PARENB | PARODD | CSTOPB},
        {7, 'M', 0, CS7 | PARENB | CMSPAR | PARODD},
        {8, 'S', 2, CS8 | PARENB | CMSPAR | CSTOPB},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.dataBits) + c.parity + std::to_string(c.stopBits));
        termios t;
        std::memset(&t, 0xff, sizeof t);
        ASSERT_TRUE(SetLineParameters(t, c.dataBits, c.parity, c.stopBits));
        EXPECT_EQ(t.c_cflag & LineBits, c.expected);
        EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD | CRTSCTS), tcflag_t(CLOCAL | CREAD));
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | ISTRIP), 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(t.c_cc[VTIME], 0);
    }
}

TEST(BlockSerial, LinesThatCannotBeSetAreRefusedUntouched) {
    const LineCase cases[] = {{8, 'N', 1, 0}, {6, 'N', 0, 0}, {9, 'N', 0, 0}, {8, 'n', 0, 0}, {8, 'N', 3, 0}};
    for (const LineCase& c : cases) {
        termios t{};
        t.c_cflag = CS5;
        EXPECT_FALSE(SetLineParameters(t, c.dataBits, c.parity, c.stopBits));
        EXPECT_EQ(t.c_cflag, tcflag_t(CS5));
    }
}

TEST(BlockSerial, ABareNameIsLookedUpUnderDev) {
    EXPECT_EQ(TBlockSerial::DevicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(TBlockSerial::DevicePath("/tmp/link"), "/tmp/link");
}

} // namespace
