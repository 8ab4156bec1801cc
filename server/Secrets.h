// Tokens, player ids and transfer codes: random from the kernel (getrandom), and kept
// on the server only as their SHA-256.
#pragma once
#include <string>
#include <string_view>

namespace srv {

// `n` random bytes; throws when the kernel gives none.
[[nodiscard]] std::string randomBytes(std::size_t n);
// 256 random bits as 43 characters of base64url.
[[nodiscard]] std::string newToken();
// "p" and 16 hex digits.
[[nodiscard]] std::string newPlayerId();
// 8 characters of the code alphabet (without the dash it is shown with).
[[nodiscard]] std::string newTransferCode();
// SHA-256 of `text`, as 64 lower-case hex digits.
[[nodiscard]] std::string sha256Hex(std::string_view text);

}  // namespace srv
