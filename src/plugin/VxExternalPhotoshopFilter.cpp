/*
 * Carries the host's image to an external editor and back. Start asks the host for every plane of
 * the filter rectangle, checks the block, writes it with a header into a new temp file, and
 * RunEditor starts the editor on that file and waits. Only a zero exit code, or an unknown code
 * when AnswerConfirmed accepts the file, leads to TakeResult. TakeResult asks the host for output
 * planes and reads the edited pixels back into them. Once the editor has been tried, the temp file
 * is deleted and the rectangles cleared, whatever the outcome.
 */
#include "plugin/VxExternalPhotoshopFilter.h"

#include <cstdio>

#include "platform/ChildProcess.h"
#include "platform/PlainMessage.h"
#include "platform/TempFile.h"
#include "plugin/PluginExchange.h"

namespace {

#ifdef _WIN32
constexpr const char *PathSeparators = "\\/";
#else
constexpr const char *PathSeparators = "/";
#endif

void ShowError(const VxFilterRecord *record, const std::string &text) {
  platform::ShowPlainMessage(HostWindow(record->platformData), text, plugintexts::ErrorCaption,
                             platform::PlainMessageIcon::Error);
}

void ClearRects(VxFilterRecord *record) {
  record->inRect = {};
  record->outRect = {};
  record->maskRect = {};
}

// Asks the host to fill inData (input) or outData for the whole filter
// rectangle and every plane.
bool Advance(VxFilterRecord *record, bool input) {
  // Plane range is inclusive: 3 planes give 0..2.
  const auto lastPlane = static_cast<int16_t>(record->planes - 1);
  // All three rectangles are emptied first, so the host sees a request in only one direction.
  ClearRects(record);
  if (input) {
    record->inRect = record->filterRect;
    record->inLoPlane = 0;
    record->inHiPlane = lastPlane;
  } else {
    record->outRect = record->filterRect;
    record->outLoPlane = 0;
    record->outHiPlane = lastPlane;
  }
  // A missing advanceState callback counts as a failure, as does any nonzero answer from it.
  return record->advanceState != nullptr && record->advanceState() == 0;
}

TExchangeHeader HeaderOf(const VxFilterRecord *record) {
  TExchangeHeader h;
  h.ColourMode = record->imageMode;
  h.Left = record->filterRect.left;
  h.Top = record->filterRect.top;
  // A filterRect of {10, 20, 110, 70} gives width 100 and height 50.
  h.Width = record->filterRect.right - record->filterRect.left;
  h.Height = record->filterRect.bottom - record->filterRect.top;
  // The header describes inData, so it takes the input row bytes; output rows may use another
  // stride.
  h.Stride = record->inRowBytes;
  h.BytesPerPixel = record->planes;
  return h;
}

// What the host handed us must describe a block of pixels we can copy.
bool Plausible(const TExchangeHeader &h, const void *pixels) {
  // Widened to 64 bits so the product cannot overflow. Width 100 with 3 planes needs at least 300
  // bytes per row.
  return pixels != nullptr && h.Width > 0 && h.Height > 0 && h.BytesPerPixel >= 3 &&
         static_cast<int64_t>(h.Stride) >= static_cast<int64_t>(h.Width) * h.BytesPerPixel;
}

}  // namespace

std::string plugintexts::ExecuteApplication(const std::string &path, int error) {
  return "Execute application \"" + path + "\" error: " + std::to_string(error);
}

TExternalPhotoshopFilter::TExternalPhotoshopFilter(const std::string &editorPath,
                                                   const std::string &aboutText,
                                                   const std::string &aboutCaption)
    : FEditorPath(editorPath) {
  AboutText = aboutText;
  AboutCaption = aboutCaption;
  if (FEditorFolder.empty()) {
    // The folder is the path up to its last separator; a bare file name leaves it empty.
    const size_t last = editorPath.find_last_of(PathSeparators);
    if (last != std::string::npos) FEditorFolder = editorPath.substr(0, last);
  }
}

int16_t TExternalPhotoshopFilter::Start(VxFilterRecord *record) {
  if (record == nullptr) return VxFilterResultError;
  if (!Advance(record, true)) {
    ShowError(record, plugintexts::GetImageData);
    ClearRects(record);
    return VxFilterResultError;
  }
  const TExchangeHeader header = HeaderOf(record);
  if (!Plausible(header, record->inData)) {
    ShowError(record, plugintexts::GetImageData);
    ClearRects(record);
    return VxFilterResultError;
  }

  const std::string file = platform::CreateUniqueTempFile("PSPF");
  if (file.empty() || !WriteHostImage(file, header, record->inData)) {
    // A file made but not filled is no use to anyone: it goes as well.
    if (!file.empty()) std::remove(file.c_str());
    ShowError(record, plugintexts::CreateTempFile);
    return VxFilterResultError;
  }
  const int16_t result = RunEditor(record, file, header);
  // Deleted whether the editor succeeded, was cancelled or failed.
  std::remove(file.c_str());
  ClearRects(record);
  return result;
}

int16_t TExternalPhotoshopFilter::RunEditor(VxFilterRecord *record, const std::string &file,
                                            const TExchangeHeader &header) {
  platform::ChildProcess editor;
  if (!editor.Start(FEditorPath, file, FEditorFolder)) {
    // The child process's error number goes into the message.
    ShowError(record, plugintexts::ExecuteApplication(FEditorPath, editor.Error()));
    return VxFilterResultError;
  }
  const int exitCode = editor.WaitForExit();
  // A zero exit code is taken as the user's OK.
  if (exitCode == 0) return TakeResult(record, file, header);
  // Cancel, or the window closed without OK.
  if (editor.ExitCodeKnown()) return VxFilterResultUserCanceled;
  // Without an exit code only the file can tell whether the user confirmed;
  // edits must never vanish without a word.
  if (AnswerConfirmed(file)) return TakeResult(record, file, header);
  ShowError(record, plugintexts::NoAnswer);
  return VxFilterResultUserCanceled;
}

int16_t TExternalPhotoshopFilter::TakeResult(VxFilterRecord *record, const std::string &file,
                                             const TExchangeHeader &header) {
  // Output failures end as a cancel after the message, not as VxFilterResultError.
  if (!Advance(record, false)) {
    ShowError(record, plugintexts::GetOutImageData);
    return VxFilterResultUserCanceled;
  }
  // The output is addressed with the host's outRowBytes, while reading uses the header's layout.
  const THostOutput output{record->outData, record->outRowBytes, record->planes};
  if (ReadBackHostImage(file, header, output) != TReadBackStatus::Ok) {
    ShowError(record, plugintexts::TransferImageData);
    return VxFilterResultUserCanceled;
  }
  return VxFilterResultOk;
}
