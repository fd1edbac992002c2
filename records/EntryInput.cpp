#include "records/EntryInput.h"
#include "platform/core/Convert.h"
#include "platform/core/Locale.h"
#include <limits>

namespace {
const char* const kPlaceMissing = "Please fill the place you finished the tournament.";
const char* const kPrizeMissing = "Please fill the prize money you won.";
const char* const kTimeMissing = "Please fill the approximate time you played at the tournament";
const char* const kPlaceBeyondField = "The place cannot be greater than the number of entrants.";
// A "|" in a text would split its line of the data file into one field too many.
const char* const kTypeHoldsBar =
    "The tournament type cannot contain the character \"|\": it separates the fields of the data file.";
const char* const kCurrencyHoldsBar =
    "The currency cannot contain the character \"|\": it separates the fields of the data file.";
// A bound far above any real name, so that a hostile file cannot make a text of its whole size.
constexpr size_t kLongestText = 65536;
const char* const kTextTooLong = "a text longer than 65,536 characters";

bool IsBlank(std::string_view text) {
    return TrimView(text).empty();
}

double Float(std::string_view text, char decimalSeparator, EntryField field, bool nonFinite) {
    if (auto v = TryStrToFloat(text, decimalSeparator)) return *v;
    if (nonFinite) {
        if (text == "NAN") return std::numeric_limits<double>::quiet_NaN();
        if (text == "INF") return std::numeric_limits<double>::infinity();
        if (text == "-INF") return -std::numeric_limits<double>::infinity();
    }
    try {
        return StrToFloat(text); // raises with the platform's message
    } catch (const EConvertError& e) {
        throw EEntryValueError(e.Message(), field);
    }
}

// A number's text, a space and its unit, written over `text`.
void WriteWithUnit(AnsiString& text, std::string_view number, std::string_view unit) {
    text.clear();
    text.reserve(number.size() + 1 + unit.size());
    text.append(number).append(1, ' ').append(unit);
}

int32_t Integer(std::string_view text, EntryField field) {
    try {
        return StrToInt(text);
    } catch (const EConvertError& e) {
        throw EEntryValueError(e.Message(), field);
    }
}
} // namespace

namespace {
// The Buy-in cell's text, written over `text`, whose memory it keeps.
void WriteBuyInText(AnsiString& text, std::string_view value, std::string_view rake,
                    std::string_view currency) {
    const std::string_view v = TrimView(value), r = TrimView(rake);
    text.clear();
    text.reserve(v.size() + r.size() + currency.size() + 4);
    text.append(v).append(" + ").append(r).append(1, ' ').append(currency);
}
} // namespace

AnsiString BuyInText(std::string_view value, std::string_view rake, std::string_view currency) {
    AnsiString text;
    WriteBuyInText(text, value, rake, currency);
    return text;
}

const char* FieldName(EntryField field) {
    switch (field) {
    case EntryField::Type:
        return "Tournament type";
    case EntryField::BuyInValue:
        return "Buy-in";
    case EntryField::BuyInRake:
        return "Rake";
    case EntryField::Currency:
        return "Currency";
    case EntryField::Entrants:
        return "Entrants";
    case EntryField::ITM:
        return "In the money";
    case EntryField::Date:
        return "Date";
    case EntryField::Placed:
        return "Placed";
    case EntryField::Prize:
        return "Prize";
    case EntryField::Time:
        return "Time";
    case EntryField::Remarks:
        return "Remarks";
    }
    return "";
}

