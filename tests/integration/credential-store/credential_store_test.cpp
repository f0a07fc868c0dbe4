// Run by private_bus.py: Keyring.* and Locked.* against gnome-keyring with an unlocked
// login keyring, NoService.* on a bus where no Secret Service can start.

#include "credential_store/credential_store.hpp"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <memory>
#include <string>

namespace qf::credstore {
namespace {

// Drives the credential store's open, read, write and delete calls against the session's Secret
// Service and checks both their results and the item they leave there. The tests share one
// credential, and the Keyring tests that store something delete it again at their end. Some
// helpers go past the code under test and talk to libsecret directly, to look at items, to plant
// one and to lock the keyring. The Locked test leaves the collection locked and its entry in
// place, so a Keyring test run after it in the same session would get NoAccess from its writes.
constexpr const char* kService = "example.morvek.desktop.signin";
// The label is the account, a dot and the service, here "shared.example.morvek.desktop.signin";
// the searches match the two values as separate attributes.
constexpr const char* kAccount = "shared";
// Recognisable fake secrets: none of them may ever reach an error text or standard error.
const std::string kSecretA = R"({"v":1,"user_id":"u1","refresh_token":"FAKE-TOKEN-AAAA-0001"})";
const std::string kSecretB = R"({"v":1,"user_id":"u2","refresh_token":"FAKE-TOKEN-BBBB-0002"})";

// Opening has to succeed with no Secret Service too: the NoService test comes through here before
// its first operation is refused.
Credential credential() {
  auto opened = open_credential(kService, kAccount);
  EXPECT_TRUE(opened);
  return *opened;
}

// Looks for the tokens without their closing digits, so a text that quotes a secret cut short is
// still caught. On failure only the length of the text is printed, since the text itself would
// carry the secret into the test log.
void expect_no_secret_in(const std::string& text) {
  for (const char* secret : {"FAKE-TOKEN-AAAA", "FAKE-TOKEN-BBBB", "FAKE-TOKEN-CCCC"}) {
    EXPECT_EQ(text.find(secret), std::string::npos)
        << "a secret leaked into: " << text.size() << " bytes of output";
  }
}

// Drops the reference that secret_service_get_sync hands over, also when a failed ASSERT returns
// early from the function.
struct ServiceUnref {
  void operator()(SecretService* service) const { g_object_unref(service); }
};

// Items as another program of the family (or any other) sees them.
struct FoundItem {
  std::string label;
  std::string schema;
  std::string content_type;
  // Stays empty, like content_type, when the item gives no secret value, as a locked one does.
  std::string secret;
  bool locked = false;
};

// Searches by the two attributes and no schema, so an item stored under another schema name, or
// none, is counted too.
std::vector<FoundItem> items_on_the_bus() {
  std::unique_ptr<SecretService, ServiceUnref> service(
      secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, nullptr));
  EXPECT_TRUE(service);
  // g_hash_table_new sets no destroy functions: the table borrows the constant strings, and
  // releasing it frees neither keys nor values.
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(kService));
  g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(kAccount));
  // SECRET_SEARCH_ALL is needed for the counts, as the default stops at one match.
  // SECRET_SEARCH_UNLOCK is left out, so a locked item is listed as locked and no prompt is
  // raised.
  GList* found = secret_service_search_sync(
      service.get(), nullptr, attributes,
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr,
      nullptr);
  g_hash_table_unref(attributes);
  std::vector<FoundItem> items;
  for (GList* node = found; node != nullptr; node = node->next) {
    auto* item = static_cast<SecretItem*>(node->data);
    FoundItem seen;
    gchar* label = secret_item_get_label(item);
    seen.label = label;
    g_free(label);
    GHashTable* item_attributes = secret_item_get_attributes(item);
    const auto* schema =
        static_cast<const char*>(g_hash_table_lookup(item_attributes, "xdg:schema"));
    // The string belongs to the attribute table and must be copied before the table is released.
    // An item without the attribute gives an empty name.
    seen.schema = schema == nullptr ? "" : schema;
    g_hash_table_unref(item_attributes);
    seen.locked = secret_item_get_locked(item) != FALSE;
    if (SecretValue* value = secret_item_get_secret(item); value != nullptr) {
      gsize size = 0;
      const gchar* bytes = secret_value_get(value, &size);
      // Copied by length, because a foreign secret need not be text and may hold a zero byte.
      seen.secret.assign(bytes, size);
      seen.content_type = secret_value_get_content_type(value);
      secret_value_unref(value);
    }
    items.push_back(std::move(seen));
  }
  g_list_free_full(found, g_object_unref);
  return items;
}

