// Items of the credential that other programs made: secret-tool, or another shell of the family
// storing without the libsecret schema name. Run by run-with-keyring.sh (the Keyring suite),
// against gnome-keyring in a private D-Bus session.

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <utility>

#include "credential_store/credential_store.hpp"

namespace qf::credstore {
namespace {

using namespace std::chrono_literals;

constexpr const char* kService = "example.morvek.desktop.signin";
const std::string kOld = R"({"v":1,"user_id":"u1","refresh_token":"FAKE-TOKEN-OLD-00001"})";
const std::string kNew = R"({"v":1,"user_id":"u1","refresh_token":"FAKE-TOKEN-NEW-00002"})";
const std::string kOther = R"({"v":1,"user_id":"u1","refresh_token":"FAKE-TOKEN-OTH-00003"})";

// The README's tool, with the credential's two attributes and any others; the secret on stdin.
std::string secret_tool(const std::string& arguments, const std::string& input = "") {
  const std::string command =
      "secret-tool " + arguments + " service " + kService + " account shared 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), input.empty() ? "r" : "w");
  if (pipe == nullptr) return "(no secret-tool)";
  std::string output;
  if (input.empty()) {
    char buffer[256];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  } else {
    std::fwrite(input.data(), 1, input.size(), pipe);
  }
  const int status = ::pclose(pipe);
  return status == 0 ? output : "(secret-tool failed)";
}

Credential credential() {
  auto opened = open_credential(kService, "shared");
  EXPECT_TRUE(opened);
  return *opened;
}

int items_of_the_credential() {
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(kService));
  g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>("shared"));
  GList* found =
      secret_password_searchv_sync(nullptr, attributes, SECRET_SEARCH_ALL, nullptr, nullptr);
  g_hash_table_unref(attributes);
  const int count = static_cast<int>(g_list_length(found));
  g_list_free_full(found, g_object_unref);
  return count;
}

// The keyring dates its items to the second: lets the next item come a second later.
void wait_for_the_next_second() {
  const std::time_t now = std::time(nullptr);
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (std::time(nullptr) == now && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
}

bool reads(const Credential& entry, const std::string& expected) {
  auto read = read_secret(entry);
  return read && read->has_value() && **read == expected;
}

TEST(Keyring, AnItemWithoutTheSchemaNameIsReplacedNotJoined) {
  const Credential entry = credential();
  ASSERT_TRUE(delete_secret(entry));
  ASSERT_EQ(secret_tool("store --label=x", kOld), "");
  ASSERT_EQ(items_of_the_credential(), 1);
  EXPECT_TRUE(reads(entry, kOld));

  ASSERT_TRUE(write_secret(entry, kNew));
  EXPECT_EQ(items_of_the_credential(), 1) << "the write added an item beside the old one";
  EXPECT_TRUE(reads(entry, kNew));
  EXPECT_TRUE(secret_tool("lookup") == kNew) << "secret-tool finds another secret";
  ASSERT_TRUE(delete_secret(entry));
  EXPECT_EQ(items_of_the_credential(), 0);
}

TEST(Keyring, OfSeveralItemsTheReadTakesTheNewest) {
  // Writers that do not see each other's item: secret-tool, and shells of the family that store
  // under other schema names. (A later item without the name would replace the others.)
  const std::string schema_less = "store --label=x";
  const std::string schema_x = "store --label=y xdg:schema example.other.shell";
  const std::string schema_y = "store --label=z xdg:schema example.third.shell";
  const std::pair<std::string, std::string> orders[] = {
      {schema_less, schema_x}, {schema_x, schema_y}, {schema_y, schema_x}};
  const Credential entry = credential();
  for (const auto& [first, second] : orders) {
    SCOPED_TRACE(first + ", then " + second);
    ASSERT_TRUE(delete_secret(entry));
    ASSERT_EQ(secret_tool(first, kOld), "");
    wait_for_the_next_second();
    ASSERT_EQ(secret_tool(second, kOther), "");
    ASSERT_EQ(items_of_the_credential(), 2);
    EXPECT_TRUE(reads(entry, kOther));
  }
  ASSERT_TRUE(delete_secret(entry));
}

}  // namespace
}  // namespace qf::credstore