namespace {
// The one builder; an input given to keep hands its texts over rather than copying them. The texts
// are written over those of `entry`, keeping their memory, once every value has converted.
template <class Input> void Build(Input&& in, BuiltEntry& entry) {
    const std::string_view buyInValue = TrimView(in.buyInValue);
    const std::string_view buyInRake = TrimView(in.buyInRake);
    const std::string_view prizeTyped = TrimView(in.prize);
    const std::string_view prize = prizeTyped.empty() ? std::string_view("0") : prizeTyped;
    const std::string_view minutes = TrimView(in.time);

    // Every value is converted before anything is built: a value that does not convert changes nothing.
    const char separator = CurrentLocale().decimalSeparator;
    EntryAmounts amounts;
    EntryCounts counts;
    const bool nonFinite = in.nonFiniteAmounts;
    amounts.buyInValue = Float(buyInValue, separator, EntryField::BuyInValue, nonFinite);
    amounts.buyInRake = Float(buyInRake, separator, EntryField::BuyInRake, nonFinite);
    amounts.prize = Float(prize, separator, EntryField::Prize, nonFinite);
    amounts.minutes = Float(minutes, separator, EntryField::Time, nonFinite);
    counts.packedDate = DateTimeToFileDate(in.date);
    counts.entrants = Integer(TrimView(in.entrants), EntryField::Entrants);
    counts.itmPlaces = Integer(TrimView(in.itm), EntryField::ITM);
    counts.placeFinished = Integer(TrimView(in.placed), EntryField::Placed);

    entry.amounts = amounts;
    entry.counts = counts;
    entry.texts[ColDate] = DateToStr(in.date.date);
    entry.texts[ColType] = std::forward<Input>(in).type;
    WriteBuyInText(entry.texts[ColBuyIn], buyInValue, buyInRake, in.currency);
    entry.texts[ColEntrants] = std::forward<Input>(in).entrants;
    entry.texts[ColITM] = std::forward<Input>(in).itm;
    entry.texts[ColPlaced] = std::forward<Input>(in).placed;
    WriteWithUnit(entry.texts[ColPrize], prize, in.currency);
    WriteWithUnit(entry.texts[ColTime], minutes, "mins");
    entry.texts[ColRemarks] = std::forward<Input>(in).remarks;
}
} // namespace

BuiltEntry BuildEntry(const EntryInput& in) {
    BuiltEntry entry;
    Build(in, entry);
    return entry;
}

BuiltEntry BuildEntry(EntryInput&& in) {
    BuiltEntry entry;
    Build(std::move(in), entry);
    return entry;
}

void BuildEntry(const EntryInput& in, BuiltEntry& entry) {
    Build(in, entry);
}

std::optional<EntryProblem> CheckEntryInput(const EntryInput& in) {
    if (IsBlank(in.placed)) return EntryProblem{kPlaceMissing, EntryField::Placed};
    // Nobody finishes behind the whole field. An entrants count of 0 stands for "not known". Texts that
    // are no numbers are left to the conversion, which names them.
    const std::optional<int32_t> place = TryStrToInt(TrimView(in.placed));
    const std::optional<int32_t> entrants = TryStrToInt(TrimView(in.entrants));
    if (place && entrants && *entrants > 0 && *place > *entrants)
        return EntryProblem{kPlaceBeyondField, EntryField::Placed};
    // In the money the prize is needed. A place or places-paid text that is no number raises here,
    // as the conversion of the entry would.
    if (IsBlank(in.prize) &&
        Integer(TrimView(in.placed), EntryField::Placed) <= Integer(TrimView(in.itm), EntryField::ITM))
        return EntryProblem{kPrizeMissing, EntryField::Prize};
    if (IsBlank(in.time)) return EntryProblem{kTimeMissing, EntryField::Time};
    if (in.type.find('|') != AnsiString::npos) return EntryProblem{kTypeHoldsBar, EntryField::Type};
    if (in.currency.find('|') != AnsiString::npos)
        return EntryProblem{kCurrencyHoldsBar, EntryField::Currency};
    for (const auto& [text, field] : {std::pair{&in.type, EntryField::Type},
                                      {&in.currency, EntryField::Currency},
                                      {&in.remarks, EntryField::Remarks}})
        if (text->size() > kLongestText) return EntryProblem{kTextTooLong, field};
    // The packed date holds the years 1980 to 2107; an entry without a date has none to check.
    const QDate& date = in.date.date;
    if (date.isValid() && (date.year() < 1980 || date.year() > 2107))
        return EntryProblem{"the date " + date.toString(Qt::ISODate).toStdString() +
                                " lies outside 1980 to 2107",
                            EntryField::Date};
    return std::nullopt;
}
