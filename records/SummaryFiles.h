#pragma once
// Where tournament summaries come from: files, folders (read with their subfolders) and .zip
// archives, as the sites hand them out. Each file comes with its source, the path or
// "archive.zip: inner.txt", so that every message can name it.
#include "platform/core/AnsiString.h"
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct SummaryFileLimits {
    uint64_t fileBytes = uint64_t(1) << 30;    // a larger file is refused by its size, unread
    uint64_t archiveBytes = uint64_t(1) << 30; // what an archive may expand to
    uint64_t archiveRatio = 100;               // ... and at most this many times its own size
};

// A file to read.
struct SummaryFile {
    std::string source;     // the path, or "archive.zip: inner.txt"
    std::string_view bytes; // valid during the sink's call
    bool named = false;     // the player named this file itself, not a folder or archive holding it
};
// Files to read, in order: one file, or all the summaries of one archive at once.
using SummaryFileSink = std::function<void(const std::vector<SummaryFile>& files)>;
using SummaryRefusalSink = std::function<void(const std::string& source, const AnsiString& reason)>;

// Hands `file` every summary file under `paths`, in a fixed order: a folder's files sorted by
// name, an archive's in the archive's order. A file named in `paths` is read whatever its name;
// inside folders and archives only "*.txt" files are, and a folder's "*.zip" archives, hidden
// files and folders left out. An archive that is damaged, expands to too much, or holds a name
// with ".." or an absolute path is refused whole, with the archive named. Raises EFileError for a
// path in `paths` that does not exist.
void GatherSummaryFiles(const std::vector<std::string>& paths, const SummaryFileSink& file,
                        const SummaryRefusalSink& refused, const SummaryFileLimits& limits = {});

// True for a name that a folder's reading takes: "*.txt" or "*.zip", in any case.
bool IsSummaryFileName(std::string_view name);

// A source as a message shows it (the file system's UTF-8 in the program's code page).
AnsiString SourceText(const std::string& source);
