#pragma once
// Writing a file that the user named (an export), into whatever stands at that name, as a shell's
// redirect would: a symbolic link is followed and the file it names is replaced safely (the link
// stays a link); a FIFO, a device or a socket is written straight into (renaming over it would put
// a plain file in its place); a folder is refused. A name where nothing stands yet gets a new file.
#include <functional>
#include <string>
#include <string_view>

using ByteSink = std::function<void(std::string_view)>;

// `produce` writes the content into the sink it is given. Raises EFileError naming the file and the
// reason; a regular file then keeps its old content.
void WriteNamedFile(const std::string& path, const std::function<void(const ByteSink&)>& produce);

// Where a path leads once its symbolic links are followed (the last one may name nothing yet).
// Raises EFileError for a loop of links.
std::string FollowLinks(const std::string& path);
