#pragma once
// Where tournament summaries come from: files, folders (read with their subfolders) and .zip
// archives, as the sites hand them out. Each file comes with its source, the path as the player
// named it followed by the path below it ("Downloads/stars: 2019/TS2019.txt", "gg.zip: GG1.txt"),
// so that every message can name it and two files of one name in different folders differ.
#include "platform/core/AnsiString.h"
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct SummaryFileLimits {
    // No site writes a summary above a few megabytes (96,192 players at PokerStars: about 3 MB).
    uint64_t fileBytes = uint64_t(32) << 20;   // a larger file or member is refused, unread
    uint64_t archiveBytes = uint64_t(1) << 30; // an archive's own size, and what it may expand to
    uint64_t archiveRatio = 100;               // ... and at most this many times its own size
    uint64_t archiveMembers = 200000;          // members of an archive and the archives inside it
};

// A file to read.
struct SummaryFile {
    std::string source;     // the path as named, then the path below it: "gg.zip: GG1.txt"
    std::string_view bytes; // valid during the sink's call
    bool named = false;     // the player named this file itself: not found in a folder or archive
};
// Files to read, in order: one file, or all the summaries of one archive at once.
using SummaryFileSink = std::function<void(const std::vector<SummaryFile>& files)>;
using SummaryRefusalSink = std::function<void(const std::string& source, const AnsiString& reason)>;

// Hands `file` every summary file under `paths`, in a fixed order: a folder's files sorted by name
// (their bytes), an archive's in the archive's order. A file named in `paths` is read whatever its
// name; inside folders and archives only the names IsSummaryFileName takes are, an archive inside an
// archive is read one level down, and hidden files and folders are left out. A file larger than the
// limit, a folder that cannot be read and an archive three deep are refused with their reason while
// the rest goes on. An archive that is damaged, expands to too much, holds too many members or a name
// with ".." or an absolute path is refused whole, with the archive named. Raises EFileError for a
// path in `paths` that does not exist.
void GatherSummaryFiles(const std::vector<std::string>& paths, const SummaryFileSink& file,
                        const SummaryRefusalSink& refused, const SummaryFileLimits& limits = {});

// True for a name that a folder's reading takes: "*.txt", "*.eml", "*.ots", "*.xml" or "*.zip", in
// any case.
bool IsSummaryFileName(std::string_view name);

// A source as a message shows it: the file system's UTF-8 in the program's code page, with "?" for
// what the code page cannot hold and for bytes that are no UTF-8.
AnsiString SourceText(const std::string& source);
