#include "editing/TimeCodeField.h"

#include <string>

#include "framework/core/Text.h"
#include "framework/ui/EditField.h"
#include "movie/TimeCode.h"

namespace editing {

void FilterTimeCode(fw::EditField& field) {
  const int caret = field.SelStart();
  const std::string text = field.Text();
  std::string kept;
  kept.reserve(text.size());
  for (const char c : text)
    if ((c >= '0' && c <= '9') || c == ':') kept += c;
  if (kept == text) return;
  field.SetText(kept);
  field.SetSelStart(caret);
}

std::int32_t TimeCodeToFrames(std::string_view text) {
  // Read before the field is left (Return on a dialog's default button), the text may hold
  // fewer fields than the conversion reads: it is read in the form leaving would give it.
  const std::string code = fw::CountFields(text, ":") < 4 ? Module1::Format_Time(text) : std::string(text);
  return movie::HeldDuration(Module1::TimeCodeFrames(code, Module1::Frame_rate()));
}

}  // namespace editing
