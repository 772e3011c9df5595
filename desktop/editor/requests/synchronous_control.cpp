// `RequestDispatcher::control`: one request run against the editor on the main
// thread, one reply. The shortcuts (agent activity, the omnibar's send
// button and Enter) and three general rules (end the canvas text entry,
// the gesture and playback refusals) come first; then each kind goes to the
// operation that owns it.

#include <chrono>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "editor/requests/request_dispatcher.hpp"

#include "base/text/unicode.hpp"
#include "editor/requests/agent_requests.hpp"
#include "editor/requests/editor_readings.hpp"
#include "editor/requests/intake.hpp"
#include "editor/requests/request_edits.hpp"
#include "editor/requests/screen_requests.hpp"
#include "editor/control/internal/request_kinds.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/edits/inspector_edits.hpp"
#include "editor/input/command_runner.hpp"
#include "editor/input/widget_input.hpp"
#include "editor/styles/style_library.hpp"
#include "editor/documents/document_edits.hpp"
#include "protocol/wire/numbers.hpp"
#include "renderer/canvas/canvas_chrome/toast.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {
namespace {

using protocol::Command;
using protocol::Reply;
using protocol::Request;

using internal::holds;
using internal::waits_for_gesture;

// Looks only at which alternative the variant holds, never at its payload, so a `Press` or `Key`
// matches for the release as well as for the press.
template <typename T>
bool is_command(const Command& command) {
  return std::holds_alternative<T>(command.value);
}

Reply served() { return Reply{Reply::Ok{}}; }

// An error becomes a refusal carrying its own message, and success becomes a plain ok. Both
// callers read `done` for `client_gesture_` before they move it in here.
Reply gesture_reply(std::expected<void, MutationError> done) {
  if (!done) return Reply::refused(done.error().message());
  return served();
}

// Null for every command but `SetProperty`. The pointer reaches into `command`, so it is good only
// while that command lives unchanged.
const protocol::Property* property_of(const Command& command) {
  const auto* set = std::get_if<Command::SetProperty>(&command.value);
  return set == nullptr ? nullptr : &set->property;
}

// The kinds that leave a canvas text-entry session running: reads, pointer
// and keyboard driving, and the agent panel's own requests.
bool keeps_text_entry(const Request& request) {
  if (request.is_agent_request() || holds<Request::OnboardingEndpoint>(request) ||
      holds<Request::IdentityLocal>(request) || holds<Request::Client>(request) ||
      holds<protocol::ReadRequest>(request)) {
    return true;
  }
  // From here on only a command can keep the entry open. Document edits, imports, exports and
  // project requests all answer false, so the typing is committed before they run.
  const auto* command = std::get_if<Command>(&request.value);
  if (command == nullptr) return false;
  // A property command is decided by its value alone: listing or exporting themes leaves the
  // typing running, while an opacity edit ends it.
  if (const auto* property = property_of(*command)) {
    return std::holds_alternative<protocol::Property::ThemeList>(property->value) ||
           std::holds_alternative<protocol::Property::ThemeExport>(property->value);
  }
  return is_command<Command::Cursor>(*command) || is_command<Command::Scroll>(*command) ||
         is_command<Command::Click>(*command) || is_command<Command::Press>(*command) ||
         is_command<Command::Unfocus>(*command) || is_command<Command::TakeKeyboard>(*command) ||
         is_command<Command::Key>(*command) || is_command<Command::KeyWithModifiers>(*command) ||
         is_command<Command::StyleLibrary>(*command);
}

// The commands playback leaves to the person: the settings windows, the
// mode switch and the pointer and keyboard.
bool command_plays_along(const Command& command) {
  // Whatever is not listed counts as authoring, among others `SetProperty` and the three gesture
  // commands. A new command is therefore refused during playback until it is added here.
  return is_command<Command::Settings>(command) || is_command<Command::CloseSettings>(command) ||
         is_command<Command::Onboarding>(command) || is_command<Command::SetTheme>(command) ||
         is_command<Command::PrototypeMode>(command) || is_command<Command::Cursor>(command) ||
         is_command<Command::Scroll>(command) || is_command<Command::Click>(command) ||
         is_command<Command::Press>(command) || is_command<Command::Unfocus>(command) ||
         is_command<Command::TakeKeyboard>(command) || is_command<Command::Key>(command) ||
         is_command<Command::KeyWithModifiers>(command);
}

// Of the project requests only open and new count. Reads, exports, prototype requests and agent
// polls answer false and so pass during playback.
bool authoring(const Request& request) {
  if (holds<Request::CommentReply>(request) || holds<Request::CommentResolve>(request) ||
      holds<protocol::Edit>(request) || holds<Request::PngImport>(request) || holds<Request::SvgImport>(request) ||
      holds<protocol::ZqvImport>(request)) {
    return true;
  }
  if (const auto* project = std::get_if<protocol::Project>(&request.value)) {
    return std::holds_alternative<protocol::Project::Open>(project->value) ||
           std::holds_alternative<protocol::Project::New>(project->value);
  }
  const auto* command = std::get_if<Command>(&request.value);
  return command != nullptr && !command_plays_along(*command);
}

// Exactly five bytes spelling "enter" in any case.
bool names_enter(std::string_view key) { return protocol::equals_folded(key, "enter"); }

}  // namespace

