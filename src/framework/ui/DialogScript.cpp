/*
 * Keeps the test dialog script in one process-wide state created on first use: an active flag, the
 * failure handler, the queue of prepared answers and the history of dialogs seen. Activate clears
 * both queue and history, while Deactivate clears the queue and handler but keeps the history for
 * later checks. Take matches the queue's front against each dialog's kind and either pops it or
 * reports the mismatch and answers with a cancellation.
 */
#include "framework/ui/DialogScript.h"

#include <deque>

namespace fw {

namespace {

struct ScriptState {
  bool active = false;
  DialogScript::FailureHandler onUnexpected;
  std::deque<DialogAnswer> queue;
  std::vector<DialogRecord> history;
};

// A function-local static is built on first call, so the state exists whenever a test or dialog
// first uses it.
ScriptState& State() {
  static ScriptState state;
  return state;
}

// A Cancel answer suits every kind; any kind not listed, such as "url", suits no other answer.
bool Suits(const std::string& kind, DialogAnswer::Kind answer) {
  using K = DialogAnswer::Kind;
  if (answer == K::Cancel) return true;
  if (kind == "message" || kind == "question") return answer == K::Button;
  if (kind == "color") return answer == K::Color;
  if (kind == "open" || kind == "save" || kind == "folder") return answer == K::Path;
  if (kind == "window") return answer == K::Window;
  if (kind == "menu") return answer == K::Menu;
  return false;
}

const char* KindName(DialogAnswer::Kind k) {
  switch (k) {
    case DialogAnswer::Kind::Button: return "button";
    case DialogAnswer::Kind::Color: return "colour";
    case DialogAnswer::Kind::Path: return "path";
    case DialogAnswer::Kind::Cancel: return "cancel";
    case DialogAnswer::Kind::Window: return "window";
    case DialogAnswer::Kind::Menu: return "menu choice";
  }
  return "?";
}

}  // namespace

void DialogScript::Activate(FailureHandler onUnexpected) {
  auto& s = State();
  s.active = true;
  s.onUnexpected = std::move(onUnexpected);
  s.queue.clear();
  s.history.clear();
}

void DialogScript::Deactivate() {
  auto& s = State();
  s.active = false;
  s.onUnexpected = nullptr;
  s.queue.clear();
}

bool DialogScript::Active() { return State().active; }

DialogScript::FailureHandler DialogScript::SetFailureHandler(FailureHandler onUnexpected) {
  auto previous = std::move(State().onUnexpected);
  State().onUnexpected = std::move(onUnexpected);
  return previous;
}

void DialogScript::Queue(DialogAnswer answer) { State().queue.push_back(std::move(answer)); }

std::size_t DialogScript::Pending() { return State().queue.size(); }

void DialogScript::Reset() {
  State().queue.clear();
  State().history.clear();
}

const std::vector<DialogRecord>& DialogScript::History() { return State().history; }

// The dialog is recorded before matching, so unexpected dialogs also appear in the history. A
// mismatched answer stays queued: with Ok() queued and a colour dialog appearing, that dialog gets
// Cancel, the message names the queued "button", and Ok waits for the next dialog. True is
// returned in both cases, so the real dialog is not shown.
bool DialogScript::Take(const std::string& kind, const std::string& text, DialogAnswer& answer) {
  auto& s = State();
  if (!s.active) return false;
  s.history.push_back({kind, text});
  if (!s.queue.empty() && Suits(kind, s.queue.front().kind)) {
    answer = std::move(s.queue.front());
    s.queue.pop_front();
    return true;
  }
  answer = DialogAnswer::Cancel();
  std::string message = "Unexpected " + kind + " dialog: \"" + text + "\"";
  if (!s.queue.empty()) message += std::string(" (next queued answer is a ") + KindName(s.queue.front().kind) + ")";
  if (s.onUnexpected) s.onUnexpected(message);
  return true;
}

bool DialogScript::Record(const std::string& kind, const std::string& text) {
  auto& s = State();
  if (!s.active) return false;
  s.history.push_back({kind, text});
  return true;
}

}  // namespace fw