// Writes an item of the credential as some other program might: raw bytes, its own type.
void store_foreign_item(const std::string& bytes) {
  // Zeroed, so the flags are SECRET_SCHEMA_NONE and the first attribute without a name ends the
  // list. With these flags libsecret also stores the schema name, as the attribute xdg:schema.
  SecretSchema schema{};
  schema.name = kService;
  schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
  schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
  SecretValue* value =
      secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "application/octet-stream");
  GError* error = nullptr;
  std::unique_ptr<SecretService, ServiceUnref> service(
      secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, nullptr));
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(kService));
  g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(kAccount));
  const gboolean stored =
      secret_service_store_sync(service.get(), &schema, attributes, SECRET_COLLECTION_DEFAULT,
                                "foreign", value, nullptr, &error);
  g_hash_table_unref(attributes);
  secret_value_unref(value);
  ASSERT_TRUE(stored) << (error != nullptr ? error->message : "");
  if (error != nullptr) {
    g_error_free(error);
  }
}

TEST(Keyring, WritesReadsReplacesAndDeletesInTheFamilysForm) {
  ::testing::internal::CaptureStderr();
  const Credential entry = credential();
  // Also clears what an earlier run may have left, which the checks for no entry and for exactly
  // one item depend on.
  ASSERT_TRUE(delete_secret(entry)) << "a missing entry counts as deleted";
  auto missing = read_secret(entry);
  ASSERT_TRUE(missing);
  // The result has two layers: the outer one tells whether the store could be read, the inner one
  // whether there is an entry.
  EXPECT_FALSE(missing->has_value());

  ASSERT_TRUE(write_secret(entry, kSecretA));
  auto read = read_secret(entry);
  ASSERT_TRUE(read && read->has_value());
  // A comparison inside EXPECT_TRUE, because EXPECT_EQ would print both secrets when it fails.
  EXPECT_TRUE(**read == kSecretA);

  const auto items = items_on_the_bus();
  ASSERT_EQ(items.size(), 1U);
  EXPECT_EQ(items[0].label, std::string("shared.") + kService);
  EXPECT_EQ(items[0].schema, kService);
  EXPECT_EQ(items[0].content_type, "text/plain");
  EXPECT_TRUE(items[0].secret == kSecretA);

  ASSERT_TRUE(write_secret(entry, kSecretB));
  read = read_secret(entry);
  ASSERT_TRUE(read && read->has_value());
  EXPECT_TRUE(**read == kSecretB);
  EXPECT_EQ(items_on_the_bus().size(), 1U) << "the secret is replaced, not added";

  ASSERT_TRUE(delete_secret(entry));
  read = read_secret(entry);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->has_value());
  EXPECT_TRUE(items_on_the_bus().empty());
  expect_no_secret_in(::testing::internal::GetCapturedStderr());
}

TEST(Keyring, RefusesATooLongSecretBeforeCallingTheStore) {
  const Credential entry = credential();
  ASSERT_TRUE(write_secret(entry, kSecretA));
  // The limit is inclusive: a secret of exactly kMaxSecretBytes is stored and comes back whole.
  const std::string longest(kMaxSecretBytes, 'x');
  ASSERT_TRUE(write_secret(entry, longest));
  auto read = read_secret(entry);
  ASSERT_TRUE(read && read->has_value());
  EXPECT_EQ((*read)->size(), kMaxSecretBytes);

  ASSERT_TRUE(write_secret(entry, kSecretA));
  // The token text is 20 bytes and takes the place of 20 bytes of filling, so the string is
  // exactly at the limit and the "x" added below puts it one byte over. The token gives the search
  // of the error text something to find.
  const std::string too_long = std::string(kMaxSecretBytes - 20, 'x') + "FAKE-TOKEN-CCCC-0003";
  ASSERT_EQ(too_long.size(), kMaxSecretBytes);
  const auto refused = write_secret(entry, too_long + "x");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, StoreErrorKind::TooLong);
  expect_no_secret_in(refused.error().text);
  read = read_secret(entry);
  ASSERT_TRUE(read && read->has_value());
  EXPECT_TRUE(**read == kSecretA) << "the previous secret stays";
  ASSERT_TRUE(delete_secret(entry));
}

