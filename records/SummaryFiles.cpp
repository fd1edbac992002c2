#include "records/SummaryFiles.h"
#include "platform/core/Exception.h"
#include "platform/core/SafeFile.h"
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <memory>
#include <zip.h>

namespace {
bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = name[name.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

bool IsArchiveName(std::string_view name) { return EndsWithNoCase(name, ".zip"); }

std::string Size(uint64_t bytes) {
    if (bytes >= (uint64_t(1) << 30) && bytes % (uint64_t(1) << 30) == 0)
        return std::to_string(bytes >> 30) + " GB";
    if (bytes >= (uint64_t(1) << 20) && bytes % (uint64_t(1) << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

// A name that would point outside the folder it was unpacked into, were it ever unpacked.
bool UnsafeMemberName(std::string_view name) {
    if (name.empty()) return true;
    if (name[0] == '/' || name[0] == '\\') return true;
    if (name.size() >= 2 && name[1] == ':') return true; // a drive letter
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// The last part of a member's name; members in hidden folders ("__MACOSX/._x.txt") and hidden files
// are not summaries.
bool HiddenMember(std::string_view name) {
    size_t start = 0;
    while (start < name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (!part.empty() && (part[0] == '.' || part == "__MACOSX")) return true;
        start = end + 1;
    }
    return false;
}

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

class Gatherer {
  public:
    Gatherer(const SummaryFileSink& file, const SummaryRefusalSink& refused, const SummaryFileLimits& limits)
        : file_(file), refused_(refused), limits_(limits) {}

    void Path(const std::string& path) {
        const QFileInfo info(QString::fromStdString(path));
        if (!info.exists()) {
            throw EFileError("Cannot open \"" + SourceText(path) + "\": " + SystemErrorText(ENOENT), ENOENT);
        }
        if (info.isDir())
            Folder(path);
        else if (IsArchiveName(path))
            Archive(path);
        else
            File(path);
    }

  private:
    void Folder(const std::string& path) {
        const QDir dir(QString::fromStdString(path));
        const QFileInfoList entries =
            dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const std::string name = entry.fileName().toStdString();
            const std::string child = path + (path.ends_with('/') ? "" : "/") + name;
            if (entry.isDir()) {
                if (!entry.isSymLink()) Folder(child); // a link could lead back up: never followed
            } else if (IsArchiveName(name)) {
                Archive(child);
            } else if (IsSummaryFileName(name)) {
                File(child);
            }
        }
    }

    void File(const std::string& path) {
        std::string bytes;
        try {
            FileReader reader;
            if (!reader.Open(path)) {
                refused_(path, SystemErrorText(ENOENT)); // gone since the folder was listed
                return;
            }
            if (reader.Size() > limits_.fileBytes) {
                refused_(path, "larger than " + Size(limits_.fileBytes));
                return;
            }
            bytes.resize(reader.Size());
            bytes.resize(reader.Read(bytes.data(), bytes.size()));
        } catch (const EFileError& e) {
            refused_(path, e.Message());
            return;
        }
        file_(path, bytes);
    }

    void Archive(const std::string& path) {
        struct Member {
            std::string name;
            std::string bytes;
        };
        std::vector<Member> members;
        const AnsiString problem = ReadArchive(path, members);
        if (!problem.empty()) {
            refused_(path, problem);
            return;
        }
        // Only a whole archive goes on: one damaged at its end adds nothing of its beginning.
        for (const Member& m : members) file_(path + ": " + m.name, m.bytes);
    }

    template <class Members> AnsiString ReadArchive(const std::string& path, Members& members) {
        // The archive is read into memory first and unpacked from there: libzip's reading of a file
        // seeks and reads the file again for each member, which made an archive of 10,000 summaries
        // cost several times the import itself (SummaryBench, BM_ImportSummaryZip).
        std::string archiveBytes;
        try {
            FileReader reader;
            if (!reader.Open(path)) return SystemErrorText(ENOENT);
            if (reader.Size() > limits_.fileBytes) return "larger than " + Size(limits_.fileBytes);
            archiveBytes.resize(reader.Size());
            archiveBytes.resize(reader.Read(archiveBytes.data(), archiveBytes.size()));
        } catch (const EFileError& e) {
            return e.Message();
        }
        const uint64_t archiveSize = archiveBytes.size();
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(archiveBytes.data(), archiveBytes.size(), 0, &error);
        std::unique_ptr<zip_t, ZipCloser> archive(source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
        if (!archive) {
            if (source) zip_source_free(source);
            const std::string why = zip_error_strerror(&error);
            zip_error_fini(&error);
            return "a damaged zip archive (" + why + ")";
        }
        zip_error_fini(&error);

        const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
        if (count < 0) return "a damaged zip archive";
        // Every name and size is checked before anything is unpacked.
        uint64_t expanded = 0;
        struct Wanted {
            zip_uint64_t index;
            uint64_t size;
            std::string name;
        };
        std::vector<Wanted> wanted;
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            const char* name = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            if (!name || zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0 ||
                !(st.valid & ZIP_STAT_SIZE))
                return "a damaged zip archive (" + std::string(zip_strerror(archive.get())) + ")";
            if (UnsafeMemberName(name))
                return "the archive holds the name \"" + SourceText(name) +
                       "\", which points outside its folder";
            expanded += st.size;
            if (expanded > limits_.archiveBytes)
                return "the archive expands to more than " + Size(limits_.archiveBytes);
            if (expanded > limits_.archiveRatio * std::max<uint64_t>(archiveSize, 1))
                return "the archive expands to more than " + std::to_string(limits_.archiveRatio) +
                       " times its size";
            const std::string_view n(name);
            if (n.ends_with('/') || HiddenMember(n) || !IsSummaryFileName(n) || IsArchiveName(n)) continue;
            if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
                return "the archive is encrypted (\"" + SourceText(name) + "\")";
            wanted.push_back({zip_uint64_t(i), st.size, name});
        }
        for (const Wanted& w : wanted) {
            const std::string& name = w.name;
            std::unique_ptr<zip_file_t, ZipFileCloser> member(zip_fopen_index(archive.get(), w.index, 0));
            if (!member)
                return "a damaged zip archive (" + SourceText(name) + ": " + zip_strerror(archive.get()) + ")";
            // One byte more than the archive says, to find a member that is longer than it claims.
            std::string bytes(size_t(w.size) + 1, '\0');
            size_t done = 0;
            while (done < bytes.size()) {
                const zip_int64_t n = zip_fread(member.get(), bytes.data() + done, bytes.size() - done);
                if (n < 0)
                    return "a damaged zip archive (" + SourceText(name) + ": " + zip_file_strerror(member.get()) +
                           ")";
                if (n == 0) break;
                done += size_t(n);
            }
            if (done != w.size) return "a damaged zip archive (" + SourceText(name) + ": wrong size)";
            bytes.resize(done);
            members.push_back({name, std::move(bytes)});
        }
        return {};
    }

    const SummaryFileSink& file_;
    const SummaryRefusalSink& refused_;
    const SummaryFileLimits& limits_;
};
} // namespace

bool IsSummaryFileName(std::string_view name) { return EndsWithNoCase(name, ".txt") || IsArchiveName(name); }

AnsiString SourceText(const std::string& source) {
    return FromUnicode(QString::fromStdString(source)).value_or(source);
}

void GatherSummaryFiles(const std::vector<std::string>& paths, const SummaryFileSink& file,
                        const SummaryRefusalSink& refused, const SummaryFileLimits& limits) {
    Gatherer gatherer(file, refused, limits);
    for (const std::string& path : paths) gatherer.Path(path);
}
