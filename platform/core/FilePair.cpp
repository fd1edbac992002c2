#include "platform/core/FilePair.h"
#include "platform/core/Exception.h"
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

// A pair save, step by step, with what a crash at each point leaves for the next start-up
// (the names of the fault points in quotes):
//
//  1. "prepare <file>" for each file, then the new bytes are written to "<file>.saving" and
//     each is synced and closed ("written <file>"). A crash here leaves the old pair and one or
//     two ".saving" files: RecoverFilePair, finding no mark, removes them (roll back).
//  2. "mark": "<first>.commit" is written under a temporary name, synced, renamed into place,
//     and the folder synced. It names both files and their new sizes. A crash before the
//     rename leaves no mark (roll back; its temporary file is one RemoveTemporaryFiles takes).
//     From the rename on the save is done, even when a sync of the folder fails after it: the
//     ".saving" files stay for the next start. A mark found without any ".saving" file, its
//     files not of its sizes, was never followed by a rename: recovery removes it (roll back).
//  3. "commit <file>" for each file: "<file>.saving" replaces "<file>", then the folder is
//     synced. A crash between or after the renames leaves the mark: RecoverFilePair renames
//     what is still under ".saving", once it has checked that both new files are whole
//     (roll forward).
//  4. "unmark": the mark is removed and the folder synced. A crash before leaves a mark whose
//     files are both in place: recovery only removes it.
//
// Every rename, removal and sync is checked; a failure raises EFileError. Up to the first
// rename the old pair is untouched and the mark is taken back; after it the pair is finished at
// the next start-up (or the next save, which recovers first).

namespace {
[[noreturn]] void Fail(const std::string& path, const char* what, int err) {
    throw EFileError("Cannot " + std::string(what) + " \"" + path + "\": " + SystemErrorText(err), err);
}

std::string BaseName(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The size of a file, or -1 when it does not exist.
long long SizeOf(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return -1;
        Fail(path, "read", errno);
    }
    return S_ISREG(st.st_mode) ? (long long)st.st_size : -2;
}

// True when there was a file to remove.
bool RemoveIfThere(const std::string& path) {
    if (unlink(path.c_str()) == 0) return true;
    if (errno != ENOENT) Fail(path, "remove", errno);
    return false;
}

struct Mark {
    long long firstSize = -1, secondSize = -1;
};

// The mark's text: the two file names and their sizes, one per line, then "end".
std::string MarkText(const std::string& first, long long firstSize, const std::string& second,
                     long long secondSize) {
    return BaseName(first) + " " + std::to_string(firstSize) + "\n" + BaseName(second) + " " +
           std::to_string(secondSize) + "\nend\n";
}

bool ReadMark(const std::string& first, const std::string& second, Mark& mark) {
    std::string text;
    if (!ReadWholeFile(MarkerPath(first), text)) return false;
    auto sizeAfter = [&](const std::string& name, size_t& pos) -> long long {
        const std::string head = BaseName(name) + " ";
        if (text.compare(pos, head.size(), head) != 0) return -1;
        pos += head.size();
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos || nl == pos) return -1;
        long long n = 0;
        for (size_t i = pos; i < nl; ++i) {
            if (text[i] < '0' || text[i] > '9' || n > (1LL << 60)) return -1;
            n = n * 10 + (text[i] - '0');
        }
        pos = nl + 1;
        return n;
    };
    size_t pos = 0;
    mark.firstSize = sizeAfter(first, pos);
    mark.secondSize = sizeAfter(second, pos);
    return mark.firstSize >= 0 && mark.secondSize >= 0 && text.compare(pos, std::string::npos, "end\n") == 0;
}

void Rename(const std::string& from, const std::string& to) {
    if (rename(from.c_str(), to.c_str()) != 0) Fail(to, "replace", errno);
}
} // namespace

FileStamp StampOf(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        Fail(path, "read", errno);
    }
    return FileStamp{true,
                     (unsigned long long)st.st_dev,
                     (unsigned long long)st.st_ino,
                     (long long)st.st_size,
                     (long long)st.st_mtim.tv_sec,
                     (long long)st.st_mtim.tv_nsec};
}

std::string SavingPath(const std::string& path) {
    return path + ".saving";
}
std::string MarkerPath(const std::string& first) {
    return first + ".commit";
}

FilePairWriter::FilePairWriter(std::string first, std::string second)
    : first_(first, SavingPath(first)), second_(second, SavingPath(second)) {}

FilePairWriter::~FilePairWriter() {
    if (marked_) { // the save is done as far as the next start-up goes: let it finish the save
        first_.KeepTemporaryFile();
        second_.KeepTemporaryFile();
    }
}

void FilePairWriter::Create() {
    first_.Create();
    second_.Create();
}

