#pragma once
// The help dialog's conversion of a help text written with "\n": a blank line
// becomes a paragraph break, a line feed before a blank or a tab keeps its
// line break (and the indentation), any other line feed becomes a blank so
// that the box wraps the paragraph itself. Line breaks come out as "\r\n".
#include <string>
#include <string_view>

std::string ConvertHelpText(std::string_view text);
