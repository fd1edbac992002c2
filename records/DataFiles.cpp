#include "records/DataFiles.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/SafeFile.h"
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(std::endian::native == std::endian::little, "the binary file is little-endian");

namespace {
constexpr size_t kRecordSize = 64;

size_t CountLines(std::string_view text) {
    size_t lines = 0, pos = 0;
    while (pos < text.size()) {
        const void* nl = std::memchr(text.data() + pos, '\n', text.size() - pos);
        ++lines;
        if (!nl) break;
        pos = size_t(static_cast<const char*>(nl) - text.data()) + 1;
    }
    return lines;
}

std::string FileName(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A data file's bytes, mapped from the page cache where possible: copying a million entries'
// files into fresh memory costs more than parsing them.
class FileBytes {
  public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes() {
        if (map_) munmap(map_, size_);
    }

    // Same contract as ReadWholeFile: false when the file does not exist.
    bool Load(const std::string& path) {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st{};
            if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
                void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
                if (p != MAP_FAILED) {
                    map_ = p;
                    size_ = size_t(st.st_size);
                }
            }
            close(fd);
            if (map_) return true;
        }
        // Missing, empty, no plain file or not mappable: read it, with the usual errors.
        return ReadWholeFile(path, copy_);
    }

    std::string_view View() const {
        return map_ ? std::string_view(static_cast<const char*>(map_), size_) : std::string_view(copy_);
    }

  private:
    void* map_ = nullptr;
    size_t size_ = 0;
    std::string copy_;
};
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
    FileBytes textFile, binaryFile;
    bool hasText = false, hasBinary = false;
    std::string unreadable;
    try {
        hasText = textFile.Load(textPath);
    } catch (const Exception& e) {
        unreadable = e.Message();
    }
    try {
        hasBinary = binaryFile.Load(binPath);
    } catch (const Exception& e) {
        unreadable += (unreadable.empty() ? "" : "; ") + e.Message();
    }
    if (!unreadable.empty()) {
        blocked_ = "The entries are not saved, so that the data files that could not be read at start-up "
                   "are not replaced unread (" + unreadable + ")";
        return "No entries were loaded: " + unreadable +
               ". Until the program is started again with readable files, changes to the entries are "
               "kept in memory only and the files are left as they are.";
    }
    if (!hasText && !hasBinary) return {};
    const std::string_view text = textFile.View(), binary = binaryFile.View();

    const size_t lines = CountLines(text);
    const size_t records = binary.size() / kRecordSize;
    std::string problem;
    if (hasText != hasBinary) {
        if ((hasText ? text : binary).empty()) return {}; // an empty lone file holds nothing to lose
        problem = "Only " + FileName(hasText ? textPath : binPath) + " was found, without " +
                  FileName(hasText ? binPath : textPath) + ".";
    } else if (records < lines || binary.size() % kRecordSize != 0) {
        problem = FileName(textPath) + " lists " + Plural(lines, "entry", "entries") + ", but " +
                  FileName(binPath) + " holds the numbers of " +
                  (binary.size() % kRecordSize ? "about " : "") + Plural(records, "entry", "entries") +
                  (binary.size() % kRecordSize ? " and ends in a damaged piece" : "") +
                  ": the two files do not belong together.";
    }
    if (!problem.empty()) {
        const std::string stamp = Now().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
        std::string kept;
        try {
            if (hasText) kept += "\"" + KeepCopy(textPath, text, stamp) + "\"";
            if (hasBinary) kept += (kept.empty() ? "\"" : " and \"") + KeepCopy(binPath, binary, stamp) + "\"";
        } catch (const Exception& e) {
            blocked_ = "The entries are not saved, so that the data files found at start-up are not replaced "
                       "(no copy of them could be kept: " + e.Message() + ")";
            return problem + " No entries were loaded, and no copy of the files could be kept (" + e.Message() +
                   "), so changes to the entries are kept in memory only and the files are left as they are.";
        }
        return problem + " No entries were loaded. The files found are kept as " + kept +
               "; the next change of the entries writes new data files.";
    }

    // Both files agree: line i and record i make the entry of master row i.
    master.BeginUpdate();
    master.SetRowCount(int(lines) + 2);
    std::string_view fields[ColumnCount];
    size_t pos = 0;
    for (size_t i = 1; i <= lines; ++i) {
        const void* nl = std::memchr(text.data() + pos, '\n', text.size() - pos);
        size_t end = nl ? size_t(static_cast<const char*>(nl) - text.data()) : text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        for (auto& f : fields) f = {};
        size_t start = 0;
        for (int k = 0; k < ColumnCount; ++k) {
            size_t bar = line.find('|', start);
            fields[k] = TrimView(line.substr(start, bar == std::string_view::npos ? line.npos : bar - start));
            if (bar == std::string_view::npos) break;
            start = bar + 1;
        }
        master.SetRowTexts(int(i), fields);
        auto* record = new EntryRecord;
        std::memcpy(&record->amounts, binary.data() + (i - 1) * kRecordSize, 32);
        std::memcpy(&record->counts, binary.data() + (i - 1) * kRecordSize + 32, 32);
        record->masterRow = int32_t(i);
        master.SetObject(0, int(i), record);
    }
    master.EndUpdate();
    return {};
}

void SerializeEntries(const TStringGrid& master, std::string& text, std::string& binary) {
    const int entries = EntryCount(master);
    text.clear();
    binary.resize(size_t(entries) * kRecordSize);
    size_t estimate = 0;
    for (int r = 1; r <= entries; ++r)
        for (int c = 0; c < ColumnCount; ++c) estimate += master.Cell(c, r).size() + 1;
    text.reserve(estimate + size_t(entries) * 2);
    for (int r = 1; r <= entries; ++r) {
        for (int c = 0; c < ColumnCount; ++c) {
            text += TrimView(master.Cell(c, r));
            text += '|';
        }
        text += "\r\n";
        const EntryRecord* record = RecordOf(master, r);
        std::memcpy(binary.data() + size_t(r - 1) * kRecordSize, &record->amounts, 32);
        std::memcpy(binary.data() + size_t(r - 1) * kRecordSize + 32, &record->counts, 32);
    }
}

void DataFiles::SaveData(const TStringGrid& master) {
    if (!blocked_.empty()) throw Exception(blocked_);
    std::string text, binary;
    SerializeEntries(master, text, binary);
    try {
        SafeFileWriter binWriter(BinaryPath()), textWriter(TextPath());
        binWriter.Prepare(binary);
        textWriter.Prepare(text);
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
