#pragma once
// The host parser and the host serializer, writing straight into the URL's serialisation.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace qf::url::detail {

using Ipv6Address = std::array<std::uint16_t, 8>;

// Host parser: appends the serialised host to `out` and says which kind of host it is.
std::expected<HostType, UrlError> parse_host(std::string_view input, bool is_opaque,
                                             std::string& out);

std::expected<Ipv6Address, UrlError> parse_ipv6(std::string_view input);
std::expected<std::uint32_t, UrlError> parse_ipv4(std::string_view input);
bool ends_in_a_number(std::string_view input);

void serialize_ipv4(std::uint32_t address, std::string& out);
void serialize_ipv6(const Ipv6Address& address, std::string& out);

// Domain to ASCII, appending the result to `out` (nothing is appended on failure).
std::expected<void, UrlError> append_domain_to_ascii(std::string_view domain, bool be_strict,
                                                     std::string& out);

}  // namespace qf::url::detail
