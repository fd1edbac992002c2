#include "records/SummaryFiles.h"
#include "platform/core/Exception.h"
#include "platform/core/SafeFile.h"
#include <QList>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <zip.h>

namespace {
namespace fs = std::filesystem;

constexpr char kTooLarge[] = "larger than any tournament summary";
constexpr char kTooMany[] = "more files than any download holds";

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = name[name.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

bool IsArchiveName(std::string_view name) {
    return EndsWithNoCase(name, ".zip");
}

// Summaries, e-mailed histories, Open Tournament Summaries and XML hand histories.
bool IsTextName(std::string_view name) {
    for (std::string_view ext : {".txt", ".eml", ".ots", ".xml"})
        if (EndsWithNoCase(name, ext)) return true;
    return false;
}

std::string Size(uint64_t bytes) {
    if (bytes >= (uint64_t(1) << 30) && bytes % (uint64_t(1) << 30) == 0)
        return std::to_string(bytes >> 30) + " GB";
    if (bytes >= (uint64_t(1) << 20) && bytes % (uint64_t(1) << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

std::string Below(const std::string& source, std::string_view name) {
    return source + ": " + std::string(name);
}

AnsiString Reason(const EFileError& e) {
    return e.ErrorCode() != 0 ? SystemErrorText(e.ErrorCode()) : e.Message();
}

// The parts of a member's name between its slashes, either way round, in turn to `part`, until it
// returns true; whether it did.
template <class Part> bool AnyNamePart(std::string_view name, Part part) {
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '/' && name[i] != '\\') continue;
        if (part(name.substr(start, i - start))) return true;
        start = i + 1;
    }
    return false;
}

// A name that would point outside the folder it was unpacked into, were it ever unpacked.
bool UnsafeMemberName(std::string_view name) {
    if (name.empty()) return true;
    if (name[0] == '/' || name[0] == '\\') return true;
    if (name.size() >= 2 && name[1] == ':') return true; // a drive letter
    return AnyNamePart(name, [](std::string_view part) { return part == ".."; });
}

// Members in hidden folders ("__MACOSX/._x.txt") and hidden files are not summaries.
bool HiddenMember(std::string_view name) {
    return AnyNamePart(
        name, [](std::string_view part) { return !part.empty() && (part[0] == '.' || part == "__MACOSX"); });
}

uint64_t LittleEndian(std::string_view bytes, size_t at, size_t size) {
    uint64_t value = 0;
    for (size_t i = size; i-- > 0;)
        value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

// How many members the archive's end record says it holds, or nothing when it has none. Read before
// libzip opens the archive, as libzip builds a table of about 300 bytes a member first: an archive of
// millions of empty members would take gigabytes before its count could be seen.
std::optional<uint64_t> ClaimedMembers(std::string_view zip) {
    constexpr size_t kEnd = 22, kLocator = 20, kEnd64 = 56;
    if (zip.size() < kEnd) return std::nullopt;
    const size_t lowest = zip.size() > kEnd + 0xFFFF ? zip.size() - kEnd - 0xFFFF : 0; // its comment
    for (size_t at = zip.size() - kEnd + 1; at-- > lowest;) {
        if (zip.compare(at, 4, "PK\5\6") != 0) continue;
        uint64_t count = LittleEndian(zip, at + 10, 2);
        // Past 65,535 members the count stands in the 64-bit end record that the locator points to.
        if (count == 0xFFFF && at >= kLocator && zip.compare(at - kLocator, 4, "PK\6\7") == 0) {
            const uint64_t record = LittleEndian(zip, at - kLocator + 8, 8);
            if (record + kEnd64 <= zip.size() && zip.compare(size_t(record), 4, "PK\6\6") == 0)
                count = LittleEndian(zip, size_t(record) + 32, 8);
        }
        return count;
    }
    return std::nullopt;
}

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;

// An archive read from memory, or the reason it cannot be read.
ZipArchive OpenArchive(std::string_view bytes, std::string& why) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    ZipArchive archive(source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
    if (!archive) {
        if (source) zip_source_free(source);
        why = zip_error_strerror(&error);
    }
    zip_error_fini(&error);
    return archive;
}

AnsiString Damaged(std::string_view name, std::string_view why) {
    return "a damaged zip archive (" + SourceText(std::string(name)) + ": " + std::string(why) + ")";
}

class Gatherer {
  public:
    Gatherer(const SummaryFileSink& file, const SummaryRefusalSink& refused, const SummaryFileLimits& limits)
        : file_(file), refused_(refused), limits_(limits) {}

    void Path(const std::string& path) {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (status.type() == fs::file_type::not_found)
            throw EFileError("Cannot open \"" + SourceText(path) + "\": " + SystemErrorText(ENOENT), ENOENT);
        std::string source = path; // as named, but for a folder's closing slashes
        while (source.size() > 1 && source.ends_with('/'))
            source.pop_back();
        if (error)
            refused_(source, SystemErrorText(error.value()));
        else if (status.type() == fs::file_type::directory)
            Folder(path, source);
        else if (IsArchiveName(path))
            Archive(path, source);
        else
            File(path, source, true);
    }

  private:
    // The folder's files and subfolders, by the bytes of their names: names that are no UTF-8 are
    // read like any other (QDir leaves them out without a word).
    void Folder(const fs::path& folder, const std::string& source, const std::string& top = {},
                const std::string& below = {}) {
        std::vector<fs::directory_entry> entries;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            entries.push_back(*it);
        if (error) refused_(source, SystemErrorText(error.value())); // and what was listed is read
        std::sort(entries.begin(), entries.end(),
                  [](const fs::directory_entry& a, const fs::directory_entry& b) {
                      return a.path().native() < b.path().native(); // one folder: as their names compare
                  });
        const std::string& named = top.empty() ? source : top;
        for (const fs::directory_entry& entry : entries) {
            const std::string name = entry.path().filename().native();
            if (name.starts_with('.')) continue; // hidden
            const std::string path = below.empty() ? name : below + "/" + name;
            const std::string child = named + ": " + path;
            std::error_code ignored; // a type that cannot be had: the file's reading names the reason
            if (entry.is_directory(ignored)) {
                if (!entry.is_symlink(ignored))
                    Folder(entry.path(), child, named, path); // a link could lead back up
            } else if (IsArchiveName(name)) {
                Archive(entry.path().native(), child);
            } else if (IsTextName(name)) {
                File(entry.path().native(), child, false);
            }
        }
    }

    void File(const std::string& path, const std::string& source, bool named) {
        std::string bytes;
        try {
            FileReader reader;
            if (!reader.Open(path)) return refused_(source, SystemErrorText(ENOENT)); // gone since listed
            if (reader.Size() > limits_.fileBytes) return refused_(source, kTooLarge);
            bytes.resize(reader.Size());
            bytes.resize(reader.Read(bytes.data(), bytes.size()));
        } catch (const EFileError& e) {
            return refused_(source, Reason(e));
        }
        file_({{source, bytes, named}});
    }

    // What one download, an archive with the archives inside it, has used of the limits.
    struct Download {
        uint64_t size = 0;     // of the archive named or found in a folder
        uint64_t expanded = 0; // what its members and theirs expand to
        uint64_t members = 0;
        std::vector<std::unique_ptr<char[]>> texts; // the unpacked members, one block an archive
        std::vector<SummaryFile> files;
        std::vector<std::pair<std::string, AnsiString>> refused; // members refused alone
    };

    void Archive(const std::string& path, const std::string& source) {
        // Read into memory first and unpacked from there: libzip's reading of a file seeks and reads
        // the file again for each member.
        Download download;
        {
            std::unique_ptr<char[]> memory;
            std::string_view bytes;
            try {
                FileReader reader;
                if (!reader.Open(path)) return refused_(source, SystemErrorText(ENOENT));
                if (reader.Size() > limits_.archiveBytes)
                    return refused_(source, "larger than " + Size(limits_.archiveBytes));
                memory.reset(new char[reader.Size()]);
                bytes = std::string_view(memory.get(), reader.Read(memory.get(), reader.Size()));
            } catch (const EFileError& e) {
                return refused_(source, Reason(e));
            }
            download.size = bytes.size();
            // Only a whole archive goes on: one damaged at its end adds nothing of its beginning.
            const AnsiString problem = Unpack(bytes, source, 0, download);
            if (!problem.empty()) return refused_(source, problem);
        } // the archive's own bytes are no longer needed
        for (const auto& [member, reason] : download.refused)
            refused_(member, reason);
        if (!download.files.empty()) file_(download.files);
    }

    // A member to unpack.
    struct Member {
        zip_uint64_t index; // in the archive
        size_t at, size;    // where its bytes stand in the archive's block
        bool archive;       // an archive inside this one
    };

    // Unpacks the archive's summaries, and those of the archives inside it at `depth` 0, into
    // `download`; or why the archive is refused whole. Every name and size is checked before anything
    // is unpacked.
    AnsiString Unpack(std::string_view bytes, const std::string& source, int depth, Download& download) {
        const std::optional<uint64_t> claimed = ClaimedMembers(bytes);
        if (claimed && download.members + *claimed > limits_.archiveMembers) return kTooMany;
        std::string why;
        const ZipArchive archive = OpenArchive(bytes, why);
        if (!archive) return "a damaged zip archive (" + why + ")";
        const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
        if (count < 0) return "a damaged zip archive";
        download.members += uint64_t(count);
        if (download.members > limits_.archiveMembers) return kTooMany;
        std::vector<Member> members;
        std::vector<std::string> sources; // one a member, "archive.zip: inner.txt"
        size_t total = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            // The name as zip_get_name gives it with ZIP_FL_ENC_GUESS (flags 0).
            if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
                !st.name || !(st.valid & ZIP_STAT_SIZE))
                return "a damaged zip archive (" + std::string(zip_strerror(archive.get())) + ")";
            const std::string_view name(st.name);
            if (UnsafeMemberName(name))
                return "the archive holds the name \"" + SourceText(st.name) +
                       "\", which points outside its folder";
            download.expanded += st.size;
            if (download.expanded > limits_.archiveBytes)
                return "the archive expands to more than " + Size(limits_.archiveBytes);
            if (download.expanded > limits_.archiveRatio * std::max<uint64_t>(download.size, 1))
                return "the archive expands to more than " + std::to_string(limits_.archiveRatio) +
                       " times its size";
            if (name.ends_with('/') || name.ends_with('\\') || HiddenMember(name)) continue; // folders too
            const bool inner = IsArchiveName(name);
            if (!inner && !IsTextName(name)) continue;
            if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
                return "the archive is encrypted (\"" + SourceText(st.name) + "\")";
            if ((st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size > bytes.size()) // more than the archive holds
                return Damaged(name, "wrong size");
            if (inner && depth > 0) {
                download.refused.emplace_back(Below(source, name),
                                              "an archive inside an archive inside an archive is not read");
                continue;
            }
            if (!inner && st.size > limits_.fileBytes) {
                download.refused.emplace_back(Below(source, name), kTooLarge);
                continue;
            }
            members.push_back({zip_uint64_t(i), total, size_t(st.size), inner});
            sources.push_back(Below(source, name));
            total += size_t(st.size);
        }
        // One block for every member rather than one allocation each, and a byte past the end, so
        // that a member longer than the archive claims shows itself.
        std::unique_ptr<char[]> texts(new char[total + 1]);
        const size_t nameAt = source.size() + 2;
        for (size_t k = 0; k < members.size(); ++k) {
            const Member& m = members[k];
            const std::string_view name = std::string_view(sources[k]).substr(nameAt);
            std::unique_ptr<zip_file_t, ZipFileCloser> member(zip_fopen_index(archive.get(), m.index, 0));
            if (!member) return Damaged(name, zip_strerror(archive.get()));
            size_t done = 0; // libzip checks the member's CRC once its end is read
            while (done < m.size + 1) {
                const zip_int64_t n = zip_fread(member.get(), texts.get() + m.at + done, m.size + 1 - done);
                if (n < 0) return Damaged(name, zip_file_strerror(member.get()));
                if (n == 0) break;
                done += size_t(n);
            }
            if (done != m.size) return Damaged(name, "wrong size");
        }
        for (size_t k = 0; k < members.size(); ++k) {
            const std::string_view bytes(texts.get() + members[k].at, members[k].size);
            if (!members[k].archive) {
                download.files.push_back({std::move(sources[k]), bytes, false});
                continue;
            }
            // An archive inside this one is a download of its own: refused alone, the rest goes on.
            const size_t files = download.files.size(), refused = download.refused.size();
            const AnsiString problem = Unpack(bytes, sources[k], depth + 1, download);
            if (problem.empty()) continue;
            download.files.resize(files);
            download.refused.resize(refused);
            if (problem == kTooMany) return kTooMany;
            download.refused.emplace_back(std::move(sources[k]), problem);
        }
        download.texts.push_back(std::move(texts));
        return {};
    }

    const SummaryFileSink& file_;
    const SummaryRefusalSink& refused_;
    const SummaryFileLimits& limits_;
};
} // namespace

bool IsSummaryFileName(std::string_view name) {
    return IsTextName(name) || IsArchiveName(name);
}

AnsiString SourceText(const std::string& source) {
    AnsiString shown; // bytes that are no UTF-8 come as U+FFFD, which the code page lacks too
    for (const char32_t c : QString::fromUtf8(source.data(), qsizetype(source.size())).toUcs4())
        shown += AnsiByteOf(c).value_or('?');
    return shown;
}

void GatherSummaryFiles(const std::vector<std::string>& paths, const SummaryFileSink& file,
                        const SummaryRefusalSink& refused, const SummaryFileLimits& limits) {
    Gatherer gatherer(file, refused, limits);
    for (const std::string& path : paths)
        gatherer.Path(path);
}
