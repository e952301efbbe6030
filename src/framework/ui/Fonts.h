#pragma once

#include <string>
#include <vector>

namespace fw {

// The installed fonts as names: each family, followed by the family and each of its other
// styles ("Liberation Sans", "Liberation Sans Bold", "Liberation Sans Bold Italic", ...). A
// style that is the family's plain face ("Regular", "Book", "Normal", "Roman", "Medium" when
// alone) adds no name of its own.
std::vector<std::string> FontNames();
int FontCount();
// Name number `index` (0 .. FontCount()-1) of the list above.
std::string Font(int index);

}  // namespace fw
