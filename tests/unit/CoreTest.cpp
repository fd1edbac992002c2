#include "platform/core/AnsiString.h"
#include "platform/core/Convert.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/Locale.h"
#include <gtest/gtest.h>

TEST(AnsiText, EveryByteRoundTripsThroughUnicode) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(char(b));
    QString u = ToUnicode(all);
    EXPECT_EQ(u[0x80], QChar(0x20AC));
    EXPECT_EQ(u[0x81], QChar(0x81));
    EXPECT_EQ(FromUnicode(u).value(), all);
    EXPECT_FALSE(FromUnicode(QStringLiteral("a\u0101")).has_value());
}

TEST(AnsiText, TrimRemovesBlanksAndControlsOnly) {
    EXPECT_EQ(Trim(" \t\r\n a b \x01"), "a b");
    EXPECT_EQ(Trim("\x80x\xA0"), "\x80x\xA0");
    EXPECT_EQ(Trim("   "), "");
}
