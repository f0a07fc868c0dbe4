// libFuzzer target: any stored text reads as a record or as none; a record that reads keeps the
// record's rules, and its one-line form reads back to the same record.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "shared_signin/shared_record.hpp"

namespace {

// Says what broke, never the record's text: it holds a token.
[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "record reader: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ms = morvek::signin;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto record = ms::parse_shared_record(text);
  if (!record) return 0;
  if (record->v != 1 || !ms::shared_record_new(record->user_id, record->refresh_token)) {
    broken("a record that breaks the rules was read");
  }
  const auto again = ms::parse_shared_record(ms::shared_record_to_json(*record));
  if (!again) broken("the written form of a record does not read");
  if (again->v != record->v || again->user_id != record->user_id ||
      again->refresh_token != record->refresh_token || again->updated_at != record->updated_at) {
    broken("the written form of a record reads as another record");
  }
  return 0;
}
