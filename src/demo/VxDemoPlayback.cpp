/*
 * Plays a demonstration script by turning each line into an action object and stepping that action
 * once per Tick until it reports itself finished. NextAction first offers the line at FLineIndex
 * to TVxDemoLanguage. The lines it queues, or a plain line, go through ParseLine and the Commands
 * table, and any unknown word becomes a user action. FState moves between Playing, Paused, Stopped
 * and Idle, with FPauseCount counting nested pauses; a Stopped playback is cleaned up on the next
 * Tick. The device's handlers are taken at Start and given back once, and the same object also
 * inserts recorded lines into the "Script" section.
 */
#include "demo/VxDemoPlayback.h"

#include <algorithm>

#include "demo/VxDemoActions.h"
#include "demo/VxDemoLine.h"
#include "settings/VxLocalizer.h"

namespace {

using TActionPtr = std::unique_ptr<TVxDemoScriptAction>;

template <class TAction>
TActionPtr Make(TVxDemoPlayback &playback, const TVxProperties *params) {
  return std::make_unique<TAction>(playback, params);
}

// left names the script's primary button; SendButton picks the physical one.
TActionPtr Button(TVxDemoPlayback &playback, bool left, bool down) {
  return std::make_unique<TVxDemoScriptButtonAction>(playback, left, down);
}

// A click moves straight; a drag, a double click and a right click move
// along the curved path.
TActionPtr Click(TVxDemoPlayback &playback, const TVxProperties *params) {
  // Only the move gets the line's parameters; the press and release happen wherever the move
  // leaves the pointer.
  auto macro = std::make_unique<TVxDemoScriptMacroAction>(playback, nullptr);
  macro->AddAction(Make<TVxDemoScriptMouseMoveAction>(playback, params));
  macro->AddAction(Button(playback, true, true));
  macro->AddAction(Button(playback, true, false));
  return macro;
}

TActionPtr Drag(TVxDemoPlayback &playback, const TVxProperties *params) {
  auto macro = std::make_unique<TVxDemoScriptMacroAction>(playback, nullptr);
  // The button goes down where the pointer already is, so the curved move drags from there to the
  // target, where the button is released.
  macro->AddAction(Button(playback, true, true));
  macro->AddAction(Make<TVxDemoScriptMouseCurvedMoveAction>(playback, params));
  macro->AddAction(Button(playback, true, false));
  return macro;
}

TActionPtr DoubleClick(TVxDemoPlayback &playback, const TVxProperties *params) {
  auto macro = std::make_unique<TVxDemoScriptMacroAction>(playback, nullptr);
  macro->AddAction(Make<TVxDemoScriptMouseCurvedMoveAction>(playback, params));
  for (int i = 0; i < 2; ++i) {
    macro->AddAction(Button(playback, true, true));
    macro->AddAction(Button(playback, true, false));
  }
  return macro;
}

TActionPtr RightClick(TVxDemoPlayback &playback, const TVxProperties *params) {
  auto macro = std::make_unique<TVxDemoScriptMacroAction>(playback, nullptr);
  macro->AddAction(Make<TVxDemoScriptMouseCurvedMoveAction>(playback, params));
  // false selects the secondary button.
  macro->AddAction(Button(playback, false, true));
  macro->AddAction(Button(playback, false, false));
  return macro;
}

struct TCommand {
  const char *Word;
  TActionPtr (*Create)(TVxDemoPlayback &, const TVxProperties *);
};

// Each word is compared exactly with the spelling shown here, in order. Aliases share a factory,
// and a word that is not listed becomes a TVxDemoScriptUserAction.
const TCommand Commands[] = {
    {"PAUSE", Make<TVxDemoScriptPauseAction>},
    {"MESSAGE", Make<TVxDemoScriptBalloonAction>},
    {"MOUSETO", Make<TVxDemoScriptMouseToAction>},
    {"MOUSEMOVE", Make<TVxDemoScriptMouseMoveAction>},
    {"MOUSECURVEDMOVE", Make<TVxDemoScriptMouseCurvedMoveAction>},
    {"MOUSECLICK", Click},
    {"MOUSELEFTCLICK", Click},
    {"MOUSEDRAG", Drag},
    {"MOUSEDRAGANDDROP", Drag},
    {"MOUSEDBLCLICK", DoubleClick},
    {"MOUSELEFTDBLCLICK", DoubleClick},
    {"MOUSERIGHTCLICK", RightClick},
    {"MOUSEDOWN", [](TVxDemoPlayback &p, const TVxProperties *) { return Button(p, true, true); }},
    {"MOUSELEFTDOWN",
     [](TVxDemoPlayback &p, const TVxProperties *) { return Button(p, true, true); }},
    {"MOUSEUP", [](TVxDemoPlayback &p, const TVxProperties *) { return Button(p, true, false); }},
    {"MOUSELEFTUP",
     [](TVxDemoPlayback &p, const TVxProperties *) { return Button(p, true, false); }},
    {"MOUSERIGHTDOWN",
     [](TVxDemoPlayback &p, const TVxProperties *) { return Button(p, false, true); }},
    {"MOUSERIGHTUP",
     [](TVxDemoPlayback &p, const TVxProperties *) { return Button(p, false, false); }},
    {"MOUSESPEED", Make<TVxDemoScriptMouseSpeedAction>},
};

}  // namespace

