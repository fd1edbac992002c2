/*
 * Keeps a map from tournament keys to fingerprints of the entries they made, read from and written
 * to a text file in a data folder. A fingerprint hashes an entry's column texts with Fnv, and a
 * table row and a BuiltEntry with the same texts give the same value. Load reads the file. When
 * the file is missing, Load instead seeds the map from the keys SummaryKeyOfRemark finds in the
 * master table's remarks and marks the map changed. Set updates a key and the changed flag, and
 * Save writes the sorted list back.
 */
#include "records/ImportedTournaments.h"
#include "platform/core/SafeFile.h"
#include "records/EntryTable.h"
#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

namespace {
// Save writes this heading first, and Load skips it only when it stands on the first line.
constexpr std::string_view kHeading = "Kelvorn imported tournaments 1";

// FNV-1a, fixed across runs and builds: the fingerprints are kept in a file.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Add(std::string_view text) {
        // Each char is taken as unsigned, so bytes above 127 hash the same whatever the signedness
        // of char.
        for (char c : text)
            h = (h ^ uint8_t(c)) * 1099511628211ull;
        h = (h ^ 0x1f) * 1099511628211ull; // texts "ab","c" and "a","bc" differ
    }
};
} // namespace

// Feeds the cells in column order, as the BuiltEntry overload feeds its texts, so the two agree
// when a row's cells equal the built texts.
uint64_t EntryFingerprint(const TStringGrid& table, int row) {
    Fnv f;
    for (int c = 0; c < kColumnCount; ++c)
        f.Add(table.Cell(c, row));
    return f.h;
}

uint64_t EntryFingerprint(const BuiltEntry& entry) {
    Fnv f;
    for (const AnsiString& text : entry.texts)
        f.Add(text);
    return f.h;
}

// For example, "Room #0045 more" finds the mark at 4, reads the digits "0045", accepts the blank
// after them and gives "Room #45".
std::string SummaryKeyOfRemark(std::string_view remark) {
    const size_t mark = remark.find(" #");
    // A mark at 0 leaves no room name, so no key.
    if (mark == 0 || mark == std::string_view::npos) return {};
    const std::string_view room = remark.substr(0, mark);
    // A ';' before the mark means the mark is not at the remark's start.
    if (room.find(';') != std::string_view::npos) return {};
    size_t begin = mark + 2, end = begin;
    while (end < remark.size() && remark[end] >= '0' && remark[end] <= '9')
        ++end;
    if (end == begin) return {};
    // A typed "GGPoker #300100777x" names no tournament.
    if (end < remark.size() && remark[end] != ';' && remark[end] != ' ') return {};
    // Leading zeros go but the last digit stays: "#000" gives "#0".
    while (begin + 1 < end && remark[begin] == '0')
        ++begin;
    std::string key(room);
    key += " #";
    key += remark.substr(begin, end - begin);
    return key;
}

void ImportedTournaments::Load(const std::string& folder, const TStringGrid& master) {
    made_.clear();
    changed_ = false;
    std::string content;
    // A missing file seeds the list from the remarks; changed_ is set only when some key was
    // found, so that the seeded list gets saved.
    if (!ReadWholeFile(PathIn(folder), content)) {
        for (int row = 1; row <= EntryCount(master); ++row) {
            std::string key = SummaryKeyOfRemark(master.Cell(ColRemarks, row));
            if (!key.empty()) made_[std::move(key)] = EntryFingerprint(master, row);
        }
        changed_ = !made_.empty();
        return;
    }
    // "<16 hex digits> <key>" a line; a line that does not read is passed over.
    std::string_view rest = content;
    bool first = true;
    while (!rest.empty()) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // std::exchange makes this test true only on the first line; anywhere else the heading is
        // read like any other line.
        if (std::exchange(first, false) && line == kHeading) continue;
        uint64_t fingerprint = 0;
        // A line needs exactly 16 hex digits, a blank and a key of at least one character. A key
        // that appears twice keeps its last fingerprint.
        if (line.size() < 18 || line[16] != ' ') continue;
        const auto [at, error] = std::from_chars(line.data(), line.data() + 16, fingerprint, 16);
        if (error != std::errc() || at != line.data() + 16) continue;
        made_[std::string(line.substr(17))] = fingerprint;
    }
}

void ImportedTournaments::Save(const std::string& folder) const {
    // Sorted, so that the file is the same for the same list.
    std::vector<std::pair<std::string_view, uint64_t>> lines(made_.begin(), made_.end());
    // Sorting makes the file identical for an identical map; the views point into made_, which
    // does not change while they are used.
    std::sort(lines.begin(), lines.end());
    std::string content(kHeading);
    content += '\n';
    content.reserve(lines.size() * 40);
    char hex[17];
    for (const auto& [key, fingerprint] : lines) {
        // to_chars writes no leading zeros, so they are padded back to 16 digits: 0xabc is written
        // as thirteen zeros then "abc".
        const auto end = std::to_chars(hex, hex + 16, fingerprint, 16).ptr;
        content.append(size_t(16 - (end - hex)), '0')
            .append(hex, end)
            .append(1, ' ')
            .append(key)
            .append(1, '\n');
    }
    ReplaceFile(PathIn(folder), content);
}

const uint64_t* ImportedTournaments::Find(const std::string& key) const {
    const auto it = made_.find(key);
    // The pointer stays good until Load clears the map.
    return it == made_.end() ? nullptr : &it->second;
}

void ImportedTournaments::Set(const std::string& key, uint64_t fingerprint) {
    // A key that would break its line is never written.
    if (key.find_first_of("\r\n") != std::string::npos) return;
    // A new key first reads 0, so changed_ turns true for it only when the new fingerprint is not
    // 0.
    uint64_t& listed = made_[key];
    changed_ = changed_ || listed != fingerprint;
    listed = fingerprint;
}
