#pragma once
// Tokens, tickets and record texts are overwritten once their holder is done with them, so that
// nothing of them stays in freed memory.

#include <string>

#include "credential_store/credential_store.hpp"

namespace qf::signin {

// Overwrites the referenced text when it goes out of scope, on every path.
class WipeOnExit {
 public:
  explicit WipeOnExit(std::string& text) : text_(text) {}
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;
  ~WipeOnExit() { credstore::wipe_secret(text_); }

 private:
  std::string& text_;
};

}  // namespace qf::signin
