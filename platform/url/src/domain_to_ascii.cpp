// Domain to ASCII: UTS 46 through ICU, then the forbidden-domain-code-point check.

#include <unicode/uidna.h>

#include <algorithm>
#include <array>

#include "code_points.hpp"
#include "host.hpp"
#include "url/url.hpp"

namespace qf::url {
namespace detail {
namespace {

// Non-transitional processing with CheckBidi and CheckJoiners always; STD3 rules only when strict.
const UIDNA* uts46(bool be_strict) {
  // ICU documents a UTS 46 instance as safe for concurrent use once opened; each is opened once
  // and kept for the life of the process.
  static const UIDNA* const lenient = [] {
    UErrorCode status = U_ZERO_ERROR;
    return static_cast<const UIDNA*>(uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                                         UIDNA_NONTRANSITIONAL_TO_ASCII |
                                                         UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                                     &status));
  }();
  static const UIDNA* const strict = [] {
    UErrorCode status = U_ZERO_ERROR;
    return static_cast<const UIDNA*>(
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE | UIDNA_USE_STD3_RULES,
                        &status));
  }();
  return be_strict ? strict : lenient;
}

// The errors that CheckHyphens and VerifyDnsLength report; both are off unless strict.
constexpr std::uint32_t kHyphenAndLengthErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

std::unexpected<UrlError> fail(const char* message) {
  return std::unexpected(UrlError{message});
}

// An ASCII domain is only lower-cased when not strict: browsers accept ASCII labels that UTS 46
// would refuse (invalid Punycode after "xn--", for one).
bool is_ascii(std::string_view domain) {
  return std::all_of(domain.begin(), domain.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::expected<void, UrlError> uts46_to_ascii(std::string_view domain, bool be_strict,
                                             std::string& out) {
  const UIDNA* idna = uts46(be_strict);
  if (idna == nullptr) return fail("IDNA processing unavailable");
  if (domain.size() > static_cast<std::size_t>(INT32_MAX)) return fail("domain too long");
  const auto length = static_cast<int32_t>(domain.size());

  std::array<char, 256> stack_buffer{};
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  int32_t written =
      uidna_nameToASCII_UTF8(idna, domain.data(), length, stack_buffer.data(),
                             static_cast<int32_t>(stack_buffer.size()), &info, &status);
  std::string heap_buffer;
  const char* result = stack_buffer.data();
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    heap_buffer.resize(static_cast<std::size_t>(written));
    info = UIDNA_INFO_INITIALIZER;
    status = U_ZERO_ERROR;
    written = uidna_nameToASCII_UTF8(idna, domain.data(), length, heap_buffer.data(), written,
                                     &info, &status);
    result = heap_buffer.data();
  }
  if (U_FAILURE(status)) return fail("domain to ASCII failed");
  std::uint32_t errors = info.errors;
  if (!be_strict) errors &= ~kHyphenAndLengthErrors;
  if (errors != 0) return fail("domain to ASCII failed");
  out.append(result, static_cast<std::size_t>(written));
  return {};
}

}  // namespace

std::expected<void, UrlError> append_domain_to_ascii(std::string_view domain, bool be_strict,
                                                     std::string& out) {
  const std::size_t start = out.size();
  if (!be_strict && is_ascii(domain)) {
    out.resize(start + domain.size());
    std::transform(domain.begin(), domain.end(), out.begin() + static_cast<std::ptrdiff_t>(start),
                   ascii_lower);
  } else if (auto converted = uts46_to_ascii(domain, be_strict, out); !converted) {
    return converted;
  }
  const std::string_view result = std::string_view(out).substr(start);
  if (result.empty()) return fail("empty host");
  if (std::any_of(result.begin(), result.end(), [](char c) {
        return kForbiddenDomainCodePoints[static_cast<unsigned char>(c)];
      })) {
    out.resize(start);
    return fail("forbidden code point in domain");
  }
  return {};
}

}  // namespace detail

std::expected<std::string, UrlError> domain_to_ascii(std::string_view domain, bool be_strict) {
  std::string result;
  if (auto converted = detail::append_domain_to_ascii(domain, be_strict, result); !converted) {
    return std::unexpected(converted.error());
  }
  return result;
}

}  // namespace qf::url
