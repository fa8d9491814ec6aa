// The sheet's web server: request checks, the queue to the sheet's thread,
// and the page.
#include "web/sheet_server.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <future>
#include <random>
#include <stdexcept>

#include "pxwin/user_driven.h"
#include "sheet_steps.h"
#include "web/page_text.h"
#include "web/sheet_view.h"

namespace web {

namespace {

constexpr auto REPLY_TIMEOUT = std::chrono::seconds(30);
// How often the sheet's clock catches up with real time while it waits.
constexpr auto CLOCK_TICK = std::chrono::milliseconds(100);
// A page that goes away (closed, or reloaded) gets this long to come back
// before the sheet closes as Cancel.
constexpr auto CLOSE_GRACE = std::chrono::seconds(2);
constexpr size_t LARGEST_BODY = 64 * 1024;
constexpr char TOKEN_HEADER[] = "X-Pxdrv-Token";

// Compares without stopping at the first difference, so the time taken
// tells nothing about the token.
bool SameSecret(const std::string& a, const std::string& b) {
  unsigned char difference = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  return difference == 0;
}

void SendJson(httplib::Response& response, int status, const json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

}  // namespace

struct SheetServer::Job {
  enum Kind { VIEW, STEP, CLOSE } kind;
  json step;
  std::promise<Reply> reply;
  bool answered = false;  // the sheet's thread only
};

std::string NewToken() {
  std::random_device source("/dev/urandom");
  std::array<unsigned, 4> words{};
  for (unsigned& word : words) word = static_cast<unsigned>(source());
  std::string token;
  char digits[9];
  for (unsigned word : words) {
    std::snprintf(digits, sizeof digits, "%08x", word);
    token += digits;
  }
  return token;
}

std::optional<Refusal> CheckRequest(const httplib::Request& request, const std::string& token, int port) {
  const std::string self = "127.0.0.1:" + std::to_string(port);
  // Another Host is a name that resolved to us from elsewhere (a rebound
  // domain name): not ours to answer.
  if (request.get_header_value_count("Host") != 1 || request.get_header_value("Host") != self) {
    return Refusal{421, "this server answers only for " + self};
  }
  if (request.get_header_value_count("Origin") > 1 ||
      (request.has_header("Origin") && request.get_header_value("Origin") != "http://" + self)) {
    return Refusal{403, "requests from another origin are refused"};
  }
  const std::string given =
      request.has_header(TOKEN_HEADER) ? request.get_header_value(TOKEN_HEADER) : request.get_param_value("token");
  if (given.empty() || !SameSecret(given, token)) return Refusal{403, "the page's token is missing or wrong"};
  return std::nullopt;
}

SheetServer::SheetServer(std::string token) : token_(std::move(token)), http_(std::make_unique<httplib::Server>()) {}

SheetServer::~SheetServer() {
  http_->stop();
  if (listener_.joinable()) listener_.join();
}

int SheetServer::Start(int port) {
  http_->set_payload_max_length(LARGEST_BODY);
  http_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    if (const std::optional<Refusal> refusal = CheckRequest(request, token_, port_)) {
      SendJson(response, refusal->status, json{{"error", refusal->reason}});
      return httplib::Server::HandlerResponse::Handled;
    }
    // The page and its answers are for this page alone: never cached,
    // never framed, never sent on as a referrer.
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Frame-Options", "DENY");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http_->Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Content-Security-Policy",
                        "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data:; "
                        "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    response.set_content(PAGE_TEXT, "text/html; charset=utf-8");
  });
  const auto answer = [this](httplib::Response& response, const std::shared_ptr<Job>& job) {
    const Reply reply = Submit(job);
    SendJson(response, reply.status, reply.body);
  };
  http_->Get("/api/sheet", [answer](const httplib::Request&, httplib::Response& response) {
    answer(response, std::make_shared<Job>(Job{Job::VIEW, {}, {}}));
  });
  http_->Post("/api/step", [answer](const httplib::Request& request, httplib::Response& response) {
    json step = json::parse(request.body, nullptr, false);
    if (step.is_discarded() || !step.is_object()) {
      SendJson(response, 400, json{{"error", "the body must be one step, a JSON object"}});
      return;
    }
    answer(response, std::make_shared<Job>(Job{Job::STEP, std::move(step), {}}));
  });
  http_->Post("/api/close", [answer](const httplib::Request&, httplib::Response& response) {
    answer(response, std::make_shared<Job>(Job{Job::CLOSE, {}, {}}));
  });
  port_ = port == 0 ? http_->bind_to_any_port("127.0.0.1") : (http_->bind_to_port("127.0.0.1", port) ? port : -1);
  if (port_ <= 0) throw std::runtime_error("cannot listen on 127.0.0.1" + (port != 0 ? ":" + std::to_string(port) : ""));
  listener_ = std::thread([this] { http_->listen_after_bind(); });
  return port_;
}