TVxDemoPlayback::TVxDemoPlayback(IVxDemoDevice &device) : FDevice(device) {}

// The current action is destroyed first. GiveBackHandlers does nothing unless Start installed the
// handlers.
TVxDemoPlayback::~TVxDemoPlayback() {
  FCurrentAction.reset();
  GiveBackHandlers();
}

bool TVxDemoPlayback::Start(int32_t index) {
  // Refused while playing or recording; false means nothing changed.
  if (IsPlaying() || IsRecording()) return false;
  // Lines still queued from an earlier run are dropped so that they are not played at the new
  // start.
  Language.Clear();
  bool cancel = false;
  if (OnStart) OnStart(cancel);
  // A cancelled start returns true without playing, and the state is left as it was.
  if (cancel) return true;
  FState = TVxDemoState::Playing;
  FPauseCount = 0;
  FLineIndex = static_cast<uint32_t>(std::max(index, 0));
  // The starting pointer place becomes FCursorPoint, where ReleaseButtons releases a held button
  // if the run stops before any move.
  FCursorPoint = FDevice.PointerPosition();
  FCurrentAction.reset();
  // Reset so that each run logs its first off-screen target once.
  ClampNoted = false;
  HandlersInstalled = true;
  FDevice.BeginPlaying();
  return true;
}

TVxPoint TVxDemoPlayback::OnScreen(TVxPoint point) {
  const TVxRect screen = FDevice.ScreenBounds();
  // Right and Bottom are exclusive, so a target is clamped to the last pixel: with bounds from 0,
  // 0 to 1920, 1080, the point 2000, -5 becomes 1919, 0.
  if (screen.IsEmpty() || screen.Contains(point.X, point.Y)) return point;
  const TVxPoint clamped{std::clamp(point.X, screen.Left, screen.Right - 1),
                         std::clamp(point.Y, screen.Top, screen.Bottom - 1)};
  if (!ClampNoted) {
    ClampNoted = true;
    FDevice.Note("a demonstration moved the pointer to " + std::to_string(point.X) + ", " +
                 std::to_string(point.Y) + ", off the screen; it goes to " +
                 std::to_string(clamped.X) + ", " + std::to_string(clamped.Y) +
                 " instead (and so does every later target off the screen)");
  }
  return clamped;
}

bool TVxDemoPlayback::Tick() {
  if (FState == TVxDemoState::Playing) TickPlaying();
  // Checked after playing, so a stop during this tick's step, or an earlier StopNow, is cleaned up
  // now, outside the action's own Step.
  if (FState == TVxDemoState::Stopped) {
    GiveBackHandlers();
    FCurrentAction.reset();
  }
  return IsPlaying();
}

