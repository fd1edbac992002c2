// The list of watched files already read: what is written reads back, odd paths included, and a list
// that is missing or damaged costs nothing but a second reading.
#include "records/SummaryFilesRead.h"
#include "platform/core/SafeFile.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
TEST(SummaryFilesRead, WhatIsWrittenReadsBackAndDamagedLinesAreLeftOut) {
    QTemporaryDir dir;
    const std::string list = dir.filePath(QStringLiteral("summaryfiles.txt")).toStdString();
    EXPECT_TRUE(ReadSummaryFilesRead(list).empty()) << "no list yet";

    const SummaryFilesRead files = {{"/home/a/GG 1.txt", {1200, 1734000000123}},
                                    {"/home/a/tab\there.txt", {0, -5}},
                                    {"/home/a/\xe9t\xe9.txt", {7, 1}}};
    SummaryFilesRead written = files;
    written["/home/a/line\nend.txt"] = {3, 3}; // cannot be kept: read again next time
    WriteSummaryFilesRead(list, written);
    EXPECT_EQ(ReadSummaryFilesRead(list), files);

    ReplaceFile(list, "12\t34\t/ok.txt\nx\t1\t/bad size.txt\n1\t2\n5\t6\t\n\n7\t8\t/last.txt");
    EXPECT_EQ(ReadSummaryFilesRead(list), (SummaryFilesRead{{"/ok.txt", {12, 34}}, {"/last.txt", {7, 8}}}));
}
} // namespace
