#pragma once
// The euro reference rates of the European Central Bank, from its history file: a heading
// "Date,USD,JPY,...," and one line a working day, newest first, "N/A" where a currency has no rate.
// Kept in the data folder as "rates.csv", the bank's own bytes, so that a copied folder converts the
// same way elsewhere.
#include "platform/core/AnsiString.h"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern const char* const kRatesFile;   // "rates.csv"
extern const char* const kRatesSource; // "Exchange rates: euro reference rates of the European Central Bank"
extern const char* const kDefaultRatesUrl; // the bank's history zip

class ExchangeRates {
  public:
    // The bank's history as CSV text. Raises Exception with the reason when it is not one.
    static ExchangeRates Parse(std::string_view csv);

    bool Empty() const { return days_.empty(); }
    // The currencies quoted, in the file's order; the euro is not among them.
    const std::vector<AnsiString>& Codes() const { return codes_; }
    bool Quotes(std::string_view code) const; // EUR too
    // Julian days of the first and the newest bank day.
    int32_t FirstDay() const { return days_.empty() ? 0 : days_.front(); }
    int32_t LastDay() const { return days_.empty() ? 0 : days_.back(); }
    AnsiString LastDayText() const; // "2026-12-16"

    // Units of `code` to one euro on the last bank day on or before `day`; none before the first
    // bank day, for an unknown code, or where that day has "N/A". The euro is 1 on every day.
    std::optional<double> EuroRate(std::string_view code, int32_t day) const;
    // The same for every day from FirstDay to LastDay, one entry a day (NaN where there is none).
    std::vector<double> DailyRates(std::string_view code) const;

  private:
    int Column(std::string_view code) const; // -1 when not quoted
    std::vector<AnsiString> codes_;
    std::vector<int32_t> days_; // ascending
    std::vector<double> rates_; // days_.size() rows of codes_.size(), NaN for N/A
};

// The CSV of the history from a downloaded or chosen file: the file itself, or the one CSV member of
// a zip. Raises Exception with the reason when it is neither, or too large.
std::string RatesCsvOf(std::string bytes);

// Checks `bytes` (a zip or the CSV) and puts its CSV in place of `folder`/rates.csv safely; returns
// the rates. A damaged or foreign file raises Exception with its reason and leaves the old file.
ExchangeRates InstallRates(const std::string& folder, std::string bytes);

// The rates of the data folder; none when there is no file. A file that cannot be read or is damaged
// raises Exception naming it and the reason.
std::optional<ExchangeRates> LoadRates(const std::string& folder);
