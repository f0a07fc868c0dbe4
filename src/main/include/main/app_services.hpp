#pragma once
// What the program's commands share: made once in main.cpp and held by the dispatcher.

#include "main/update_slot.hpp"
#include "window_shell/app.hpp"

namespace qf::app {

struct AppServices {
  shell::App app;
  UpdateSlot update;  // the download state of the update commands
};

}  // namespace qf::app
