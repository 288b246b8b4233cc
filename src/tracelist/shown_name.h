#pragma once
// How a hierarchy name is shown to the user. A scope of empty name (a dump's
// `$scope module $end`) shows as "(no name)", which no name in a dump can be,
// since names hold no blanks.
#include <string_view>

inline std::string_view ShownName(std::string_view name)
{
    return name.empty() ? std::string_view("(no name)") : name;
}