// Replies within the call itself. Kinds that need a worker or the asynchronous path are refused
// here with a message naming that path, not started. The order of the checks is part of the
// behaviour, since the first one that matches decides the reply.
Reply RequestDispatcher::control(const Request& request) {
  const auto* command = std::get_if<Command>(&request.value);
  // A gesture the client began and something else ended is no longer its.
  if (!context_.session.gesture()) client_gesture_ = false;

  // Agent activity: a toast, never a document change.
  if (command != nullptr) {
    // Activity arrives as a property command, which would otherwise end the text entry and be
    // refused during playback. Each path in this branch returns, so neither happens.
    if (const auto* property = property_of(*command)) {
      if (const auto* activity = std::get_if<protocol::Property::AgentActivity>(&property->value)) {
        if (!canvas_chrome::Toast::validate(activity->message)) return Reply::refused("invalid agent activity");
        // The end of an "import_zqv" activity is answered ok without reaching the toast or asking
        // for a redraw. Its start, with `active` true, is shown like any other. The message is
        // validated first either way.
        if (!activity->active && activity->message == "import_zqv") return served();
        parts_.agent.show_agent_activity(activity->active, activity->message);
        context_.redraw.request_redraw();
        return served();
      }
    }
    // A click, or a press at the pointer, on the omnibar's send button sends
    // the prompt (or stops the running work) whatever else the window is
    // doing: playing a prototype, dragging on the canvas, showing a picker.
    const auto on_send_button = [&] {
      // A click carries its own point. A press carries none, so the last known cursor position
      // stands in for it. A release answers false here and goes on as an ordinary command.
      if (const auto* click = std::get_if<Command::Click>(&command->value)) {
        return parts_.agent.on_send_button(click->x, click->y);
      }
      const auto* press = std::get_if<Command::Press>(&command->value);
      return press != nullptr && press->pressed &&
             parts_.agent.on_send_button(static_cast<float>(parts_.readings.cursor().x),
                                         static_cast<float>(parts_.readings.cursor().y));
    };
    if (on_send_button()) {
      parts_.agent.press_send_button();
      context_.redraw.request_redraw();
      return served();
    }
    // Enter with the omnibar focused sends its prompt, as the keyboard does.
    const auto enter = [&](std::string_view key, bool pressed) {
      // The omnibar is asked last, and only for an Enter going down. The release of Enter, or
      // Enter while the omnibar does not take it, falls through to `run_command`.
      return pressed && names_enter(key) && parts_.agent.omnibar_takes_enter();
    };
    if (const auto* key = std::get_if<Command::Key>(&command->value); key && enter(key->key, key->pressed)) {
      parts_.agent.send_prompt();
      return served();
    }
    // The modifiers are not looked at: Enter with any of them sends the prompt just as the bare
    // key does.
    if (const auto* key = std::get_if<Command::KeyWithModifiers>(&command->value);
        key && enter(key->key, key->pressed)) {
      parts_.agent.send_prompt();
      return served();
    }
  }

  // Any other request ends a canvas text entry first: its typing run is
  // committed and the keys go back to the canvas.
  if (parts_.edits.text_entry_open() && !keeps_text_entry(request)) parts_.edits.end_text_entry();
  // The text entry has already ended by now, so a request refused here or by the playback check
  // below still leaves the typing committed. When both refusals apply, the gesture's message is
  // the one given.
  if (context_.session.gesture() && waits_for_gesture(request)) return Reply::refused(std::string(kGestureAlreadyOpen));
  if (parts_.document.session_locks().playback && authoring(request)) {
    return Reply::refused("authoring is disabled during prototype playback");
  }

  if (const auto* query = std::get_if<protocol::ReadRequest>(&request.value)) return parts_.reads.answer(*query);
  if (const auto* edit = std::get_if<protocol::Edit>(&request.value)) {
    auto reply = parts_.edits.apply_edit(*edit);
    // `apply_edit` gives none for success, so an empty optional must become an ok here. Reading it
    // as a failure would turn the result round.
    return reply ? std::move(*reply) : served();
  }
  if (command != nullptr) return run_command(*command);
  if (const auto* project = std::get_if<protocol::Project>(&request.value)) {
    // Only a new document is made on this thread. The two recovery choices get their own refusal,
    // and every other project request falls to the last one.
    if (const auto* fresh = std::get_if<protocol::Project::New>(&project->value)) {
      return parts_.document.new_document(fresh->discard, fresh->name);
    }
    if (std::holds_alternative<protocol::Project::AdoptRecovery>(project->value) ||
        std::holds_alternative<protocol::Project::DiscardRecovery>(project->value)) {
      return Reply::refused("recovery requires the event-loop recovery worker");
    }
    return Reply::refused("save and open require the event-loop persistence worker");
  }
  if (holds<protocol::ZqvImport>(request)) {
    return Reply::refused("save and open require the event-loop persistence worker");
  }
  if (holds<Request::PngImport>(request) || holds<Request::SvgImport>(request)) {
    return Reply::refused("file import requires the asynchronous control path");
  }
  if (holds<protocol::PngExport>(request) || holds<protocol::HtmlExport>(request) ||
      holds<protocol::NodeExport>(request)) {
    return Reply::refused("PNG export requires the asynchronous control path");
  }
  if (const auto* prototype = std::get_if<protocol::PrototypeRequest>(&request.value)) {
    return parts_.screens.prototype_request(*prototype);
  }
  if (const auto* client = std::get_if<Request::Client>(&request.value)) {
    // A count of 256 is accepted and 257 refused. The check comes before the name is stored, so a
    // refused name leaves the earlier one in place.
    if (base::char_count(client->name) > 256) return Reply::refused("client name exceeds 256 characters");
    set_client_name(client->name);
    return served();
  }
  if (const auto* reply = std::get_if<Request::CommentReply>(&request.value)) {
    return parts_.agent.append_comment_reply(reply->comment, reply->text, reply->activity);
  }
  if (const auto* resolve = std::get_if<Request::CommentResolve>(&request.value)) {
    return parts_.agent.set_comment_resolved(resolve->comment, resolve->resolved);
  }
  if (const auto* endpoint = std::get_if<Request::OnboardingEndpoint>(&request.value)) {
    parts_.agent.set_onboarding_endpoint(endpoint->port, endpoint->token);
    return served();
  }
  if (const auto* local = std::get_if<Request::IdentityLocal>(&request.value)) {
    set_local_identity(local->flag);
    return served();
  }
  if (const auto* poll = std::get_if<Request::AgentPoll>(&request.value)) {
    // The poll is answered before the backend is refreshed, so the reply does not reflect what the
    // refresh changes. The refresh runs whatever the reply says, a refusal included.
    Reply polled = parts_.agent.answer_agent_poll(poll->agent, poll->flag);
    parts_.agent.refresh_backend();
    return polled;
  }
  if (const auto* finish = std::get_if<Request::AgentFinish>(&request.value)) {
    return parts_.agent.finish_agent_run(finish->number, finish->flag);
  }
  // Each kind of request has to return above this line. Reaching it is undefined behaviour, not an
  // error reply, so a new alternative in `Request` needs its branch here as well.
  std::unreachable();
}

