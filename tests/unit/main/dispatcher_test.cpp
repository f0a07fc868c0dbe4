#include "main/dispatcher.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

qf::shell::Invocation call_named(std::string command) {
  return qf::shell::Invocation{std::move(command),
                               qf::shell::Json::object(),
                               false,
                               qf::shell::Window(nullptr),
                               "main",
                               "",
                               qf::shell::App(nullptr),
                               qf::shell::Responder(nullptr)};
}

TEST(DispatchInvoke, LeavesNamesThatAreNotExactlyItsOwn) {
  const char* names[] = {
      "",
      "TTS_STOP",
      "tts_stop ",
      " tts_stop",
      "tts_sto",
      "morvek_gate_",
      "morvek_gate",
      "morvek_signin",
      "selvra_devtools",
      "selvra_private_window",
      "selvra_set_options",
      "window.show",
      "morvek_window_ctl\n",
  };
  for (const char* name : names) {
    auto call = call_named(name);
    EXPECT_FALSE(qf::app::dispatch_invoke(call)) << '"' << name << '"';
    EXPECT_EQ(call.command, name);  // untouched
  }
}

}  // namespace
