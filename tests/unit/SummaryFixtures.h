#pragma once
// Tournament summaries of our own making (made-up tournaments, players and amounts) for the tests
// of the summary import, and zip archives built with libzip.
#include <QFile>
#include <string>
#include <utility>
#include <vector>
#include <zip.h>

namespace fixtures {

// GGPoker: "Hero" finishes `place` of 24 in a $5 + $0.5 tournament and receives `received`
// ("$18", or "$0").
inline std::string GGPoker(const std::string& number, int place, const std::string& received,
                           const char* eol = "\n") {
    const std::string p = std::to_string(place);
    const std::string ordinal = p + (place == 1 ? "st" : place == 2 ? "nd" : place == 3 ? "rd" : "th");
    std::string s;
    for (const std::string& line :
         {"Tournament #" + number + ", Night Owl Turbo $5.5, Hold'em No Limit", std::string("Buy-in: $5+$0.5"),
          std::string("24 Players"), std::string("Total Prize Pool: $120"),
          std::string("Tournament started 2025/06/01 18:30:00 "), ordinal + " : Hero, " + received,
          "You finished the tournament in " + ordinal + " place.", "You received a total of " + received + "."})
        s += line + eol;
    return s;
}

// GGPoker, still playing on day 2.
inline std::string GGPokerDay2(const std::string& number) {
    return "Tournament #" + number + ", Marathon Deepstack $11, Hold'em No Limit\n"
           "Buy-in: $10+$1\n"
           "310 Players\n"
           "Total Prize Pool: $3,100\n"
           "Tournament started 2025/06/02 12:00:00 \n"
           "You have advanced to Day2 with 41,250 chips.\n";
}

// PokerStars: a file that names the player only in its ranking ("Velvet Otter" is 2nd of 3).
inline std::string PokerStarsRanking(const std::string& number) {
    return "PokerStars Tournament #" + number + ", No Limit Hold'em\n"
           "Buy-In: $2.00/$0.20 USD\n"
           "3 players\n"
           "Total Prize Pool: $6.00 USD\n"
           "Tournament started 2024/11/03 21:15:00 ET\n"
           "\n"
           "  1: Quiet Heron (Atlantis), $4.00 (66.67%)\n"
           "  2: Velvet Otter (Atlantis), $2.00 (33.33%)\n"
           "  3: Sandy Lynx (Atlantis),\n";
}

// Winamax: "Paper Crane" finishes 7th of 40 and wins 12 euros.
inline std::string Winamax(const std::string& number) {
    return "Winamax Poker - Tournament summary : Lunch Break Stack(" + number + ")\n"
           "Player : Paper Crane\n"
           "Buy-In : 4.50\xE2\x82\xAC + 0.50\xE2\x82\xAC\n"
           "Registered players : 40\n"
           "Prizepool : 180\xE2\x82\xAC\n"
           "Tournament started 2024/09/14 13:00:00 UTC\n"
           "You played 1h 2min 30s \n"
           "You finished in 7th place\n"
           "You won 12\xE2\x82\xAC\n";
}

// A zip archive of `members` (name, bytes) at `path`, compressed; those named in `stored` as they are.
inline void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
                    const std::vector<std::string>& stored = {}) {
    QFile::remove(QString::fromStdString(path));
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return;
    for (const auto& [name, bytes] : members) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        for (const std::string& s : stored)
            if (s == name) zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    zip_close(archive);
}

} // namespace fixtures
