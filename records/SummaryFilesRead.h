#pragma once
// The files of the watched summary folders that Kelvorn has read, each with the size and time it had
// then, kept in the data folder beside the entries: a start then reads only what changed while
// Kelvorn was closed. Losing the list loses nothing: every file is read again, and the tournaments
// already here are skipped.
#include <cstdint>
#include <string>
#include <unordered_map>

extern const char* const kSummaryFilesReadFile; // "summaryfiles.txt"

struct SummaryFileStamp {
    int64_t size = -1;
    int64_t modified = 0; // milliseconds since 1970
    bool operator==(const SummaryFileStamp&) const = default;
};
using SummaryFilesRead = std::unordered_map<std::string, SummaryFileStamp>; // by path, UTF-8

// One line per file: "<size>\t<modified>\t<path>". A missing file is an empty list, and so is one that
// cannot be read; a line that does not read is left out.
SummaryFilesRead ReadSummaryFilesRead(const std::string& path);
// Replaces the file safely. A path with a line end in it cannot be kept: it is read again at the next
// start. Raises EFileError naming the file.
void WriteSummaryFilesRead(const std::string& path, const SummaryFilesRead& files);
