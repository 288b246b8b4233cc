/*
 * Converts in one pass, looking one character ahead: "a\nb\n c" becomes "a b\r\n c".
 */
#include "ui/shell/help_text.h"

std::string ConvertHelpText(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n') {
            out += c;
            continue;
        }
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (next == '\n') {
            out += "\r\n\r\n";
            // Skips the second line feed of the pair, which would otherwise be converted again.
            ++i;
        } else if (next == ' ' || next == '\t') {
            out += "\r\n";
        } else {
            out += ' ';
        }
    }
    return out;
}
