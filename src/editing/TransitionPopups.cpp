/*
 * Reads the transition table Module1::smpte, whose entries are "*"-joined fields (code, family,
 * name), into the two popups, and reads the chosen code back from a row tag.
 */
#include "editing/TransitionPopups.h"

#include "app/Module1.h"
#include "framework/core/Text.h"
#include "framework/ui/PopupMenu.h"

namespace editing {

void AddTransitionFamilies(fw::PopupMenu& families) {
  std::string last;
  for (const std::string& entry : Module1::smpte) {
    const std::string family = fw::NthField(entry, "*", 2);
    // Only a repeat of the family just added is skipped, so a family split across the table is
    // listed again.
    if (family.empty() || family == last) continue;
    families.AddRow(family);
    last = family;
  }
}

void FillTransitionNames(fw::PopupMenu& names, const std::string& family) {
  names.DeleteAllRows();
  if (family.empty()) return;
  for (const std::string& entry : Module1::smpte) {
    if (entry.empty() || fw::NthField(entry, "*", 2) != family) continue;
    names.AddRow(fw::NthField(entry, "*", 3), fw::NthField(entry, "*", 1));
  }
}

bool SelectedTransition(const fw::PopupMenu& names, std::int32_t& code) {
  const int row = names.ListIndex();
  if (row < 0) return false;
  code = fw::ToInt32(fw::Val(names.RowTag(row).StringValue()));
  return true;
}

}  // namespace editing
