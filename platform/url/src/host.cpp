#include "host.hpp"

#include <algorithm>
#include <optional>

#include "code_points.hpp"
#include "percent_encode.hpp"

namespace qf::url::detail {
namespace {

std::unexpected<UrlError> fail(const char* message) {
  return std::unexpected(UrlError{message});
}

struct Ipv4Number {
  std::uint64_t value = 0;  // saturates above 2^32: any such number makes the address fail
  bool validation_error = false;
};

constexpr std::uint64_t kNumberCeiling = std::uint64_t{1} << 33;

std::optional<Ipv4Number> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  Ipv4Number result;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    result.validation_error = true;
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    result.validation_error = true;
    input.remove_prefix(1);
    radix = 8;
  }
  if (input.empty()) return result;
  for (const char c : input) {
    unsigned digit = 0;
    if (radix == 16 && is_ascii_hex_digit(c)) {
      digit = static_cast<unsigned>(hex_value(c));
    } else if (radix == 10 && is_ascii_digit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (radix == 8 && c >= '0' && c <= '7') {
      digit = static_cast<unsigned>(c - '0');
    } else {
      return std::nullopt;
    }
    result.value = std::min(result.value * radix + digit, kNumberCeiling);
  }
  return result;
}

// The parts of a dotted host, with one trailing empty part dropped.
struct DottedParts {
  std::array<std::string_view, 4> parts{};
  std::size_t count = 0;
  bool too_many = false;
};

DottedParts split_on_dots(std::string_view input) {
  DottedParts result;
  if (!input.empty() && input.back() == '.' && input.size() > 1) input.remove_suffix(1);
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = input.find('.', start);
    const std::string_view part =
        input.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (result.count == result.parts.size()) {
      result.too_many = true;
      return result;
    }
    result.parts[result.count++] = part;
    if (dot == std::string_view::npos) return result;
    start = dot + 1;
  }
}

std::expected<HostType, UrlError> parse_opaque_host(std::string_view input, std::string& out) {
  if (std::any_of(input.begin(), input.end(), is_forbidden_host_code_point)) {
    return fail("forbidden code point in host");
  }
  append_percent_encoded(out, input, kC0ControlSet);
  return input.empty() ? HostType::kEmpty : HostType::kOpaque;
}

}  // namespace

bool ends_in_a_number(std::string_view input) {
  if (!input.empty() && input.back() == '.') {
    if (input.size() == 1) return false;
    input.remove_suffix(1);
  }
  const std::size_t dot = input.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit)) return true;
  return parse_ipv4_number(last).has_value();
}

std::expected<std::uint32_t, UrlError> parse_ipv4(std::string_view input) {
  const DottedParts split = split_on_dots(input);
  if (split.too_many) return fail("IPv4 address with too many parts");
  std::array<std::uint64_t, 4> numbers{};
  for (std::size_t i = 0; i < split.count; ++i) {
    const std::optional<Ipv4Number> number = parse_ipv4_number(split.parts[i]);
    if (!number) return fail("IPv4 address with a part that is not a number");
    numbers[i] = number->value;
  }
  for (std::size_t i = 0; i + 1 < split.count; ++i) {
    if (numbers[i] > 255) return fail("IPv4 address part out of range");
  }
  const std::uint64_t last = numbers[split.count - 1];
  if (last >= (std::uint64_t{1} << (8 * (5 - split.count)))) {
    return fail("IPv4 address out of range");
  }
  std::uint64_t ipv4 = last;
  for (std::size_t i = 0; i + 1 < split.count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

std::expected<Ipv6Address, UrlError> parse_ipv6(std::string_view input) {
  Ipv6Address address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  const auto at = [&](std::size_t i) -> int {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : -1;
  };

  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return fail("IPv6 address starts with a single colon");
    pointer += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (at(pointer) != -1) {
    if (piece_index == 8) return fail("IPv6 address with too many pieces");
    if (at(pointer) == ':') {
      if (compress) return fail("IPv6 address with more than one compression");
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && at(pointer) != -1 && is_ascii_hex_digit(static_cast<char>(at(pointer)))) {
      value = value * 0x10 + static_cast<unsigned>(hex_value(static_cast<char>(at(pointer))));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      if (length == 0) return fail("IPv4 part of IPv6 address is empty");
      pointer -= length;
      if (piece_index > 6) return fail("IPv4 part of IPv6 address comes too late");
      std::size_t numbers_seen = 0;
      while (at(pointer) != -1) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(pointer) == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return fail("IPv4 part of IPv6 address is malformed");
          }
        }
        if (at(pointer) == -1 || !is_ascii_digit(static_cast<char>(at(pointer)))) {
          return fail("IPv4 part of IPv6 address is malformed");
        }
        while (at(pointer) != -1 && is_ascii_digit(static_cast<char>(at(pointer)))) {
          const auto number = static_cast<unsigned>(at(pointer) - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return fail("IPv4 part of IPv6 address has a leading zero");
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return fail("IPv4 part of IPv6 address out of range");
          ++pointer;
        }
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return fail("IPv4 part of IPv6 address is too short");
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      if (at(pointer) == -1) return fail("IPv6 address ends with a colon");
    } else if (at(pointer) != -1) {
      return fail("invalid code point in IPv6 address");
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return fail("IPv6 address too short");
  }
  return address;
}

void serialize_ipv4(std::uint32_t address, std::string& out) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.append(std::to_string((address >> shift) & 0xFF));
    if (shift != 0) out.push_back('.');
  }
}

void serialize_ipv6(const Ipv6Address& address, std::string& out) {
  // The first longest run of two or more zero pieces is written as "::".
  std::optional<std::size_t> compress;
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < 8 && address[end] == 0) ++end;
    if (end - i > best_length) {
      best_length = end - i;
      compress = i;
    }
    i = end;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  bool ignore0 = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      out.append(i == 0 ? "::" : ":");
      ignore0 = true;
      continue;
    }
    const unsigned piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
}

std::expected<HostType, UrlError> parse_host(std::string_view input, bool is_opaque,
                                             std::string& out) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return fail("unclosed IPv6 address");
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::unexpected(address.error());
    out.push_back('[');
    serialize_ipv6(*address, out);
    out.push_back(']');
    return HostType::kIpv6;
  }
  if (is_opaque) return parse_opaque_host(input, out);

  std::string decoded;
  std::string_view domain = input;
  if (input.find('%') != std::string_view::npos) {
    decoded = percent_decode(input);
    domain = decoded;
  }
  const std::size_t start = out.size();
  if (auto ascii = append_domain_to_ascii(domain, false, out); !ascii) {
    return std::unexpected(ascii.error());
  }
  const std::string_view ascii_domain = std::string_view(out).substr(start);
  if (ends_in_a_number(ascii_domain)) {
    const auto ipv4 = parse_ipv4(ascii_domain);
    out.resize(start);
    if (!ipv4) return std::unexpected(ipv4.error());
    serialize_ipv4(*ipv4, out);
    return HostType::kIpv4;
  }
  return HostType::kDomain;
}

}  // namespace qf::url::detail
