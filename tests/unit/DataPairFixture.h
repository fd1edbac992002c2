/*
 * Gives each test a fresh temporary folder, a DataFiles bound to it and a titled master grid, with
 * the clock fixed so the stamp in kept copies' names is predictable. The expected bytes are built
 * independently, byte by byte, by Record, Line, Lines and Records. AppendPlain puts the same plain
 * entry into memory, so a save can be compared with those bytes. TearDown clears the fault hooks
 * and the clock and releases the master's entries, so no test leaks into the next.
 */
#pragma once
// A folder for the tests of the data pair, and plain entries whose texts and numbers all follow
// from an id, as lines and records written byte by byte.
#include "platform/core/DateTime.h"
#include "platform/core/SafeFile.h"
#include "records/DataFiles.h"
#include <QDir>
#include <QTemporaryDir>
#include <bit>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

inline const std::string kText = "dados.kvr";
inline const std::string kBinary = "dados.kvb";

// One 64-byte record, written out byte by byte.
inline std::string Record(double value, double rake, double prize, double minutes, int64_t date,
                          int64_t entrants, int64_t itm, int64_t place) {
    // Each value is written least significant byte first, so the layout is little-endian on any
    // host.
    std::string r;
    auto put = [&](uint64_t v) {
        for (int i = 0; i < 8; ++i)
            r.push_back(char(uint8_t(v >> (8 * i))));
    };
    // The four doubles go in as their IEEE bit patterns, then the four integers in two's
    // complement, making 32 plus 32 bytes.
    for (double d : {value, rake, prize, minutes})
        put(std::bit_cast<uint64_t>(d));
    for (int64_t n : {date, entrants, itm, place})
        put(uint64_t(n));
    return r;
}

// The plain entry `id`: its line (with another remark when one is given) and its record.
inline std::string Line(int id, const std::string& remark = "") {
    // For id 3 this gives "3/1/2006|Sit and Go|...|remark 3|\r\n". The id makes the first field,
    // and the default remark, unique.
    std::string s = std::to_string(id);
    return s + "/1/2006|Sit and Go|10 + 1 US$|9|3|2|36 US$|75 mins|" + (remark.empty() ? "remark " + s : remark) +
           "|\r\n";
}
inline std::string PlainRecord(int id) {
    // Only the prize (36 + id), the date value and the entrant count vary with the id. The other
    // fields are the same for every plain entry.
    return Record(10, 1, 36 + id, 75, 887160832 + id, id, 3, 2);
}
inline std::string Lines(const std::vector<int>& ids) {
    std::string s;
    for (int id : ids)
        s += Line(id);
    return s;
}
inline std::string Records(const std::vector<int>& ids) {
    std::string s;
    for (int id : ids)
        s += PlainRecord(id);
    return s;
}

class DataPairFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test before its body runs when the temporary folder could
        // not be made.
        ASSERT_TRUE(dir.isValid());
        WriteTitles(master);
        SetClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
    }
    void TearDown() override {
        // Clears every hook, so a test that failed midway cannot pass a fault or a clock on to the
        // next.
        SetFileFaultHook({});
        SetWriteFaultAfter({});
        SetClock({});
        ReleaseEntries(master);
    }

    std::string Path(const std::string& name) const { return folder + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const {
        // Binary mode with truncation writes the bytes exactly, with no newline translation,
        // replacing any old contents.
        std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Read(const std::string& name) const {
        // A missing file reads as an empty string, because nothing can be copied from an unopened
        // buffer.
        std::ifstream in(Path(name), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Every name in the folder, FIFOs and devices too.
    std::vector<std::string> Listing() const {
        // Sorted by name, with "." and ".." left out, so tests can compare against a fixed ordered
        // vector. Directories count as names.
        std::vector<std::string> names;
        for (const QString& n :
             QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDir::Name))
            names.push_back(n.toStdString());
        return names;
    }
    void AppendPlain(int id) {
        // The same cells as Line(id) and, below, the bytes of PlainRecord(id) split into amounts
        // and counts. A save after AppendPlain(id) therefore writes exactly Line(id) and
        // PlainRecord(id).
        AnsiString texts[kColumnCount] = {
            std::to_string(id) + "/1/2006", "Sit and Go", "10 + 1 US$", "9", "3", "2", "36 US$", "75 mins",
            "remark " + std::to_string(id)};
        auto record = std::make_unique<EntryRecord>();
        const std::string bytes = PlainRecord(id);
        std::memcpy(&record->amounts, bytes.data(), 32);
        std::memcpy(&record->counts, bytes.data() + 32, 32);
        AppendMasterRow(master, texts, std::move(record));
    }

    // Members are built in declaration order, so dir must come before folder, which reads its
    // path, and folder before files, which is given it.
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString();
    DataFiles files{folder};
    TStringGrid master;
};
