#pragma once
// Operating-system services: language, directories, program file, process id, environment.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace qf::os {

// The user's default user-interface language as a Windows-style language identifier
// (primary language in the low 10 bits): "fa" 0x29, "prs" 0x8C, "en" 0x09, "ar" 0x01, ...
// Read from the locale environment at every call; 0 when nothing is known.
[[nodiscard]] std::uint16_t ui_language_id();
// Maps one locale name ("fa_IR.UTF-8", "en", "C") to a language identifier, 0 when unknown.
[[nodiscard]] std::uint16_t language_id_for_locale(std::string_view locale_name);

// The user's temporary directory.
[[nodiscard]] std::string temp_dir();
// The file of the running program (from /proc/self/exe).
[[nodiscard]] std::expected<std::string, std::string> current_exe();
[[nodiscard]] std::uint32_t process_id();
// The effective user id: whose files this process makes.
[[nodiscard]] std::uint32_t user_id();

// An environment variable's raw bytes; nullopt when unset.
[[nodiscard]] std::optional<std::string> env(const char* name);
// Sets name=value when name is absent (an empty value counts as present).
void set_env_default(const char* name, const char* value);

// The operating system's description of an errno value ("No such file or directory").
[[nodiscard]] std::string error_text(int errnum);

}  // namespace qf::os
