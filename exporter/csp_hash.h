// The hash sources of a Content-Security-Policy: the pages carry their
// style sheet and script inline, and the policy lets exactly those run.
#ifndef QH_EXPORTER_CSP_HASH_H_
#define QH_EXPORTER_CSP_HASH_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qh {

// The SHA-256 digest of the bytes (FIPS 180-4).
std::array<uint8_t, 32> Sha256(std::string_view bytes);

// The bytes in base64 with padding (RFC 4648).
std::string Base64(std::string_view bytes);

// The policy's source for an inline element holding exactly text:
// 'sha256-BASE64' with the quotes.
std::string CspHashSource(std::string_view text);

}  // namespace qh

#endif  // QH_EXPORTER_CSP_HASH_H_