TEST(Keyring, ASecretThatIsNotUtf8IsABadEncodingError) {
  const Credential entry = credential();
  // The token text is 15 bytes; FF and FE, which never occur in UTF-8, make it 17.
  store_foreign_item(std::string("FAKE-TOKEN-CCCC\xFF\xFE", 17));
  const auto read = read_secret(entry);
  ASSERT_FALSE(read) << "an error, not no record";
  EXPECT_EQ(read.error().kind, StoreErrorKind::BadEncoding);
  expect_no_secret_in(read.error().text);
  // Deleting must work even though the content cannot be read, or such an entry could not be
  // removed through the store.
  ASSERT_TRUE(delete_secret(entry));

  // C3 opens a two-byte sequence that 28 cannot continue, so this fails on the way in as the
  // foreign item did on the way out.
  const auto refused = write_secret(entry, std::string("\xC3\x28", 2));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, StoreErrorKind::BadEncoding);
}

TEST(Keyring, ChecksTheLimitsWhenOpening) {
  EXPECT_TRUE(open_credential(kService, std::string(kMaxAccountBytes, 'a')));
  const auto long_account = open_credential(kService, std::string(kMaxAccountBytes + 1, 'a'));
  ASSERT_FALSE(long_account);
  EXPECT_EQ(long_account.error().kind, StoreErrorKind::TooLong);
  EXPECT_FALSE(open_credential("", kAccount));
  // With "shared." in front, the label would be seven bytes over kMaxLabelBytes.
  EXPECT_FALSE(open_credential(std::string(kMaxLabelBytes, 's'), kAccount));
  EXPECT_EQ(credential().label(), std::string("shared.") + kService);
}

// Locks the login keyring, which needs no prompt (unlocking would).
void lock_default_collection() {
  // Opens no session: one is needed only to transfer secrets, and locking transfers none.
  std::unique_ptr<SecretService, ServiceUnref> service(
      secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr));
  ASSERT_TRUE(service);
  SecretCollection* collection = secret_collection_for_alias_sync(
      service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr);
  ASSERT_NE(collection, nullptr);
  GList* objects = g_list_append(nullptr, collection);
  GError* error = nullptr;
  // Returns how many objects were locked, so 1 stands for the one collection in the list.
  const gint locked = secret_service_lock_sync(service.get(), objects, nullptr, nullptr, &error);
  // Frees the list nodes only; the reference to the collection is dropped on its own.
  g_list_free(objects);
  g_object_unref(collection);
  ASSERT_EQ(locked, 1) << (error != nullptr ? error->message : "");
}

TEST(Locked, ALockedCollectionIsNoAccessWithoutAPrompt) {
  ::testing::internal::CaptureStderr();
  const Credential entry = credential();
  // Has to come before the lock, since a write is refused afterwards.
  ASSERT_TRUE(write_secret(entry, kSecretA));
  lock_default_collection();

  const auto read = read_secret(entry);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, StoreErrorKind::NoAccess);
  const auto written = write_secret(entry, kSecretB);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, StoreErrorKind::NoAccess);
  const auto deleted = delete_secret(entry);
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error().kind, StoreErrorKind::NoAccess);
  // A locked item can still be found by its attributes, so the refused delete is checked without
  // unlocking.
  const auto items = items_on_the_bus();
  ASSERT_EQ(items.size(), 1U) << "the entry stays";
  EXPECT_TRUE(items[0].locked);
  expect_no_secret_in(read.error().text + written.error().text + deleted.error().text +
                      ::testing::internal::GetCapturedStderr());
}

// The read must fail here and not report a missing entry, so that a caller can tell an unreachable
// store from an empty one.
TEST(NoService, EveryOperationIsNoAccess) {
  ::testing::internal::CaptureStderr();
  const Credential entry = credential();
  const auto read = read_secret(entry);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, StoreErrorKind::NoAccess) << read.error().text;
  const auto written = write_secret(entry, kSecretA);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, StoreErrorKind::NoAccess) << written.error().text;
  const auto deleted = delete_secret(entry);
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error().kind, StoreErrorKind::NoAccess) << deleted.error().text;
  expect_no_secret_in(written.error().text + ::testing::internal::GetCapturedStderr());
}

}  // namespace
}  // namespace qf::credstore
