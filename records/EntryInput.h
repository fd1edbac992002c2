#pragma once
// One entry as it comes in, before it is a row: the texts as typed (in the entry dialog) or read
// from elsewhere, and the date. Every way in builds its entry here, so an entry is the same bytes
// however it arrived.
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "records/EntryTable.h"
#include <optional>

// The Buy-in cell's text: Trim(value) + " + " + Trim(rake) + " " + currency (currency as given).
AnsiString BuyInText(std::string_view value, std::string_view rake, std::string_view currency);

// The fields of an entry, in the entry dialog's order.
enum class EntryField {
    Type,
    BuyInValue,
    BuyInRake,
    Currency,
    Entrants,
    ITM,
    Date,
    Placed,
    Prize,
    Time,
    Remarks
};

// The field's name as the dialog labels it ("Prize", "In the money"), for messages.
const char* FieldName(EntryField field);

struct EntryInput {
    AnsiString type;       // as typed
    AnsiString buyInValue; // the numbers as typed; trimmed where they are used
    AnsiString buyInRake;
    AnsiString currency; // as typed, never trimmed
    AnsiString entrants, itm, placed;
    AnsiString prize, time;
    AnsiString remarks; // as typed
    TDateTime date;     // the time of day is kept in the packed date
    // The float texts of amounts that are no number, "NAN", "INF" and "-INF", convert to them: for an
    // import of entries such as an export writes them. The entry dialog never gives them.
    bool nonFiniteAmounts = false;
};

// The nine cell texts and the numbers of one entry.
struct BuiltEntry {
    AnsiString texts[kColumnCount];
    EntryAmounts amounts;
    EntryCounts counts;
};

// A value that does not convert: the platform's message ("'x' is not a valid floating point
// value"), and the field it came from.
class EEntryValueError : public EConvertError {
  public:
    EEntryValueError(AnsiString message, EntryField field)
        : EConvertError(std::move(message)), field_(field) {}
    EntryField Field() const { return field_; }

  private:
    EntryField field_;
};

// Converts every value before anything is built, in the add command's order (buy-in value, rake,
// prize, minutes, then the packed date, entrants, places paid, place finished); the first value
// that does not convert raises EEntryValueError. An empty prize stands for 0: nothing was won.
BuiltEntry BuildEntry(const EntryInput& input);
// The same entry, taking the input's texts over.
BuiltEntry BuildEntry(EntryInput&& input);
// The same entry written over `entry`, whose texts keep their memory: for building many in a row.
// `entry` is left as it was when a value does not convert.
void BuildEntry(const EntryInput& input, BuiltEntry& entry);

// What the user must still fix before the entry can be built: the place, a place behind the whole
// field, the prize when the place is in the money, the time, a "|" in the type or the currency, a
// type, currency or remark above 65,536 bytes, and a date outside 1980 to 2107. The first such
// problem, or none.
struct EntryProblem {
    AnsiString message;
    EntryField field;
};
std::optional<EntryProblem> CheckEntryInput(const EntryInput& input);
