#include "http_client.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <mutex>
#include <utility>

namespace morvek::signin {

namespace net {
struct ShareLocks {
  std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes;
};
}  // namespace net

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

bool curl_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

bool is_success(long status) {
  return status >= 200 && status <= 299;
}

void lock_shared_data(CURL* /*easy*/, curl_lock_data data, curl_lock_access /*access*/,
                      void* locks) {
  static_cast<net::ShareLocks*>(locks)->mutexes.at(static_cast<std::size_t>(data)).lock();
}

void unlock_shared_data(CURL* /*easy*/, curl_lock_data data, void* locks) {
  static_cast<net::ShareLocks*>(locks)->mutexes.at(static_cast<std::size_t>(data)).unlock();
}

struct Transfer {
  CURL* easy = nullptr;
  BodyReading reading = BodyReading::Never;
  bool head_complete = false;
  Clock::time_point head_end{};
  long status = 0;
  std::string body{};

  [[nodiscard]] bool wants_body() const {
    return reading == BodyReading::WhenSuccess && is_success(status);
  }
};

std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  // Lines after the head are trailers; only the blank line that ends a head matters.
  if (transfer.head_complete || (line != "\r\n" && line != "\n")) return length;
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  // An informational head (100 Continue) is followed by the real one.
  if (status < 200) return length;
  transfer.head_complete = true;
  transfer.head_end = Clock::now();
  transfer.status = status;
  // Taking less than the whole line ends the transfer here, with the body unread.
  return transfer.wants_body() ? length : 0;
}

std::size_t on_body_bytes(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  // Taking less than was given ends the transfer: a longer body is read no further.
  if (length > kMaxBodyBytes - transfer.body.size()) return 0;
  transfer.body.append(data, length);
  return length;
}

// curl's form for a header: "name: value", or "name;" for an empty value ("name:" would remove
// the header instead of sending it).
std::string header_line(const HeaderField& field) {
  std::string line(field.name);
  if (field.value.empty()) {
    line += ';';
  } else {
    line += ": ";
    line += field.value;
  }
  return line;
}

std::expected<net::HeaderList, SendFailure> header_list(std::span<const HeaderField> headers) {
  net::HeaderList list;
  for (const HeaderField& field : headers) {
    if (!is_valid_header_value(field.value)) return std::unexpected(SendFailure{});
    curl_slist* head = curl_slist_append(list.get(), header_line(field).c_str());
    if (head == nullptr) return std::unexpected(SendFailure{});
    static_cast<void>(list.release());
    list.reset(head);
  }
  return list;
}

int poll_timeout_ms(Clock::duration remaining) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
  return static_cast<int>(std::clamp<decltype(ms)>(ms, 0, INT_MAX));
}

bool configure(CURL* easy, const std::string& url, std::string_view body, curl_slist* headers,
               Transfer& transfer, const ClientSettings& settings, CURLSH* share) {
  bool ready =
      curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) ==
          CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.empty() ? "" : body.data()) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers) == CURLE_OK &&
      // A redirect is an answer like any other; its target is never asked.
      curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
      // The head that counts is the server's, not a proxy's answer to CONNECT.
      curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
      // Calls run on many threads; no signals for name-lookup timeouts.
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header_line) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body_bytes) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
  // A name lookup runs on a thread of libcurl's own, which the resolver may keep for 10 s and more
  // when no name server answers; by default ending the transfer waits for it, past every limit
  // here. This leaves that thread to end by itself (libcurl 7.87 and later, as the build requires).
  static_cast<void>(curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L));
  if (ready && settings.connect_timeout) {
    ready = curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                             static_cast<long>(settings.connect_timeout->count())) == CURLE_OK;
  }
  if (ready && settings.user_agent) {
    ready = curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.user_agent->c_str()) == CURLE_OK;
  }
  if (ready && share != nullptr) {
    ready = curl_easy_setopt(easy, CURLOPT_SHARE, share) == CURLE_OK;
  }
  return ready;
}