std::string SheetServer::Address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

SheetServer::Reply SheetServer::Submit(const std::shared_ptr<Job>& job) {
  std::future<Reply> reply = job->reply.get_future();
  {
    std::lock_guard guard(lock_);
    if (finished_) return Reply{410, json{{"error", "the sheet is closed"}}};
    queue_.push_back(job);
  }
  wake_.notify_all();
  if (reply.wait_for(REPLY_TIMEOUT) != std::future_status::ready) {
    return Reply{503, json{{"error", "the sheet did not answer in time"}}};
  }
  return reply.get();
}

void SheetServer::Answer(const std::shared_ptr<Job>& job, int status, json body) {
  if (job->answered) return;
  job->answered = true;
  job->reply.set_value(Reply{status, std::move(body)});
}

json SheetServer::View() const { return SheetView(sheet_); }

BOOL SheetServer::Idle(void* context) { return static_cast<SheetServer*>(context)->TakeJobs(); }

// The sheet's timers run on the time that really passed while the page was
// idle, as they would on the user's own computer.
void SheetServer::MoveClock() {
  const auto now = std::chrono::steady_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - clockAt_);
  if (ms.count() <= 0) return;
  clockAt_ += ms;
  PX_INPUT wait{PX_INPUT_WAIT, 0, {}, static_cast<DWORD>(std::min<long long>(ms.count(), 60000))};
  PxPostInput(&wait);
}

BOOL SheetServer::TakeJobs() {
  if (sheet_ == nullptr) {
    sheet_ = GetActiveWindow();
    clockAt_ = std::chrono::steady_clock::now();
  }
  if (sheet_ == nullptr || closing_) return FALSE;
  // The messages the last step posted have all been handled: the page sees
  // what they changed.
  if (settling_) {
    Answer(settling_, 200, View());
    settling_.reset();
  }
  if (answer_) {
    if (const HWND dialog = sheet_steps::OpenDialog(sheet_)) {
      const std::string name = *answer_;
      answer_.reset();
      try {
        sheet_steps::Answer(dialog, name);
        return TRUE;
      } catch (const std::runtime_error&) {
        // The dialog that opened has no such button: the user answers it.
      }
    }
  }
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock guard(lock_);
      if (!wake_.wait_for(guard, CLOCK_TICK, [this] { return !queue_.empty(); })) {
        guard.unlock();
        if (leaving_ && std::chrono::steady_clock::now() >= closeAt_) {
          closing_ = true;
          return FALSE;
        }
        MoveClock();
        return TRUE;
      }
      job = queue_.front();
      queue_.pop_front();
    }
    leaving_ = false;
    if (job->kind == Job::CLOSE) {
      leaving_ = true;
      closeAt_ = std::chrono::steady_clock::now() + CLOSE_GRACE;
      Answer(job, 200, json{{"closing", true}});
      continue;
    }
    if (job->kind == Job::VIEW) {
      Answer(job, 200, View());
      continue;
    }
    // A step may open a modal dialog before it returns; that dialog's loop
    // comes back here and answers the job with the dialog open.
    settling_ = job;
    try {
      sheet_steps::RunStep(sheet_, job->step, answer_);
    } catch (const std::exception& e) {
      settling_.reset();
      Answer(job, 422, json{{"error", e.what()}, {"sheet", View()}});
      continue;
    }
    return TRUE;
  }
}

void SheetServer::Finish(const json& outcome) {
  std::deque<std::shared_ptr<Job>> left;
  {
    std::lock_guard guard(lock_);
    finished_ = true;
    left.swap(queue_);
  }
  if (settling_) Answer(settling_, 200, json{{"closed", true}, {"outcome", outcome}});
  settling_.reset();
  for (const std::shared_ptr<Job>& job : left) Answer(job, 410, json{{"closed", true}, {"outcome", outcome}});
  http_->stop();
  if (listener_.joinable()) listener_.join();
}

}  // namespace web
