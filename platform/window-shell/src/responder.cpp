#include "state.hpp"

namespace qf::shell {

namespace detail {

void ResponderState::answer(Answer reply) {
  std::function<void(Answer)> send;
  {
    std::lock_guard lock(mutex);
    if (answered) return;
    answered = true;
    send = std::move(deliver);
  }
  if (!send) return;
  if (MainQueue::on_main_thread()) {
    send(std::move(reply));
    return;
  }
  auto queue = main.lock();
  auto shared_send = std::make_shared<std::function<void(Answer)>>(std::move(send));
  auto shared_reply = std::make_shared<Answer>(std::move(reply));
  bool posted = queue && queue->post([shared_send, shared_reply]() {
    (*shared_send)(std::move(*shared_reply));
  });
  if (!posted && queue) {
    // The loop has ended: the page is going away. The channel's WebKit handles may only be
    // released on the main thread, which lets them go when the shell ends.
    queue->park([shared_send]() {});
  }
}

ResponderState::~ResponderState() {
  if (!answered) {
    answer(std::unexpected("command " + command + " ended without an answer"));
  }
}

}  // namespace detail

void Responder::resolve(Json value) {
  if (state_) state_->answer(std::move(value));
}

void Responder::reject(std::string text) {
  if (state_) state_->answer(std::unexpected(std::move(text)));
}

void Responder::answer(Answer answer) {
  if (state_) state_->answer(std::move(answer));
}

}  // namespace qf::shell