// Drives the transfer until it ends or its current limit runs out: the head's deadline until the
// head is complete, then the body limit counted from the head's end. Gives curl's result when the
// transfer ended, nothing when it was cut off.
std::optional<CURLcode> run(CURLM* multi, const Transfer& transfer, Clock::time_point head_deadline,
                            Clock::duration body_limit) {
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) return std::nullopt;
    if (running == 0) {
      std::optional<CURLcode> result;
      int queued = 0;
      while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) result = message->data.result;
      }
      return result;
    }
    const Clock::time_point deadline =
        transfer.head_complete ? transfer.head_end + body_limit : head_deadline;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return std::nullopt;
    if (curl_multi_poll(multi, nullptr, 0, poll_timeout_ms(deadline - now), nullptr) != CURLM_OK) {
      return std::nullopt;
    }
  }
}

}  // namespace

ClientSettings signin_client_settings() {
  return ClientSettings{.connect_timeout = 4s,
                        .head_limit = 8s,
                        .body_limit = 8s,
                        .user_agent = std::string("MorvekDesktop-Signin/0.1.0")};
}

ClientSettings default_client_settings() {
  return ClientSettings{
      .connect_timeout = std::nullopt, .head_limit = 30s, .body_limit = 30s, .user_agent = {}};
}

bool is_valid_header_value(std::string_view value) {
  return std::ranges::none_of(value, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
  });
}

HttpClient::HttpClient(ClientSettings settings, std::unique_ptr<net::ShareLocks> locks,
                       net::ShareHandle share)
    : settings_(std::move(settings)), locks_(std::move(locks)), share_(std::move(share)) {}

HttpClient::~HttpClient() = default;

std::shared_ptr<const HttpClient> HttpClient::create(ClientSettings settings, CallSharing sharing) {
  if (!curl_ready()) return nullptr;
  if (sharing == CallSharing::None) {
    return std::shared_ptr<const HttpClient>(new HttpClient(std::move(settings), nullptr, nullptr));
  }
  auto locks = std::make_unique<net::ShareLocks>();
  net::ShareHandle share(curl_share_init());
  if (!share) return nullptr;
  CURLSH* sh = share.get();
  const bool ready =
      curl_share_setopt(sh, CURLSHOPT_LOCKFUNC, lock_shared_data) == CURLSHE_OK &&
      curl_share_setopt(sh, CURLSHOPT_UNLOCKFUNC, unlock_shared_data) == CURLSHE_OK &&
      curl_share_setopt(sh, CURLSHOPT_USERDATA, locks.get()) == CURLSHE_OK &&
      curl_share_setopt(sh, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK &&
      curl_share_setopt(sh, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK;
  if (!ready) return nullptr;
  return std::shared_ptr<const HttpClient>(
      new HttpClient(std::move(settings), std::move(locks), std::move(share)));
}

std::expected<HttpAnswer, SendFailure> HttpClient::post(std::string_view url,
                                                        std::span<const HeaderField> headers,
                                                        std::string_view body,
                                                        BodyReading reading) const {
  auto list = header_list(headers);
  if (!list) return std::unexpected(list.error());
  net::EasyHandle easy(curl_easy_init());
  net::MultiHandle multi(curl_multi_init());
  if (!easy || !multi) return std::unexpected(SendFailure{});

  Transfer transfer;
  transfer.easy = easy.get();
  transfer.reading = reading;
  const std::string url_text(url);
  if (!configure(easy.get(), url_text, body, list->get(), transfer, settings_, share_.get())) {
    return std::unexpected(SendFailure{});
  }
  const net::AttachedTransfer attached(multi.get(), easy.get());
  if (!attached.attached()) return std::unexpected(SendFailure{});

  const Clock::time_point head_deadline = Clock::now() + settings_.head_limit;
  const std::optional<CURLcode> result =
      run(multi.get(), transfer, head_deadline, settings_.body_limit);

  if (!transfer.head_complete || transfer.head_end > head_deadline) {
    return std::unexpected(SendFailure{});
  }
  HttpAnswer answer{.status = transfer.status, .body_complete = false, .body = {}};
  if (transfer.wants_body() && result == CURLE_OK) {
    answer.body_complete = true;
    answer.body = std::move(transfer.body);
  }
  return answer;
}

}  // namespace morvek::signin
