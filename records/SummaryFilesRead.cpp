/*
 * Keeps the list of summary files already read in a text file, one "<size>\t<modified>\t<path>"
 * line per file. ReadSummaryFilesRead splits the text into lines and uses ReadNumber to peel the
 * two numbers off the front of each line. WriteSummaryFilesRead writes the same form back, sorted
 * by path.
 */
#include "records/SummaryFilesRead.h"
#include "platform/core/Exception.h"
#include "platform/core/SafeFile.h"
#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

const char* const kSummaryFilesReadFile = "summaryfiles.txt";

namespace {
// Parses the text before the first tab as a whole int64 and moves `line` past that tab. It fails
// when there is no tab, the field is empty, the field holds anything but the number, or the number
// is out of range. For example, "120\t1700\tC:/a.txt" gives 120 and leaves "1700\tC:/a.txt".
bool ReadNumber(std::string_view& line, int64_t& value) {
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return false;
    const auto [end, error] = std::from_chars(line.data(), line.data() + tab, value);
    if (error != std::errc() || end != line.data() + tab) return false;
    line.remove_prefix(tab + 1);
    return true;
}
} // namespace

SummaryFilesRead ReadSummaryFilesRead(const std::string& path) {
    SummaryFilesRead files;
    std::string content;
    try {
        if (!ReadWholeFile(path, content)) return files;
    } catch (const EFileError&) {
        return files;
    }
    std::string_view rest = content;
    while (!rest.empty()) {
        // A last line with no '\n' gets npos, which the min turns into the rest's size, so both
        // this line and the remove_prefix below stop at the end.
        const size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        SummaryFileStamp stamp;
        // A line with a bad number or an empty path is dropped. For a path that comes twice, the
        // later line wins.
        if (ReadNumber(line, stamp.size) && ReadNumber(line, stamp.modified) && !line.empty())
            files[std::string(line)] = stamp;
    }
    return files;
}

void WriteSummaryFilesRead(const std::string& path, const SummaryFilesRead& files) {
    // In path order, so that the file reads the same for the same files.
    std::vector<const SummaryFilesRead::value_type*> sorted;
    sorted.reserve(files.size());
    for (const auto& file : files)
        if (file.first.find('\n') == std::string::npos) sorted.push_back(&file);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
    std::string content;
    for (const auto* file : sorted)
        content += std::to_string(file->second.size) + '\t' + std::to_string(file->second.modified) + '\t' +
                   file->first + '\n';
    ReplaceFile(path, content);
}
