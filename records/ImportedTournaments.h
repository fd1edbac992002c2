#pragma once
// The tournaments the summary import has brought into a data folder, each with a fingerprint of the
// entry it made, kept in "imported.txt" beside the data files. It lets a deleted tournament stay
// deleted (it is listed but no entry holds it) and a fuller summary update an entry that nobody
// changed (the entry's fingerprint is still the one listed).
#include "platform/core/StringGrid.h"
#include "records/EntryInput.h"
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// The nine texts of an entry, hashed alike however the entry is held.
uint64_t EntryFingerprint(const TStringGrid& table, int row);
uint64_t EntryFingerprint(const BuiltEntry& entry);

// The key at the start of a remark, "<room> #<number>" followed by the remark's end, ";" or a
// blank, with the number's leading zeros dropped ("GGPoker #0123; 2 entries" gives "GGPoker #123");
// or an empty text.
std::string SummaryKeyOfRemark(std::string_view remark);

class ImportedTournaments {
  public:
    static std::string PathIn(const std::string& folder) { return folder + "/imported.txt"; }

    // The list of `folder`; a folder that has none yet starts it from the keys in the remarks of
    // `master`, each with its entry as it stands. Raises EFileError when the file cannot be read.
    void Load(const std::string& folder, const TStringGrid& master);
    // Replaces the file safely; raises EFileError naming it.
    void Save(const std::string& folder) const;
    // Whether it differs from the file (changed, or started from the remarks).
    bool Changed() const { return changed_; }

    // The fingerprint of the entry the key's import made, or none when it was never imported.
    const uint64_t* Find(const std::string& key) const;
    void Set(const std::string& key, uint64_t fingerprint);
    size_t Size() const { return made_.size(); }

  private:
    std::unordered_map<std::string, uint64_t> made_;
    bool changed_ = false;
};
