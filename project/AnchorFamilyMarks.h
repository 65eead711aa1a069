#pragma once
// The marks by which the design library tells the anchor families apart in a record's title (its
// name, a blank and its type): a bonded anchor (injection mortar and rod) or an undercut anchor
// reads the pull-out resistance of the alternative value set as its bond resistance. Kept free of
// other headers.

#include <string_view>

namespace AnchorFamilyMarks {
using namespace std::string_view_literals;
inline constexpr std::u16string_view Bonded[] = {u"YQZ - VE - TILP"sv, u"YQZ - VE - XJQ"sv,
                                                 u"YQZ - VE - ZJV"sv};
inline constexpr std::u16string_view Undercut = u"QUELVO WZQ"sv;
} // namespace AnchorFamilyMarks
