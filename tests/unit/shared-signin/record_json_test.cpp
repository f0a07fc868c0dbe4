/*
 * Checks the stored record's JSON text in both directions. The writer must give one fixed compact
 * form, while the parser takes objects in any key order as well as arrays, and refuses whatever
 * breaks the record's rules. The accepted inputs share one version, user id and token, so a single
 * loop can check them with just the time differing; the refused inputs need no expected value.
 */
#include <gtest/gtest.h>

#include <string>

#include "shared_signin/shared_record.hpp"

namespace morvek::signin {
namespace {

// Sixteen bytes is the shortest token the rules accept, so a case that loses one byte of it would
// fail for its length.
const std::string kToken(16, 'a');
// The reference text, equal byte for byte to what the writer gives for sample(): 39 bytes up to
// the token, 16 of token and 17 after it make the 72 checked below.
const std::string kText =
    R"({"v":1,"user_id":"u1","refresh_token":")" + kToken + R"(","updated_at":5})";

// The default time of 5 matches kText; change them together.
SharedRecord sample(std::int64_t updated_at = 5) {
  return {1, "u1", kToken, updated_at};
}

// The second record shows that a slash in the token is written without a backslash and that a
// negative time is kept.
TEST(SharedRecordToJson, WritesOneCompactLineInFieldOrder) {
  EXPECT_EQ(shared_record_to_json(sample()), kText);
  EXPECT_EQ(kText.size(), 72U);
  EXPECT_EQ(shared_record_to_json({1, "u-_9", "ab/+=.~_-cdefghij", -3}),
            R"({"v":1,"user_id":"u-_9","refresh_token":"ab/+=.~_-cdefghij","updated_at":-3})");
}

TEST(ParseSharedRecord, ReadsTheObjectAndArrayForms) {
  struct Case {
    std::string text;
    std::int64_t updated_at;
  };
  const std::string t = "\"" + kToken + "\"";
  const Case cases[] = {
      {kText, 5},
      {R"({"updated_at":5,"refresh_token":)" + t + R"(,"user_id":"u1","v":1})", 5},
      {R"({"v":1,"x":{"a":[1,{"v":2}],"v":null},"user_id":"u1","refresh_token":)" + t +
           R"(,"updated_at":5})",
       5},
      {R"({"v":1,"user_id":"u1","refresh_token":)" + t + "}", 0},
      {"[1,\"u1\"," + t + ",5]", 5},
      {"[1,\"u1\"," + t + "]", 0},
      {" \t\r\n" + kText + " \n", 5},
      {R"({"v":1,"user_id":"\u0075\u0031","refresh_token":)" + t + R"(,"updated_at":5})", 5},
      {R"({"\u0076":1,"user_id":"u1","refresh_token":)" + t + R"(,"updated_at":5})", 5},
      {R"({"v":1,"user_id":"u1","refresh_token":)" + t + R"(,"updated_at":-9223372036854775808})",
       INT64_MIN},
      {R"({"v":1,"user_id":"u1","refresh_token":)" + t + R"(,"updated_at":9223372036854775807})",
       INT64_MAX},
      {R"({"v":1,"user_id":"u1","refresh_token":)" + t + R"(,"x":true,"y":1.5,"z":"s"})", 0},
      // Unknown keys are skipped whatever their values, numbers beyond a double's range too.
      {R"({"v":1,"x":1e400,"user_id":"u1","refresh_token":)" + t + R"(,"updated_at":5})", 5},
      {R"({"v":1,"user_id":"u1","refresh_token":)" + t + R"(,"x":)" + std::string(310, '9') +
           R"(,"updated_at":5})",
       5},
      {R"({"x":[-1E+999,{"y":1e400},0.5e-400],"v":1,"user_id":"u1","refresh_token":)" + t + "}", 0},
  };
  for (const auto& [text, updated_at] : cases) {
    const auto record = parse_shared_record(text);
    // Stops the test on a refused text, since the lines below dereference the record.
    ASSERT_TRUE(record) << text;
    EXPECT_EQ(record->v, 1);
    EXPECT_EQ(record->user_id, "u1");
    EXPECT_EQ(record->refresh_token, kToken);
    EXPECT_EQ(record->updated_at, updated_at) << text;
  }
}

TEST(ParseSharedRecord, AnythingElseIsNoRecord) {
  const std::string t = "\"" + kToken + "\"";
  // Starts with the comma after the version, so a case built on it supplies just the opening and
  // the value of "v".
  const std::string rest = R"(,"user_id":"u1","refresh_token":)" + t + R"(,"updated_at":5})";
  // Numbers must be written as integers: 1.0 and 1e0 equal 1 but are refused. The times one past
  // either end of the 64-bit range are refused, not clamped. A repeated key is refused even when
  // it is the unknown "x". Arrays hold three or four elements, no more or fewer. Skipping an
  // unknown value still checks its grammar, so 01e400 and 1e400.5 fail where 1e400 passes.
  const std::string cases[] = {
      R"({"v":2)" + rest,
      R"({"v":0)" + rest,
      R"({"v":1.0)" + rest,
      R"({"v":1e0)" + rest,
      R"({"v":256)" + rest,
      R"({"v":-1)" + rest,
      R"({"v":"1")" + rest,
      R"({"v":null)" + rest,
      R"({"v":true)" + rest,
      R"({"v":1,"user_id":"u1","user_id":"u1","refresh_token":)" + t + "}",
      R"({"v":1,"v":1,"user_id":"u1","refresh_token":)" + t + "}",
      R"({"x":1,"x":1,"v":1,"user_id":"u1","refresh_token":)" + t + "}",
      kText + "x",
      kText + "{}",
      kText + ",",
      "[1,\"u1\"," + t + ",5,6]",
      "[1,\"u1\"," + t + ",5,]",
      "[1,\"u1\"," + t + ",]",
      "[1,\"u1\"]",
      "[1,\"u1\"," + t + ",5.0]",
      "[1,\"u1\"," + t + ",[5]]",
      "[[1],\"u1\"," + t + "]",
      R"({"user_id":"u1","refresh_token":)" + t + "}",
      R"({"v":1,"refresh_token":)" + t + "}",
      R"({"v":1,"user_id":"u1"})",
      R"({"v":1,"user_id":1,"refresh_token":)" + t + "}",
      R"({"v":1,"user_id":"u1","refresh_token":)" + t + R"(,"updated_at":5.0})",
      R"({"v":1,"user_id":"u1","refresh_token":)" + t + R"(,"updated_at":"5"})",
      R"({"v":1,"user_id":"u1","refresh_token":)" + t + R"(,"updated_at":null})",
      R"({"v":1,"user_id":"u1","refresh_token":)" + t + R"(,"updated_at":9223372036854775808})",
      R"({"v":1,"user_id":"u1","refresh_token":)" + t + R"(,"updated_at":-9223372036854775809})",
      R"({"v":1,"user_id":"u1","refresh_token":"short"})",
      R"({"v":1,"user_id":"u 1","refresh_token":)" + t + "}",
      R"({"v":1,"user_id":"u1","refresh_token":"aaaaaaaaaaaaaaa\u0025"})",
      R"({"v":1,"user_id":{},"refresh_token":)" + t + "}",
      "\xEF\xBB\xBF" + kText,
      "\"" + kText + "\"",
      "1",
      "null",
      "",
      " \n\t",
      "{",
      kText.substr(0, kText.size() - 1),
      std::string(kText) + std::string(1, '\0'),
      "/*c*/" + kText,
      // A known key with a number beyond a double's range stays invalid.
      R"({"v":1e400)" + rest,
      R"({"v":)" + std::string(310, '1') + rest,
      R"({"v":1,"user_id":1e400,"refresh_token":)" + t + "}",
      R"({"v":1,"user_id":"u1","refresh_token":)" + t + R"(,"updated_at":-1e400})",
      R"({"v":1,"user_id":"u1","refresh_token":)" + t + R"(,"updated_at":)" +
          std::string(310, '1') + "}",
      "[1,\"u1\"," + t + ",1e400]",
      "[1,\"u1\"," + t + ",5,1e400]",
      R"({"v":1,"x":01e400,"user_id":"u1","refresh_token":)" + t + "}",
      R"({"v":1,"x":1e400.5,"user_id":"u1","refresh_token":)" + t + "}",
  };
  for (const auto& text : cases) {
    EXPECT_FALSE(parse_shared_record(text)) << text;
  }
}

}  // namespace
}  // namespace morvek::signin