// The first group that claims the command answers it, from the specific tests down to
// `execute_command`, which takes whatever is left.
Reply RequestDispatcher::run_command(const Command& command) {
  if (is_command<Command::BeginGesture>(command)) {
    std::expected<void, MutationError> begun = parts_.document.begin_gesture();
    // Set only when the gesture really opened, because a refused begin must not make somebody
    // else's gesture count as the client's.
    if (begun) client_gesture_ = true;
    return gesture_reply(std::move(begun));
  }
  if (is_command<Command::CommitGesture>(command) || is_command<Command::AbortGesture>(command)) {
    std::expected<void, MutationError> ended = is_command<Command::CommitGesture>(command)
                                                   ? parts_.document.commit_gesture()
                                                   : parts_.document.abort_gesture();
    // A failed commit or abort leaves the flag standing, so a gesture that is still open stays the
    // client's. If the session has none left, the next call of `control` clears it.
    if (ended) client_gesture_ = false;
    return gesture_reply(std::move(ended));
  }
  if (const auto* property = property_of(command)) return parts_.edits.apply_inspector_edit(*property);
  if (is_layer_row_command(command)) return parts_.edits.apply_layer_command(command);
  if (is_selection_wide_command(command)) return parts_.edits.execute_inspector_command(command);
  if (is_command<Command::Component>(command) || is_command<Command::ComponentReset>(command) ||
      is_command<Command::ComponentResetAll>(command) || is_command<Command::ComponentSwap>(command)) {
    return parts_.edits.apply_component_command(command);
  }
  if (is_style_command(command)) {
    return parts_.edits.run_style_command(command);
  }
  if (const auto* mode = std::get_if<Command::PrototypeMode>(&command.value)) {
    return parts_.screens.set_prototype_mode(mode->view, mode->index, mode->running);
  }
  // Both calls give none when the command is not of their kind, and only then does the next one
  // get it. A reply, even a refusal, ends the search.
  if (auto key = parts_.edits.press_key_command(command)) return std::move(*key);
  if (auto selected = parts_.edits.select_command(command)) return std::move(*selected);
  // Handed over once: a command that comes back from `execute_command` has
  // no handler in this build yet, and its refusal is shown by the caller.
  if (!parts_.control.hand_over([&] { parts_.edits.execute_command(command); })) {
    return Reply::refused("this command is not available in this build");
  }
  return served();
}

}  // namespace florn::renderer::window
