#include "records/SummaryFiles.h"
#include "platform/core/Exception.h"
#include "platform/core/InBatches.h"
#include "platform/core/SafeFile.h"
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <mutex>
#include <optional>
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

// The parts of a member's name between its slashes, either way round, in turn to `part`, until it
// returns true; whether it did. (find_first_of("/\\") calls memchr for every character of the name,
// which took more than half the time of checking an archive of 10,000 summaries.)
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
            File(path, true);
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

    void File(const std::string& path, bool named = false) {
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
        file_({{path, bytes, named}});
    }

    // A member to unpack.
    struct Member {
        zip_uint64_t index; // in the archive
        size_t at, size;    // where its bytes stand among all the members' bytes
        bool deflated;      // packed by deflate, the method every zip tool uses by default
        uint64_t packedSize;
        uint32_t crc;
    };

    void Archive(const std::string& path) {
        // The archive is read into memory first and unpacked from there: libzip's reading of a file
        // seeks and reads the file again for each member, which made an archive of 10,000 summaries
        // cost several times the import itself (SummaryBench, BM_ImportSummaryZip).
        std::unique_ptr<char[]> memory;
        std::string_view bytes;
        try {
            FileReader reader;
            if (!reader.Open(path)) return refused_(path, SystemErrorText(ENOENT));
            if (reader.Size() > limits_.fileBytes)
                return refused_(path, "larger than " + Size(limits_.fileBytes));
            memory.reset(new char[size_t(reader.Size())]);
            bytes = std::string_view(memory.get(), reader.Read(memory.get(), size_t(reader.Size())));
        } catch (const EFileError& e) {
            return refused_(path, e.Message());
        }
        std::string why;
        const ZipArchive archive = OpenArchive(bytes, why);
        if (!archive) return refused_(path, "a damaged zip archive (" + why + ")");
        std::vector<Member> members;
        std::vector<std::string> sources; // "archive.zip: inner.txt", one a member
        std::unique_ptr<char[]> texts;    // every member's bytes, one after the other
        AnsiString problem = Members(archive.get(), path, bytes.size(), members, sources);
        if (problem.empty()) problem = Unpack(archive.get(), members, sources, path.size() + 2, texts);
        // Only a whole archive goes on: one damaged at its end adds nothing of its beginning.
        if (!problem.empty()) return refused_(path, problem);
        std::vector<SummaryFile> files;
        files.reserve(members.size());
        for (size_t i = 0; i < members.size(); ++i)
            files.push_back(
                {std::move(sources[i]), std::string_view(texts.get() + members[i].at, members[i].size)});
        file_(files);
    }

    // The members to unpack, every name and size checked before anything is unpacked; or why the
    // archive is refused.
    AnsiString Members(zip_t* archive, const std::string& path, uint64_t archiveSize,
                       std::vector<Member>& members, std::vector<std::string>& sources) {
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        if (count < 0) return "a damaged zip archive";
        uint64_t expanded = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            // The name as zip_get_name gives it with ZIP_FL_ENC_GUESS (flags 0).
            if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
                !st.name || !(st.valid & ZIP_STAT_SIZE))
                return "a damaged zip archive (" + std::string(zip_strerror(archive)) + ")";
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
            members.push_back({zip_uint64_t(i), 0, size_t(st.size), deflated,
                               deflated ? uint64_t(st.comp_size) : 0, deflated ? uint32_t(st.crc) : 0});
            sources.push_back(path + ": " + name);
        }
        return {};
    }

    // Unpacks every member into `texts`, shared out among the processors, as the reading is afterwards
    // (SummaryImport::ReadFiles). The first damaged member, in the archive's order, is the one named.
    AnsiString Unpack(zip_t* archive, std::vector<Member>& members, const std::vector<std::string>& sources,
                      size_t nameAt, std::unique_ptr<char[]>& texts) {
        size_t total = 0;
        for (Member& m : members) {
            m.at = total;
            total += m.size;
        }
        texts.reset(new char[total]); // one allocation rather than one a member
        std::mutex mutex;
        size_t failedAt = members.size();
        AnsiString problem;
        auto fail = [&](size_t i, AnsiString why) {
            const std::lock_guard<std::mutex> lock(mutex);
            if (i < failedAt) failedAt = i, problem = std::move(why);
        };
        auto name = [&](size_t i) { return std::string_view(sources[i]).substr(nameAt); };
        std::mutex archiveLock; // libzip's archive is read by one thread at a time
        InBatches(members.size(), 256, [&](size_t begin, size_t end) {
            Unpacker unpacker;
            // The members come from the archive 64 at a time, so that a thread seldom waits for
            // another. Each thread opening an archive of its own cost 5 ms of 45 in BM_ImportSummaryZip
            // (SummaryBench, 10,000 summaries); waiting for one archive member by member, 8 ms.
            constexpr size_t kFetch = 64;
            for (size_t first = begin; first < end; first += kFetch) {
                const size_t last = std::min(end, first + kFetch);
                size_t fetched = last;
                std::optional<AnsiString> why;
                {
                    const std::lock_guard<std::mutex> lock(archiveLock);
                    unpacker.Clear();
                    for (size_t i = first; i < last && !why; ++i)
                        if ((why = unpacker.Fetch(archive, members[i], name(i)))) fetched = i;
                }
                for (size_t i = first; i < fetched; ++i)
                    if (auto damaged =
                            unpacker.Unpack(i - first, members[i], name(i), texts.get() + members[i].at))
                        return fail(i, *damaged);
                if (why) return fail(fetched, *why);
            }
        });
        return problem;
    }

    // Unpacks members, a batch at a time, on one thread.
    class Unpacker {
      public:
        Unpacker() = default;
        Unpacker(const Unpacker&) = delete;
        Unpacker& operator=(const Unpacker&) = delete;
        ~Unpacker() { libdeflate_free_decompressor(inflater_); }

        // A new batch.
        void Clear() { at_.assign(1, 0); }

        // The member's bytes, as the archive stores them, after those fetched so far in the batch; or
        // why they cannot be had.
        std::optional<AnsiString> Fetch(zip_t* archive, const Member& m, std::string_view name) {
            const bool packed = m.deflated && inflater_;
            const size_t size = packed ? size_t(m.packedSize) : m.size;
            std::unique_ptr<zip_file_t, ZipFileCloser> member(
                zip_fopen_index(archive, m.index, packed ? ZIP_FL_COMPRESSED : 0));
            if (!member) return Damaged(name, zip_strerror(archive));
            // The room reaches a byte past the size, so that a member longer than the archive claims
            // shows itself.
            const size_t at = at_.back();
            if (room_.size() < at + size + 1) room_.resize(std::max(at + size + 1, 2 * room_.size()));
            size_t done = 0;
            while (done < size + 1) {
                const zip_int64_t n = zip_fread(member.get(), room_.data() + at + done, size + 1 - done);
                if (n < 0) return Damaged(name, zip_file_strerror(member.get()));
                if (n == 0) break;
                done += size_t(n);
            }
            if (done != size) return Damaged(name, "wrong size");
            at_.push_back(at + size);
            return std::nullopt;
        }

        // The `k`th member fetched in the batch, unpacked into `to`; or why it cannot be.
        std::optional<AnsiString> Unpack(size_t k, const Member& m, std::string_view name, char* to) {
            const char* fetched = room_.data() + at_[k];
            // A deflated member is unpacked whole by libdeflate, which needs no stream state: zlib's
            // stream, set up anew for each small summary, made the unpacking of BM_ImportSummaryZip's
            // 10,000 summaries take 21 ms on each of two processors rather than 14 (SummaryBench).
            if (m.deflated && inflater_) {
                size_t made = 0;
                const libdeflate_result result =
                    libdeflate_deflate_decompress(inflater_, fetched, at_[k + 1] - at_[k], to, m.size, &made);
                if (result != LIBDEFLATE_SUCCESS || made != m.size)
                    return Damaged(name, result == LIBDEFLATE_INSUFFICIENT_SPACE ? "longer than it says"
                                                                                 : "data error");
                if (libdeflate_crc32(0, to, m.size) != m.crc) return Damaged(name, "CRC error");
            } else {
                std::memcpy(to, fetched, m.size); // libzip unpacked and checked it
            }
            return std::nullopt;
        }

      private:
        static AnsiString Damaged(std::string_view name, std::string_view why) {
            return "a damaged zip archive (" + SourceText(std::string(name)) + ": " + std::string(why) + ")";
        }

        libdeflate_decompressor* inflater_ = libdeflate_alloc_decompressor(); // none: libzip unpacks
        std::string room_;       // the batch's members as fetched, one after the other
        std::vector<size_t> at_; // where each starts in room_, and where the last ends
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
