#pragma once
// The text of real and string changes as it is kept: a real as C's %.15g
// writes it, a string with the writer's escapes decoded. Internal to the
// reader.
#include <string>
#include <string_view>

#include "database/signal_database.h"
#include "database/table_growth.h"

namespace vcd {

// Appends `written`, the number of an `r` change, as %.15g would write it;
// text that is no number is appended as it is.
void AppendRealText(std::string& out, std::string_view written);

// Appends `written`, the text of an `s` change, with its escapes decoded:
// \\ \' \" \? \a \b \f \n \r \t \v, up to three octal digits (\040) and \x
// with up to two hex digits. Any other backslash stays as it is.
void AppendUnescaped(std::string& out, std::string_view written);

// Appends the text of a change as a record of text keeps it.
void AppendTextAsKept(std::string& out, SignalDatabase::Written kind, std::string_view written);

}  // namespace vcd
