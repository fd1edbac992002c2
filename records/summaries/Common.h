#pragma once
// What the summary readers share: decoding, lines, amounts, currencies, stamps, and the entry a
// reading becomes.
#include "records/Summaries.h"
#include <QDateTime>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace summaries {

using Result = std::variant<TournamentSummary, SummaryRefusal>;
// A text's lines as views, found as they are walked: reading costs no memory per line (a file of
// bare line ends once took twenty times its size as a list of lines). LF, CR LF and CR end a line.
class Lines {
  public:
    Lines() = default;
    explicit Lines(std::string_view text) : text_(text) {}
    class Iterator {
      public:
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(std::string_view text, size_t at) : text_(text), at_(at) { Find(); }
        std::string_view operator*() const { return text_.substr(at_, end_ - at_); }
        Iterator& operator++() {
            at_ = next_;
            Find();
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator& o) const { return at_ == o.at_; }
        size_t Offset() const { return at_; }       // where the line starts in the text
        size_t NextOffset() const { return next_; } // where the next one starts

      private:
        void Find();
        std::string_view text_;
        size_t at_ = 0, end_ = 0, next_ = 0;
    };
    Iterator begin() const { return Iterator(text_, 0); }
    Iterator end() const { return Iterator(text_, text_.size()); }
    std::string_view Text() const { return text_; }

  private:
    std::string_view text_;
};

inline constexpr const char* kEmpty = "empty file";
inline constexpr const char* kEncoding = "unknown encoding";
inline constexpr const char* kNotSummary = "not a tournament summary";
inline constexpr const char* kCutShort = "cut short";

// Amounts are kept in ten-thousandths, so that sums and products are exact.
inline constexpr int64_t kScale = 10000;
inline constexpr int64_t kMaxUnits = int64_t(1) << 52; // far above any prize pool, and exact as a double

SummaryRefusal AmountRefusal(std::string_view text);
SummaryRefusal DateRefusal(std::string_view text);

// ---- bytes to lines
bool IsAscii(std::string_view s);
bool IsUtf8(std::string_view s);
// The file as UTF-8: `bytes` itself where it is UTF-8 already, else a conversion kept in `converted`.
std::optional<std::string_view> DecodeText(std::string_view bytes, std::string& converted,
                                           const char*& refusal);

bool StartsWith(std::string_view s, std::string_view p);
bool EndsWith(std::string_view s, std::string_view p);
bool Take(std::string_view& s, std::string_view p); // removes `p` from the front of `s` when it stands there
bool IsDigit(char c);
std::optional<int32_t> TakeCount(std::string_view& s);
std::optional<int32_t> WholeCount(std::string_view s);
std::optional<int32_t> TakeOrdinal(std::string_view& s);
std::vector<std::string_view> Split(std::string_view s, char sep); // trims each piece
std::string_view NoStop(std::string_view s);                       // drops a trailing full stop
std::string TakeNumber(std::string_view& head);                    // the leading digits, taken off

// ---- amounts
std::optional<int64_t> ReadNumber(std::string_view s);
std::optional<int32_t> PlayerCount(std::string_view s);
struct Money {
    int64_t units = 0;
    std::string unit; // the sign or code ("$", "€", "USD", "FPP"); empty for a bare number
};
std::optional<std::string_view> TakeSign(std::string_view& s);
bool IsCode(std::string_view s);
std::optional<Money> ReadMoney(std::string_view s);
// Also the European form, a comma before the cents: "4,50 €", "1.234,50 €".
std::optional<Money> ReadMoneyEitherForm(std::string_view s);
std::optional<AnsiString> CurrencyOf(std::string_view unit);

// ---- texts
AnsiString ToAnsi(std::string_view utf8);
AnsiString AmountText(int64_t units);
std::string FixedText(int64_t units);
std::string NameWithoutBuyIn(std::string_view name, int64_t total);

// ---- stamps
struct Stamp {
    TDateTime at;      // the player's local date and time where the zone is known, else as written
    QDateTime instant; // in UTC where the zone is known, else as written
    bool zoned = false;
};
// A stamp at the front of `s` ("2025/05/15 11:03:33", with a zone or not): a date that does not exist
// is refused.
std::variant<std::monostate, Stamp, SummaryRefusal> ReadStamp(std::string_view s);
int64_t MinutesBetween(const Stamp& from, const Stamp& to);
struct Reading;
std::optional<SummaryRefusal> ReadStart(std::string_view line, Reading& r);

// ---- the entry
// What a reader gathers before the entry is made.
struct Reading {
    SummarySite site;
    std::string number;
    std::string room; // the room the file names, on a network; empty for the site's own name
    std::string name; // UTF-8
    std::string game;
    bool notMoney = false;
    std::string unit; // the currency sign or code of the buy-in
    int64_t prizePart = 0, bountyPart = 0, feePart = 0;
    int32_t entries = 1;
    int64_t extraBuyIn = 0, extraRake = 0; // rebuys and add-ons
    int32_t rebuys = 0, addons = 0;
    std::optional<int32_t> players;
    std::optional<TDateTime> start;
    std::optional<Stamp> startStamp;
    std::optional<int32_t> place;
    int64_t cash = 0, bounties = 0, ticket = 0;
    bool ticketWithoutValue = false;
    bool bountiesApart = false; // the file says what bounties brought
    std::optional<int32_t> placesPaid;
    int64_t minutes = 0;
    bool notFinished = false;
    bool enteredWithTicket = false; // a buy-in paid with a ticket, without an amount
};
Result Finish(Reading& r);
// A file of one tournament: the tournament or its refusal, into what the file holds.
void Hold(Result result, SummaryRead& read);

// A buy-in's parts, all in one unit. `two` and `three` name what each part is.
enum class Part { Prize, Fee, Bounty };
bool SetParts(Reading& r, const std::vector<Money>& parts, std::initializer_list<Part> two,
              std::initializer_list<Part> three);

} // namespace summaries
