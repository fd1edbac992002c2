#include "records/DataFiles.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/FilePair.h"
#include "platform/core/SafeFile.h"
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

namespace {
// The files whose interrupted replacements leave temporary files in the data folder.
const std::vector<std::string> kOwnFiles = {"dados.kvr",  "dados.kvb",  "options.ini",
                                            "types1.txt", "types2.txt", "summaryfiles.txt"};

// A file open for reading by its descriptor, closed when it goes.
struct OpenFile {
    int fd = -1;
    explicit OpenFile(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~OpenFile() {
        if (fd >= 0) close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    // Where the next data at or after `at` starts, or where the hole at `at` ends; `size` when
    // only a hole is left. A filesystem without holes has data everywhere.
    off_t Seek(off_t at, int whence, off_t size) const {
        const off_t found = lseek(fd, at, whence);
        if (found >= 0) return std::min(found, size);
        return whence == SEEK_DATA && errno == ENXIO ? size : (whence == SEEK_DATA ? at : size);
    }
    bool ReadAll(char* into, size_t n, off_t at) const {
        for (size_t done = 0; done < n;) {
            const ssize_t got = pread(fd, into + done, n - done, at + off_t(done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += size_t(got);
        }
        return true;
    }
};

// Whether two regular files hold the same bytes: the sizes first, then the bytes, up to the first
// piece that differs. Only the stretches where either file has data are read (a hole reads as
// zeros, so where both have one they agree): the copy of a sparse file of many gigabytes, which
// keeps its holes, compares in the time its data takes (a copy of 32 GB with a few kilobytes of
// data read the whole 64 GB, some 11 s, at each start). A file that cannot be read is no match.
bool SameBytes(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0 || !S_ISREG(sa.st_mode) ||
        !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size)
        return false;
    const OpenFile fa(a), fb(b);
    if (fa.fd < 0 || fb.fd < 0) return false;
    const off_t size = sa.st_size;
    std::string pa(size_t(1) << 20, '\0'), pb(pa.size(), '\0');
    for (off_t pos = 0; pos < size;) {
        const off_t dataA = fa.Seek(pos, SEEK_DATA, size), dataB = fb.Seek(pos, SEEK_DATA, size);
        const off_t start = std::min(dataA, dataB);
        if (start >= size) return true; // holes to the end in both
        // Up to where either file changes between data and hole.
        const off_t end = std::max(start + 1, std::min(dataA > start ? dataA : fa.Seek(start, SEEK_HOLE, size),
                                                       dataB > start ? dataB : fb.Seek(start, SEEK_HOLE, size)));
        for (off_t at = start; at < end;) {
            const size_t n = size_t(std::min<off_t>(off_t(pa.size()), end - at));
            if (!fa.ReadAll(pa.data(), n, at) || !fb.ReadAll(pb.data(), n, at) ||
                std::memcmp(pa.data(), pb.data(), n) != 0)
                return false;
            at += off_t(n);
        }
        pos = end;
    }
    return true;
}

// The names in the folder of `path` that start with its name followed by `suffix`.
std::vector<std::string> NamesStartingWith(const std::string& path, const std::string& suffix) {
    std::vector<std::string> found;
    const std::string folder = FolderOf(path), head = FileName(path) + suffix;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return found;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.compare(0, head.size(), head) == 0 && name.find(".tmp-") == std::string::npos)
            found.push_back(folder + "/" + name);
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

std::string FreeName(const std::string& base) {
    std::string name = base;
    for (int n = 2; access(name.c_str(), F_OK) == 0; ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

[[noreturn]] void FailOn(const std::string& path, const char* what, int err) {
    throw EFileError("Cannot " + std::string(what) + " \"" + path + "\": " + SystemErrorText(err), err);
}

// Copies a regular file's bytes to a new file, holes and all: a sparse file of many gigabytes
// copies in no time and takes no more room. The copy appears whole or not at all.
void CopyFile(const std::string& from, const std::string& to) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) FailOn(from, "read", errno);
    std::string temp = to + ".tmp-XXXXXX";
    const int out = mkstemp(temp.data());
    if (out < 0) {
        close(in);
        FailOn(to, "create", errno);
    }
    auto fail = [&](const std::string& path, const char* what, int err) {
        close(in);
        close(out);
        unlink(temp.c_str());
        FailOn(path, what, err);
    };
    struct stat st {};
    if (fstat(in, &st) != 0) fail(from, "read", errno);
    if (!S_ISREG(st.st_mode)) fail(from, "read", kNotRegularFileError);
    const off_t size = st.st_size;
    std::string piece(size_t(1) << 20, '\0');
    for (off_t at = 0; at < size;) {
        off_t data = lseek(in, at, SEEK_DATA);
        if (data < 0) break; // only a hole is left
        off_t hole = lseek(in, data, SEEK_HOLE);
        if (hole < 0) hole = size;
        for (off_t pos = data; pos < hole;) {
            const ssize_t n =
                pread(in, piece.data(), size_t(std::min<off_t>(off_t(piece.size()), hole - pos)), pos);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fail(from, "read", errno);
            if (n == 0) break;
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = pwrite(out, piece.data() + done, size_t(n - done), pos + done);
                if (w < 0 && errno == EINTR) continue;
                if (w < 0) fail(to, "write", errno);
                done += w;
            }
            pos += n;
        }
        at = hole;
    }
    if (ftruncate(out, size) != 0) fail(to, "write", errno);
    if (fchmod(out, st.st_mode & 0777) != 0 || (FileSyncEnabled() && fsync(out) != 0))
        fail(to, "write", errno);
    close(in);
    if (close(out) != 0) {
        unlink(temp.c_str());
        FailOn(to, "write", errno);
    }
    if (rename(temp.c_str(), to.c_str()) != 0) {
        const int err = errno;
        unlink(temp.c_str());
        FailOn(to, "create", err);
    }
    SyncFolder(FolderOf(to));
}

// A folder as the user can find it: in full, even when it is the working folder.
std::string ShownFolder(const std::string& folder) {
    char* full = realpath(folder.c_str(), nullptr);
    if (!full) return folder;
    std::string shown = full;
    free(full);
    return shown;
}
std::string Shown(const std::string& path) {
    return ShownFolder(FolderOf(path)) + "/" + FileName(path);
}

std::string StampNow() {
    return Now().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
}
} // namespace

// A copy of a data file that was not loaded, or whose records were not all loaded. A copy with
// the same bytes kept before stands for it, so a pair found again at each start is kept once.
std::string DataFiles::KeepCopy(const std::string& path, const std::string& stamp) {
    for (const std::string& earlier : NamesStartingWith(path, ".not-loaded-"))
        if (SameBytes(earlier, path)) return earlier;
    const std::string copy = FreeName(path + ".not-loaded-" + stamp);
    CopyFile(path, copy);
    return copy;
}

// Keeps both files (those there are) and says where, as "<copy>" and "<copy>"; raises EFileError.
std::string DataFiles::KeepBoth(bool hasText, bool hasBinary) {
    const std::string stamp = StampNow();
    std::string kept;
    if (hasText) kept += "\"" + Shown(KeepCopy(TextPath(), stamp)) + "\"";
    if (hasBinary) kept += (kept.empty() ? "\"" : " and \"") + Shown(KeepCopy(BinaryPath(), stamp)) + "\"";
    return kept;
}

void DataFiles::SetReadOnly() {
    readOnly_ = true;
    keepCopies_ = false;
    blocked_ = "The data folder " + ShownFolder(folder_) +
               " is read-only: its entries are shown, but they cannot be changed";
}

void DataFiles::RecoverFolder() {
    RecoverFilePair(TextPath(), BinaryPath());
    RemoveTemporaryFiles(folder_, kOwnFiles); // what cannot be removed is left: it harms nothing
}

AnsiString DataFiles::LoadData(TStringGrid& master) {
    const std::string textPath = TextPath(), binPath = BinaryPath();
    FileReader textFile, binaryFile;
    bool hasText = false, hasBinary = false;
    std::string unreadable;
    surplus_ = false;
    try {
        if (!readOnly_) RecoverFolder();
        textStamp_ = StampOf(textPath);
        binaryStamp_ = StampOf(binPath);
        stamped_ = true;
    } catch (const Exception& e) {
        return RefuseUnreadable(e.Message());
    }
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
    bool surplus = false;
    try {
        if (hasText != hasBinary) {
            if ((hasText ? textFile : binaryFile).Size() == 0)
                return {}; // a lone empty file holds nothing to lose
            problem = "Only " + FileName(hasText ? textPath : binPath) + " was found, without " +
                      FileName(hasText ? binPath : textPath) + ".";
        } else {
            const size_t records = binaryFile.Size() / kRecordSize;
            const bool damaged = binaryFile.Size() % kRecordSize != 0;
            size_t lines = 0;
            if (damaged) {
                lines = ForEachLine(textFile, [](std::string_view) { return true; });
            } else {
                lines = ParseEntries(textFile, binaryFile, records, textFile.Size(), master);
            }
            if (damaged || lines > records) {
                problem = FileName(textPath) + " lists " + Plural(lines, "entry", "entries") + ", but " +
                          FileName(binPath) + " holds the numbers of " + (damaged ? "about " : "") +
                          Plural(records, "entry", "entries") +
                          (damaged ? " and ends in a damaged piece" : "") +
                          ": the two files do not belong together.";
            } else if (lines < records) {
                surplus = true;
                problem = FileName(binPath) + " holds the numbers of " + Plural(records, "entry", "entries") +
                          ", but " + FileName(textPath) + " lists only " + Plural(lines, "entry", "entries") +
                          ": the numbers after the last entry were not loaded.";
            }
        }
    } catch (const Exception& e) {
        ReleaseEntries(master);
        return RefuseUnreadable(e.Message());
    }
    if (problem.empty()) return {};
    surplus_ = surplus;
    if (readOnly_ && surplus) return problem; // nothing is written here, so the records stay
    if (!keepCopies_) { // nothing may be written: the entries that belong together or none
        if (!readOnly_) blocked_ = problem;
        if (surplus) return problem + " The files are left as they are.";
        ReleaseEntries(master);
        return problem + " No entries were loaded, and the files are left as they are.";
    }
    if (!surplus) ReleaseEntries(master);

    std::string kept;
    try {
        kept = KeepBoth(hasText, hasBinary);
    } catch (const Exception& e) {
        blocked_ = "The entries are not saved, so that the data files found at start-up are not replaced "
                   "(no copy of them could be kept: " +
                   e.Message() + ")";
        return problem +
               (surplus ? " The entries were loaded, but no copy of the files could be kept ("
                        : " No entries were loaded, and no copy of the files could be kept (") +
               e.Message() +
               "), so changes to the entries are kept in memory only and the files are left as they are.";
    }
    if (surplus)
        return problem + " The files found are kept as " + kept +
               ", since the next change of the entries writes only the entries loaded.";
    return problem + " No entries were loaded. The files found are kept as " + kept +
           "; the next change of the entries writes new data files.";
}

AnsiString DataFiles::RefuseUnreadable(const std::string& reason) {
    blocked_ = "The entries are not saved, so that the data files that could not be read at start-up "
               "are not replaced unread (" +
               reason + ")";
    return "No entries were loaded: " + reason +
           ". Until the program is started again with readable files, changes to the entries are "
           "kept in memory only and the files are left as they are.";
}

// Line i and record i make the entry of master row i. Fills the rows while there are records for
// them and counts every line; returns the number of lines.
size_t DataFiles::ParseEntries(FileReader& textFile, FileReader& binaryFile, size_t records, size_t textSize,
                               TStringGrid& master) {
    master.BeginUpdate();
    // The lines make the entries: room for as many as the text file can hold at ten bytes a line
    // (nine bars and a line end), never for what the binary file's length claims. Cut at the end.
    const size_t rowLimit = std::min<size_t>(records, INT32_MAX - 2);
    int rowsAllowed = int(std::min<size_t>(rowLimit, textSize / 10 + 1));
    master.SetRowCount(rowsAllowed + 2);
    std::string block;
    size_t inBlock = 0, usedInBlock = 0;
    size_t row = 0;
    std::string_view fields[kColumnCount];
    const size_t lines = ForEachLine(textFile, [&](std::string_view line) {
        if (row == records) return true;  // more lines than records: only counted
        if (row >= size_t(rowsAllowed)) { // short lines: more room
            if (row >= rowLimit) return true;
            rowsAllowed = int(std::min<size_t>(rowLimit, size_t(rowsAllowed) * 2));
            master.SetRowCount(rowsAllowed + 2);
        }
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
        for (auto& f : fields)
            f = {};
        size_t start = 0;
        for (int k = 0; k < kColumnCount; ++k) {
            size_t bar = line.find('|', start);
            fields[k] = TrimView(line.substr(start, bar == std::string_view::npos ? line.npos : bar - start));
            if (bar == std::string_view::npos) break;
            start = bar + 1;
        }
        master.SetRowTexts(int(row), fields);
        auto* record = new (master.Pool()) EntryRecord;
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
// The bytes of each file, row by row, into a sink that takes string_views. Each row is put
// together here and the sink takes pieces of many rows: a call for every cell cost a save of a
// million entries more than the rest of its work.
constexpr size_t kPiece = size_t(64) << 10;

// Each row's bytes, added to a piece by `append(piece, row)`, go to `sink` a piece at a time.
template <class Sink, class Append>
void WriteRows(const TStringGrid& master, size_t room, Sink&& sink, Append&& append) {
    std::string piece;
    piece.reserve(room);
    const int entries = EntryCount(master);
    for (int r = 1; r <= entries; ++r) {
        append(piece, r);
        if (piece.size() >= kPiece) {
            sink(std::string_view(piece));
            piece.clear();
        }
    }
    if (!piece.empty()) sink(std::string_view(piece));
}

template <class Sink> void WriteTextRows(const TStringGrid& master, Sink&& sink) {
    WriteRows(master, 2 * kPiece, sink, [&](std::string& piece, int r) {
        for (int c = 0; c < kColumnCount; ++c) {
            piece.append(TrimView(master.Cell(c, r)));
            piece += '|';
        }
        piece.append("\r\n", 2);
    });
}

template <class Sink> void WriteBinaryRows(const TStringGrid& master, Sink&& sink) {
    WriteRows(master, kPiece + kRecordSize, sink, [&](std::string& piece, int r) {
        const EntryRecord* record = RecordOf(master, r);
        piece.append(reinterpret_cast<const char*>(&record->amounts), 32);
        piece.append(reinterpret_cast<const char*>(&record->counts), 32);
    });
}

// Both files' bytes, the text file's into `text`, then the binary file's into `binary`.
template <class TextSink, class BinarySink>
void WriteEntries(const TStringGrid& master, TextSink&& text, BinarySink&& binary) {
    WriteTextRows(master, text);
    WriteBinaryRows(master, binary);
}
} // namespace

void SerializeEntries(const TStringGrid& master, std::string& text, std::string& binary) {
    text.clear();
    binary.clear();
    binary.reserve(size_t(EntryCount(master)) * kRecordSize);
    WriteEntries(
        master, [&](std::string_view bytes) { text += bytes; },
        [&](std::string_view bytes) { binary += bytes; });
}

// Once per run the copies get names of their own; every later save replaces them, and only the
// first failure or the first copies are worth a message.
void DataFiles::WriteConflictCopies(const TStringGrid& master, bool textChanged, bool binaryChanged) {
    const bool first = conflictText_.empty();
    if (first) {
        const std::string stamp = StampNow();
        conflictText_ = FreeName(TextPath() + ".conflict-" + stamp);
        conflictBinary_ = FreeName(BinaryPath() + ".conflict-" + stamp);
    }
    std::string changed, kept;
    try {
        SafeFileWriter text(conflictText_), binary(conflictBinary_);
        text.Create();
        binary.Create();
        WriteEntries(
            master, [&](std::string_view bytes) { text.Write(bytes); },
            [&](std::string_view bytes) { binary.Write(bytes); });
        text.Finish();
        binary.Finish();
        text.Commit();
        binary.Commit();
        kept = "\"" + Shown(text.Path()) + "\" and \"" + Shown(binary.Path()) + "\"";
    } catch (const Exception& e) {
        kept.clear();
        changed = e.Message();
    }
    if (!kept.empty()) keptAside_ = kept;
    if (!first && !kept.empty()) return;
    if (first && kept.empty()) { // none written: the next save tries afresh, and says where
        conflictText_.clear();
        conflictBinary_.clear();
    }
    const std::string which = textChanged && binaryChanged
                                  ? FileName(TextPath()) + " and " + FileName(BinaryPath())
                              : textChanged ? FileName(TextPath())
                                            : FileName(BinaryPath());
    const std::string head = "Another program has changed " + which + " in " + ShownFolder(folder_) +
                             " since Kelvorn last read or wrote the data files, so they are left as they are";
    if (kept.empty())
        throw Exception(head + ". The entries could not be written beside them either (" + changed +
                        ") and stay in memory only. Restarting Kelvorn loads the folder's files");
    throw Exception(head + ". The entries in memory are written beside them as " + kept +
                    ". Restarting Kelvorn loads the folder's files");
}

void DataFiles::SaveData(const TStringGrid& master) {
    if (!blocked_.empty()) throw Exception(blocked_);
    bool textChanged = false, binaryChanged = false;
    try {
        // A save of ours that was cut short after its mark is finished first; its stamps are
        // the ones expected below.
        RecoverFilePair(TextPath(), BinaryPath());
        textChanged = stamped_ && StampOf(TextPath()) != textStamp_;
        binaryChanged = stamped_ && StampOf(BinaryPath()) != binaryStamp_;
    } catch (const Exception& e) {
        throw Exception("The entries could not be saved and stay in memory only. " + e.Message());
    }
    if (textChanged || binaryChanged) return WriteConflictCopies(master, textChanged, binaryChanged);

    FilePairWriter pair(TextPath(), BinaryPath());
    try {
        pair.Create();
        WriteEntries(
            master, [&](std::string_view bytes) { pair.First().Write(bytes); },
            [&](std::string_view bytes) { pair.Second().Write(bytes); });
        pair.Commit();
    } catch (const Exception& e) {
        if (!pair.Marked())
            throw Exception("The entries could not be saved and stay in memory only. " + e.Message());
        textStamp_ = pair.NewFirstStamp();
        binaryStamp_ = pair.NewSecondStamp();
        stamped_ = true;
        throw ESaveFinishedLater(
            "The entries could not be put in place. " + e.Message() +
            ". They are written in full, and the next save or start of Kelvorn puts them in place");
    }
    textStamp_ = pair.NewFirstStamp();
    binaryStamp_ = pair.NewSecondStamp();
    stamped_ = true;
}