void FilePairWriter::Commit() {
    const std::string& first = first_.Path();
    const std::string& second = second_.Path();
    const std::string folder = FolderOf(first);
    first_.Finish();
    FileFaultPoint("written " + first);
    second_.Finish();
    FileFaultPoint("written " + second);
    newFirst_ = StampOf(first_.TemporaryPath());
    newSecond_ = StampOf(second_.TemporaryPath());

    FileFaultPoint("mark");
    SafeFileWriter mark(MarkerPath(first));
    mark.Prepare(MarkText(first, newFirst_.size, second, newSecond_.size));
    mark.PutInPlace();
    // The save is done once the mark is there: whatever fails from here on, the new files stay
    // for the next start (or save) to put in place.
    marked_ = true;
    SyncFolder(folder);

    try {
        FileFaultPoint("commit " + first);
        Rename(first_.TemporaryPath(), first);
    } catch (...) {
        // Nothing is in place yet: take the mark back, so that the old pair stays. The folder is
        // synced before the new files go; should the mark come back all the same, without them,
        // the next start rolls it back.
        if (unlink(MarkerPath(first).c_str()) == 0) {
            try {
                SyncFolder(folder);
            } catch (const Exception&) {
            }
            marked_ = false;
        }
        throw;
    }
    first_.KeepTemporaryFile(); // renamed
    FileFaultPoint("commit " + second);
    Rename(second_.TemporaryPath(), second);
    second_.KeepTemporaryFile();
    SyncFolder(folder);

    // Both files are in place: the save is done. A mark that cannot be removed now is removed
    // at the next start-up, which finds both files whole.
    try {
        FileFaultPoint("unmark");
        RemoveIfThere(MarkerPath(first));
        SyncFolder(folder);
        marked_ = false;
    } catch (const Exception&) {
    }
}

bool RecoverFilePair(const std::string& first, const std::string& second) {
    const std::string folder = FolderOf(first);
    Mark mark;
    if (!ReadMark(first, second, mark)) {
        bool removed = RemoveIfThere(SavingPath(first));
        removed = RemoveIfThere(SavingPath(second)) || removed;
        // A mark that is not whole was never put in place by a save.
        removed = RemoveIfThere(MarkerPath(first)) || removed;
        if (removed) SyncFolder(folder);
        return false;
    }
    // A file still under ".saving" must have its marked size; one already renamed has it in place.
    const long long firstSaving = SizeOf(SavingPath(first)), secondSaving = SizeOf(SavingPath(second));
    const bool firstWhole =
        firstSaving >= 0 ? firstSaving == mark.firstSize : SizeOf(first) == mark.firstSize;
    const bool secondWhole =
        secondSaving >= 0 ? secondSaving == mark.secondSize : SizeOf(second) == mark.secondSize;
    if ((!firstWhole || !secondWhole) && firstSaving < 0 && secondSaving < 0) {
        // No new file left and the files are not the marked ones: no rename followed the mark
        // (the save was taken back, or failed, before it). The pair as it stands is the old one.
        RemoveIfThere(MarkerPath(first));
        SyncFolder(folder);
        return false;
    }
    if (!firstWhole || !secondWhole)
        throw EFileError("The save of \"" + first + "\" and \"" + second +
                         "\" that was cut short cannot be finished: its new files are not whole (see \"" +
                         MarkerPath(first) + "\")");
    if (firstSaving >= 0) Rename(SavingPath(first), first);
    if (secondSaving >= 0) Rename(SavingPath(second), second);
    SyncFolder(folder);
    RemoveIfThere(MarkerPath(first));
    SyncFolder(folder);
    return true;
}

std::vector<std::string> RemoveTemporaryFiles(const std::string& folder,
                                              const std::vector<std::string>& names) {
    std::vector<std::string> left;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return left;
    auto isTemporary = [&](const std::string& name) {
        // "<one of the names>" + optional ".<copy suffix>" + ".tmp-" + six letters or digits
        if (name.size() < 11) return false;
        const size_t tail = name.size() - 11;
        if (name.compare(tail, 5, ".tmp-") != 0) return false;
        for (size_t i = tail + 5; i < name.size(); ++i)
            if (!isalnum(static_cast<unsigned char>(name[i]))) return false;
        for (const std::string& base : names) {
            if (name.compare(0, base.size(), base) != 0) continue;
            if (tail == base.size()) return true;
            if (tail > base.size() + 1 && name[base.size()] == '.' &&
                name.find('/', base.size()) == std::string::npos)
                return true;
        }
        return false;
    };
    std::vector<std::string> doomed;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (isTemporary(name)) doomed.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : doomed) {
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || unlink(path.c_str()) != 0)
            left.push_back(name);
    }
    return left;
}
