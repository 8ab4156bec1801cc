#include "server/Secrets.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

#include "server/Protocol.h"

namespace srv {

std::string randomBytes(std::size_t n) {
  std::string out(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::getrandom(out.data() + got, n - got, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("getrandom failed");
    }
    got += static_cast<std::size_t>(r);
  }
  return out;
}

std::string newToken() { return base64UrlEncode(randomBytes(32)); }

std::string newPlayerId() {
  static constexpr char hex[] = "0123456789abcdef";
  const std::string b = randomBytes(8);
  std::string id = "p";
  for (const char ch : b) {
    const auto c = static_cast<unsigned char>(ch);
    id += hex[c >> 4];
    id += hex[c & 15];
  }
  return id;
}

std::string newTransferCode() {
  // 32 letters: five bits of a byte pick one with no bias
  static_assert(kCodeAlphabet.size() == 32);
  const std::string b = randomBytes(8);
  std::string code;
  for (const char ch : b) code += kCodeAlphabet[static_cast<unsigned char>(ch) & 31];
  return code;
}

std::string sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

}  // namespace srv
