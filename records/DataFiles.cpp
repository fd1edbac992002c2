#include "records/DataFiles.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/SafeFile.h"
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(std::endian::native == std::endian::little, "the binary file is little-endian");

namespace {
constexpr size_t kRecordSize = 64;

std::string FileName(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Calls `line` with each line of a file (its line end, LF, left off), reading it in pieces.
// Stops early when `line` returns false; returns the number of lines passed.
template <class F> size_t ForEachLine(FileReader& file, F&& line) {
    std::string piece(size_t(1) << 20, '\0'), carry;
    size_t count = 0;
    while (size_t n = file.Read(piece.data(), piece.size())) {
        std::string_view rest(piece.data(), n);
        for (size_t nl; (nl = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(nl + 1)) {
            ++count;
            if (carry.empty()) {
                if (!line(rest.substr(0, nl))) return count;
            } else {
                carry.append(rest.substr(0, nl));
                if (!line(std::string_view(carry))) return count;
                carry.clear();
            }
        }
        carry.append(rest);
    }
    if (!carry.empty()) {
        ++count;
        line(std::string_view(carry));
    }
    return count;
}
} // namespace

DataFiles::DataFiles(std::string folder) : folder_(std::move(folder)) {}

std::string DataFiles::KeepCopy(const std::string& path, std::string_view content, const std::string& stamp) {
    std::string copy = path + ".not-loaded-" + stamp;
    for (int n = 2; access(copy.c_str(), F_OK) == 0; ++n) copy = path + ".not-loaded-" + stamp + "-" + std::to_string(n);
    ReplaceFile(copy, content);
    return copy;
}

AnsiString DataFiles::LoadData(TStringGrid& master) {
    const std::string textPath = TextPath(), binPath = BinaryPath();
    FileReader textFile, binaryFile;
    bool hasText = false, hasBinary = false;
    std::string unreadable;
    try {
        hasText = textFile.Open(textPath);
    } catch (const Exception& e) {
        unreadable = e.Message();
    }
    try {
        hasBinary = binaryFile.Open(binPath);
    } catch (const Exception& e) {
        unreadable += (unreadable.empty() ? "" : "; ") + e.Message();
    }
    if (!unreadable.empty()) return RefuseUnreadable(unreadable);
    if (!hasText && !hasBinary) return {};

    std::string problem;
    try {
        if (hasText != hasBinary) {
            if ((hasText ? textFile : binaryFile).Size() == 0) return {}; // a lone empty file holds nothing to lose
            problem = "Only " + FileName(hasText ? textPath : binPath) + " was found, without " +
                      FileName(hasText ? binPath : textPath) + ".";
        } else {
            const size_t records = binaryFile.Size() / kRecordSize;
            const bool damaged = binaryFile.Size() % kRecordSize != 0;
            size_t lines = 0;
            if (damaged) {
                lines = ForEachLine(textFile, [](std::string_view) { return true; });
            } else {
                lines = ParseEntries(textFile, binaryFile, records, master);
            }
            if (damaged || lines > records) {
                problem = FileName(textPath) + " lists " + Plural(lines, "entry", "entries") + ", but " +
                          FileName(binPath) + " holds the numbers of " + (damaged ? "about " : "") +
                          Plural(records, "entry", "entries") + (damaged ? " and ends in a damaged piece" : "") +
                          ": the two files do not belong together.";
            }
        }
    } catch (const Exception& e) {
        ReleaseEntries(master);
        return RefuseUnreadable(e.Message());
    }
    if (problem.empty()) return {};
    ReleaseEntries(master);
    if (!keepCopies_) {
        blocked_ = problem;
        return problem + " No entries were loaded, and the files are left as they are.";
    }

    const std::string stamp = Now().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    std::string kept;
    try {
        std::string content;
        if (hasText && ReadWholeFile(textPath, content)) kept += "\"" + KeepCopy(textPath, content, stamp) + "\"";
        if (hasBinary && ReadWholeFile(binPath, content))
            kept += (kept.empty() ? "\"" : " and \"") + KeepCopy(binPath, content, stamp) + "\"";
    } catch (const Exception& e) {
        blocked_ = "The entries are not saved, so that the data files found at start-up are not replaced "
                   "(no copy of them could be kept: " + e.Message() + ")";
        return problem + " No entries were loaded, and no copy of the files could be kept (" + e.Message() +
               "), so changes to the entries are kept in memory only and the files are left as they are.";
    }
    return problem + " No entries were loaded. The files found are kept as " + kept +
           "; the next change of the entries writes new data files.";
}

AnsiString DataFiles::RefuseUnreadable(const std::string& reason) {
    blocked_ = "The entries are not saved, so that the data files that could not be read at start-up "
               "are not replaced unread (" + reason + ")";
    return "No entries were loaded: " + reason +
           ". Until the program is started again with readable files, changes to the entries are "
           "kept in memory only and the files are left as they are.";
}

// Line i and record i make the entry of master row i. Fills the rows while there are records for
// them and counts every line; returns the number of lines.
size_t DataFiles::ParseEntries(FileReader& textFile, FileReader& binaryFile, size_t records, TStringGrid& master) {
    master.BeginUpdate();
    master.SetRowCount(int(std::min<size_t>(records, INT32_MAX - 2)) + 2); // cut to the lines at the end
    std::string block;
    size_t inBlock = 0, usedInBlock = 0;
    size_t row = 0;
    std::string_view fields[kColumnCount];
    const size_t lines = ForEachLine(textFile, [&](std::string_view line) {
        if (row == records) return true; // more lines than records: only counted
        if (usedInBlock == inBlock) {
            block.resize(kRecordSize * 4096);
            inBlock = binaryFile.Read(block.data(), block.size()) / kRecordSize;
            usedInBlock = 0;
            if (inBlock == 0) {
                records = row; // the file was cut short since it was opened
                return true;
            }
        }
        ++row;
        for (auto& f : fields) f = {};
        size_t start = 0;
        for (int k = 0; k < kColumnCount; ++k) {
            size_t bar = line.find('|', start);
            fields[k] = TrimView(line.substr(start, bar == std::string_view::npos ? line.npos : bar - start));
            if (bar == std::string_view::npos) break;
            start = bar + 1;
        }
        master.SetRowTexts(int(row), fields);
        auto* record = new EntryRecord;
        const char* bytes = block.data() + usedInBlock++ * kRecordSize;
        std::memcpy(&record->amounts, bytes, 32);
        std::memcpy(&record->counts, bytes + 32, 32);
        record->masterRow = int32_t(row);
        master.SetObject(0, int(row), record);
        return true;
    });
    master.SetRowCount(int(row) + 2);
    master.EndUpdate();
    return lines;
}

namespace {
// The bytes of both files, row by row, into two sinks that take string_views.
template <class TextSink, class BinarySink>
void WriteEntries(const TStringGrid& master, TextSink&& text, BinarySink&& binary) {
    const int entries = EntryCount(master);
    for (int r = 1; r <= entries; ++r) {
        for (int c = 0; c < kColumnCount; ++c) {
            text(TrimView(master.Cell(c, r)));
            text("|");
        }
        text("\r\n");
        const EntryRecord* record = RecordOf(master, r);
        binary(std::string_view(reinterpret_cast<const char*>(&record->amounts), 32));
        binary(std::string_view(reinterpret_cast<const char*>(&record->counts), 32));
    }
}
} // namespace

void SerializeEntries(const TStringGrid& master, std::string& text, std::string& binary) {
    text.clear();
    binary.clear();
    binary.reserve(size_t(EntryCount(master)) * kRecordSize);
    WriteEntries(
        master, [&](std::string_view bytes) { text += bytes; }, [&](std::string_view bytes) { binary += bytes; });
}

void DataFiles::SaveData(const TStringGrid& master) {
    if (!blocked_.empty()) throw Exception(blocked_);
    try {
        SafeFileWriter binWriter(BinaryPath()), textWriter(TextPath());
        binWriter.Create();
        textWriter.Create();
        WriteEntries(
            master, [&](std::string_view bytes) { textWriter.Write(bytes); },
            [&](std::string_view bytes) { binWriter.Write(bytes); });
        binWriter.Finish();
        textWriter.Finish();
        // The binary file goes first: should the second rename never happen, the old text
        // file with the new records loads as before after an add (the surplus record is not
        // used), and a delete shows up at start-up as files that do not belong together.
        std::string backup = BinaryPath() + ".previous";
        unlink(backup.c_str()); // left over from a save that was cut short
        const bool haveBackup = link(BinaryPath().c_str(), backup.c_str()) == 0;
        const bool hadBinary = haveBackup || errno != ENOENT;
        try {
            binWriter.Commit();
        } catch (...) {
            if (haveBackup) unlink(backup.c_str());
            throw;
        }
        try {
            textWriter.Commit();
        } catch (...) {
            // Put the old pair back; on a first save that means no binary file at all, which
            // would otherwise be found alone at the next start-up.
            if (haveBackup) {
                rename(backup.c_str(), BinaryPath().c_str());
            } else if (!hadBinary) {
                unlink(BinaryPath().c_str());
            }
            throw;
        }
        if (haveBackup) unlink(backup.c_str());
    } catch (const Exception& e) {
        throw Exception("The entries could not be saved and stay in memory only. " + e.Message());
    }
}
