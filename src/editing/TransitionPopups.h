// The two transition popups that per-photo editing shows twice, in the settings panel and in
// the batch transition dialog: the families of the transition table, and the transitions of one
// family, each row tagged with its code.
#pragma once

#include <cstdint>
#include <string>

namespace fw {
class PopupMenu;
}

namespace editing {

// Appends one row per family of the transition table, in table order: a family is added each
// time it differs from the last one added. Selects nothing.
void AddTransitionFamilies(fw::PopupMenu& families);

// Empties `names` and fills it with the transitions of `family`, in table order: the entry's
// name as text, its code as the row tag (text). Selects nothing and raises nothing; an empty or
// unknown family leaves it empty.
void FillTransitionNames(fw::PopupMenu& names, const std::string& family);

// The code of the selected row of a popup filled by FillTransitionNames; none without a
// selected row.
bool SelectedTransition(const fw::PopupMenu& names, std::int32_t& code);

}  // namespace editing