void TVxDemoPlayback::TickPlaying() {
  // NextAction may end the run (Idle), stop it after an error, or leave no action for a line that
  // parses to nothing.
  if (!FCurrentAction) NextAction();
  if (FState != TVxDemoState::Playing && FState != TVxDemoState::Paused) return;
  if (FCurrentAction) {
    FCurrentAction->Step();
    // An error inside the step stops the playback; Tick frees the action.
    if (FState == TVxDemoState::Stopped) return;
    if (FCurrentAction->IsFinished()) FCurrentAction.reset();
  }
  if (!FCurrentAction) ++FLineIndex;
}

void TVxDemoPlayback::NextAction() {
  const std::vector<std::string> &lines = Script.ScriptLines();
  // The run ends only when the script is used up and no directive lines or loop passes remain.
  if (FLineIndex >= lines.size() && Language.IsEmpty()) {
    FState = TVxDemoState::Idle;
    GiveBackHandlers();
    if (OnFinish) OnFinish();
    return;
  }
  if (Language.IsEmpty()) {
    // Not a directive, so the line itself is parsed; a null action makes TickPlaying step past it.
    if (!Language.Expand(lines, static_cast<int32_t>(FLineIndex))) {
      FCurrentAction = ParseLine(lines[FLineIndex]);
      return;
    }
    // A rejected loop queued nothing. If the run goes on, the resume line is the directive's own
    // line or its block's "#OD", which TickPlaying then steps past.
    if (!Language.Error().empty()) {
      ReportError(Language.Error());
      if (!IsPlaying()) return;
    }
  }
  const uint32_t resume = static_cast<uint32_t>(std::max(Language.GetResumeLine(), 0));
  if (!Language.IsEmpty()) FCurrentAction = ParseLine(Language.Pop());
  FLineIndex = resume;
}

void TVxDemoPlayback::Pause() {
  if (FState == TVxDemoState::Playing) {
    // Only a Pause while playing suspends the action and calls OnPause. Nested ones only count,
    // and each needs its own Resume.
    if (FCurrentAction) FCurrentAction->Suspend();
    FState = TVxDemoState::Paused;
    if (OnPause) OnPause();
  }
  ++FPauseCount;
}

void TVxDemoPlayback::Resume() {
  // A Resume without its Pause would let a later Pause go unnoticed.
  if (FPauseCount > 0) --FPauseCount;
  // Play goes on only when the last open Pause is matched and the run is still paused; a run
  // stopped in the meantime stays stopped.
  if (FPauseCount > 0 || FState != TVxDemoState::Paused) return;
  if (OnResume) OnResume();
  if (FCurrentAction) FCurrentAction->Resume();
  FState = TVxDemoState::Playing;
}

bool TVxDemoPlayback::UserAbort() {
  if (!IsPlaying()) return false;
  Pause();
  bool stop = true;
  // The handler may set stop to false to let the demonstration go on. The run is paused while it
  // decides, so the current action waits.
  if (OnStopQuery) OnStopQuery(stop);
  if (stop)
    StopNow();
  else
    Resume();
  return stop;
}

void TVxDemoPlayback::ReportError(const std::string &message) {
  const std::vector<std::string> &lines = Script.ScriptLines();
  // The line reported is the script line at FLineIndex, or empty past the end. For lines from a
  // directive this is the directive's own line or its block's "#OD".
  const std::string line = FLineIndex < lines.size() ? lines[FLineIndex] : std::string();
  bool stop = true;
  if (!IsPlaying()) {
    // A recorder's complaint: shown, but nothing is played that could stop.
    if (OnError) OnError(message, stop, line);
    return;
  }
  // Paused while OnError decides. stop starts as true, so without a handler any error ends the
  // run.
  Pause();
  if (OnError) OnError(message, stop, line);
  if (stop)
    StopNow();
  else
    Resume();
}

void TVxDemoPlayback::StopNow() {
  // Buttons are released before the state changes. The next Tick gives the handlers back and frees
  // the action.
  ReleaseButtons();
  FState = TVxDemoState::Stopped;
  FPauseCount = 0;
}

