#pragma once
// Summaries that arrive by e-mail and are saved as a mail program saves them (.eml).
#include <optional>
#include <string>
#include <string_view>

namespace summaries {

// The plain-text body of a saved e-mail in UTF-8, its transfer encoding (quoted-printable, base64)
// and the charset its headers name undone; nothing when `bytes` does not start with mail headers.
// `refusal` is set when it is a mail whose text cannot be read.
std::optional<std::string> MailText(std::string_view bytes, const char*& refusal);

} // namespace summaries
