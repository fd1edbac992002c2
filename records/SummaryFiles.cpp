#include "records/SummaryFiles.h"
#include "platform/core/Exception.h"
#include "platform/core/InParts.h"
#include "platform/core/SafeFile.h"
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <libdeflate.h>
#include <cstring>
#include <mutex>
#include <optional>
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

using Archive = std::unique_ptr<zip_t, ZipCloser>;

// An archive read from memory, or the reason it cannot be read.
Archive OpenArchive(std::string_view bytes, std::string& why) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    Archive archive(source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
    if (!archive) {
        if (source) zip_source_free(source);
        why = zip_error_strerror(&error);
    }
    zip_error_fini(&error);
    return archive;
}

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
        file_({{path, bytes}});
    }

    struct Member {
        zip_uint64_t index; // in the archive
        std::string source; // "archive.zip: inner.txt"
        size_t nameAt;      // where the name inside the archive starts in `source`
        size_t at, size;    // where its bytes stand among all the members' bytes
        bool deflated;      // packed by deflate, the method every zip tool uses by default
        uint64_t packedSize;
        uint32_t crc;
        std::string_view Name() const { return std::string_view(source).substr(nameAt); }
    };

    void Archive(const std::string& path) {
        std::vector<Member> members;
        std::unique_ptr<char[]> bytes;
        const AnsiString problem = ReadArchive(path, members, bytes);
        if (!problem.empty()) {
            refused_(path, problem);
            return;
        }
        // Only a whole archive goes on: one damaged at its end adds nothing of its beginning.
        std::vector<SummaryFile> files;
        files.reserve(members.size());
        for (Member& m : members)
            files.push_back({std::move(m.source), std::string_view(bytes.get() + m.at, m.size)});
        file_(files);
    }

    AnsiString ReadArchive(const std::string& path, std::vector<Member>& members,
                           std::unique_ptr<char[]>& bytes) {
        // The archive is read into memory first and unpacked from there: libzip's reading of a file
        // seeks and reads the file again for each member, which made an archive of 10,000 summaries
        // cost several times the import itself (SummaryBench, BM_ImportSummaryZip).
        std::unique_ptr<char[]> archiveMemory;
        std::string_view archiveBytes;
        try {
            FileReader reader;
            if (!reader.Open(path)) return SystemErrorText(ENOENT);
            if (reader.Size() > limits_.fileBytes) return "larger than " + Size(limits_.fileBytes);
            archiveMemory = std::make_unique<char[]>(size_t(reader.Size()));
            const size_t read = reader.Read(archiveMemory.get(), size_t(reader.Size()));
            archiveBytes = std::string_view(archiveMemory.get(), read);
        } catch (const EFileError& e) {
            return e.Message();
        }
        const uint64_t archiveSize = archiveBytes.size();
        std::string why;
        const ::Archive archive = OpenArchive(archiveBytes, why);
        if (!archive) return "a damaged zip archive (" + why + ")";

        const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
        if (count < 0) return "a damaged zip archive";
        // Every name and size is checked before anything is unpacked.
        uint64_t expanded = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            // The name as zip_get_name gives it with ZIP_FL_ENC_GUESS (flags 0).
            if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
                !st.name || !(st.valid & ZIP_STAT_SIZE))
                return "a damaged zip archive (" + std::string(zip_strerror(archive.get())) + ")";
            const char* name = st.name;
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
            const bool deflated = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_DEFLATE &&
                                  (st.valid & ZIP_STAT_COMP_SIZE) && (st.valid & ZIP_STAT_CRC);
            if (deflated && st.comp_size > archiveSize) // packed bytes cannot be more than the archive
                return "a damaged zip archive (" + SourceText(name) + ": wrong size)";
            const uint64_t packed = deflated ? uint64_t(st.comp_size) : 0;
            const uint32_t crc = deflated ? uint32_t(st.crc) : 0;
            members.push_back({zip_uint64_t(i), path + ": " + name, path.size() + 2, 0, size_t(st.size), deflated,
                               packed, crc});
        }
        // All the members' bytes in one block, one after the other: one allocation rather than
        // one a member.
        size_t total = 0;
        for (Member& m : members) {
            m.at = total;
            total += m.size;
        }
        bytes = std::make_unique<char[]>(total);
        // The unpacking is shared out among the processors, as the reading is afterwards
        // (SummaryImport::ReadFiles): together they take SummaryBench's BM_ImportSummaryZip (10,000
        // summaries) from 105 to 76 ms on two processors. The first damaged member, in the
        // archive's order, is the one named.
        std::mutex mutex;
        size_t failedAt = members.size();
        AnsiString problem;
        auto fail = [&](size_t i, AnsiString why) {
            const std::lock_guard<std::mutex> lock(mutex);
            if (i < failedAt) failedAt = i, problem = std::move(why);
        };
        // Each further part reads through an archive of its own: libzip's is not to be shared between
        // threads.
        InParts(members.size(), 1000, [&](size_t part, size_t begin, size_t end) {
            std::string why;
            const ::Archive own = part == 0 ? nullptr : OpenArchive(archiveBytes, why);
            zip_t* from = part == 0 ? archive.get() : own.get();
            if (!from) return fail(begin, "a damaged zip archive (" + why + ")");
            Unpacker unpacker;
            for (size_t i = begin; i < end; ++i)
                if (auto why = unpacker.Unpack(from, members[i], bytes.get() + members[i].at))
                    return fail(i, *why);
        });
        return problem;
    }

    // Unpacks members, one part's worth on one thread.
    class Unpacker {
      public:
        Unpacker() = default;
        Unpacker(const Unpacker&) = delete;
        Unpacker& operator=(const Unpacker&) = delete;
        ~Unpacker() { libdeflate_free_decompressor(inflater_); }

        // One member's bytes into `to`, or why it cannot be.
        std::optional<AnsiString> Unpack(zip_t* archive, const Member& m, char* to) {
            // A deflated member comes from libzip as it is packed and is unpacked whole by
            // libdeflate, which needs no stream state: zlib's stream, set up anew for each small
            // summary, made the unpacking of BM_ImportSummaryZip's 10,000 summaries take 21 ms on
            // each of two processors rather than 14 (SummaryBench).
            if (m.deflated && inflater_) {
                if (auto why = Read(archive, m, ZIP_FL_COMPRESSED, size_t(m.packedSize))) return why;
                size_t made = 0;
                const libdeflate_result result =
                    libdeflate_deflate_decompress(inflater_, room_.data(), m.packedSize, to, m.size, &made);
                if (result != LIBDEFLATE_SUCCESS || made != m.size)
                    return Damaged(m, result == LIBDEFLATE_INSUFFICIENT_SPACE ? "longer than it says"
                                                                             : "data error");
                if (libdeflate_crc32(0, to, m.size) != m.crc) return Damaged(m, "CRC error");
                return std::nullopt;
            }
            if (auto why = Read(archive, m, 0, m.size)) return why;
            std::memcpy(to, room_.data(), m.size);
            return std::nullopt;
        }

      private:
        static AnsiString Damaged(const Member& m, std::string_view why) {
            return "a damaged zip archive (" + SourceText(std::string(m.Name())) + ": " + std::string(why) +
                   ")";
        }

        // Exactly `size` bytes of the member into room_, as libzip gives them with `flags`. The room
        // reaches a byte past that size, so that a member longer than the archive claims shows itself.
        std::optional<AnsiString> Read(zip_t* archive, const Member& m, zip_flags_t flags, size_t size) {
            std::unique_ptr<zip_file_t, ZipFileCloser> member(zip_fopen_index(archive, m.index, flags));
            if (!member) return Damaged(m, zip_strerror(archive));
            room_.resize(std::max(room_.size(), size + 1));
            size_t done = 0;
            while (done < room_.size()) {
                const zip_int64_t n = zip_fread(member.get(), room_.data() + done, room_.size() - done);
                if (n < 0) return Damaged(m, zip_file_strerror(member.get()));
                if (n == 0) break;
                done += size_t(n);
            }
            if (done != size) return Damaged(m, "wrong size");
            return std::nullopt;
        }

        libdeflate_decompressor* inflater_ = libdeflate_alloc_decompressor(); // none: zlib's way
        std::string room_;
    };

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