void TVxDemoPlayback::ReleaseButtons() {
  // The current action is aborted first. A left button still marked as down is then released at
  // FCursorPoint, the last place given to MoveCursorTo or the start position, so no button is left
  // pressed.
  if (FCurrentAction) FCurrentAction->Abort();
  if (!FLeftButtonDown) return;
  FDevice.MovePointer(FCursorPoint);
  SendButton(true, false);
  FLeftButtonDown = false;
}

void TVxDemoPlayback::GiveBackHandlers() {
  // The flag makes this run only once per Start, whichever of Tick, NextAction or the destructor
  // reaches it first.
  if (!HandlersInstalled) return;
  HandlersInstalled = false;
  FDevice.EndPlaying();
}

bool TVxDemoPlayback::StartRecording(int32_t index) {
  if (IsPlaying() || IsRecording()) return false;
  const auto count = static_cast<int32_t>(Script.ScriptLines().size());
  // An index outside the script appends: with 10 lines, -1 or 12 gives 10.
  InsertIndex = index >= 0 && index < count ? index : count;
  FState = TVxDemoState::Recording;
  if (OnRecordStart) OnRecordStart();
  return true;
}

void TVxDemoPlayback::StopRecording() {
  if (!IsRecording()) return;
  if (OnRecordStop) OnRecordStop();
  FState = TVxDemoState::Stopped;
}

void TVxDemoPlayback::RecordLine(const std::string &line) {
  int32_t section = 0;
  // Without a "Script" section the line is dropped.
  if (!Script.FindSection("Script", section)) return;
  std::vector<std::string> &lines = Script.SectionLines(section);
  const auto at =
      std::clamp<size_t>(static_cast<size_t>(std::max(InsertIndex, 0)), 0, lines.size());
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
  InsertIndex = static_cast<int32_t>(at);
  if (OnRecordLine) OnRecordLine(InsertIndex, line);
  // Moving past the new line keeps lines recorded one after another in the order they were
  // recorded.
  ++InsertIndex;
}

void TVxDemoPlayback::SetMouseSpeed(int32_t speed) {
  // Kept in 16 bits; one whose low 16 bits are 0 would divide by 0 as well.
  const auto kept = static_cast<uint16_t>(speed);
  // The cast keeps the low 16 bits, so 70000 becomes 4464 and -1 becomes 65535.
  if (kept != 0) FMouseSpeed = kept;
}

void TVxDemoPlayback::MoveCursorTo(TVxPoint point) {
  FCursorPoint = point;
  FDevice.MovePointer(point);
}

bool TVxDemoPlayback::ResolvePoint(const TVxProperties &params, TVxPoint &point) {
  bool handled = false;
  // The result is false when there is no handler, and point is then untouched.
  if (OnResolvePoint) OnResolvePoint(params, handled, point);
  return handled;
}

void TVxDemoPlayback::SendButton(bool left, bool down) {
  // The script's left means the primary button: when the buttons are swapped, left is sent as the
  // physical right button and right as the left.
  const bool primary = left != FDevice.ButtonsSwapped();
  FDevice.SendButton(primary ? TVxDemoButton::Left : TVxDemoButton::Right, down);
}

std::unique_ptr<TVxDemoScriptAction> TVxDemoPlayback::ParseLine(std::string_view line) {
  std::optional<TVxDemoLine> parsed = ::ParseLine(line);
  // A line that does not parse gives no action, and TickPlaying steps past it.
  if (!parsed) return nullptr;
  return CreateAction(parsed->Word, parsed->Arguments.get());
}

std::unique_ptr<TVxDemoScriptAction> TVxDemoPlayback::CreateAction(const std::string &word,
                                                                   const TVxProperties *params) {
  for (const TCommand &command : Commands)
    if (word == command.Word) return command.Create(*this, params);
  return std::make_unique<TVxDemoScriptUserAction>(*this, word, params);
}

std::u16string TVxDemoPlayback::LocalizedValue(std::string_view key) const {
  return Script.GetLocalizedValue(key, Localizer());
}
