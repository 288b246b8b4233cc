// Real and string changes: the records that keep text, and the text of a
// change as it is kept.
#include "database/text_values.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <new>
#include <system_error>

#include "database/change_appender.h"

namespace vcd {

namespace {

// Gives 0 to 15 for a digit in either case and -1 for any other character, which is how
// AppendUnescaped finds where a \x escape stops.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The 0 for "no such escape" is unambiguous because none of these escapes decodes to a zero byte;
// \0 is left to the octal branch of AppendUnescaped.
char SimpleEscape(char c)
{
    switch (c) {
    case '\\': return '\\';
    case '\'': return '\'';
    case '"': return '"';
    case '?': return '?';
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    default: return 0;
    }
}

// The binary digits of a stored value, most significant first.
void AppendDigitsOf(std::string& out, PackedValue value, int width)
{
    // Each cell is a code from 0 to 3 that indexes "01xz", so codes 2 and 3 come out as x and z.
    for (int bit = width - 1; bit >= 0; --bit)
        out += "01xz"[value.Cell(bit)];
}

}  // namespace

void AppendRealText(std::string& out, std::string_view written)
{
    double number = 0;
    const char* end = written.data() + written.size();
    const auto parsed = std::from_chars(written.data(), end, number);
    // from_chars stops at the first character it can't use, so the end must be compared too:
    // "1.5abc" parses as 1.5 but is kept whole. Out-of-range numbers such as 1e999, and a leading
    // plus sign, also fail here and keep their written form.
    if (written.empty() || parsed.ec != std::errc() || parsed.ptr != end) {
        out += written;
        return;
    }
    // Fifteen significant digits with sign, point and exponent fit in 32 bytes, so the conversion
    // can't run out of room. 0.30000000000000004 becomes 0.3.
    char text[32];
    const auto printed = std::to_chars(text, text + sizeof text, number, std::chars_format::general, 15);
    out.append(text, printed.ptr);
}

void AppendUnescaped(std::string& out, std::string_view written)
{
    for (size_t i = 0; i < written.size(); ++i) {
        const char c = written[i];
        // A backslash that ends the text has nothing to escape and is copied like any other
        // character.
        if (c != '\\' || i + 1 == written.size()) {
            out += c;
            continue;
        }
        const char next = written[i + 1];
        if (const char simple = SimpleEscape(next)) {
            out += simple;
            ++i;
        } else if (next >= '0' && next <= '7') {
            int code = 0;
            size_t j = i + 1;
            // Takes at most the three characters after the backslash: \101 runs through 1, 8 and
            // 65, giving 'A'.
            for (; j < written.size() && j < i + 4 && written[j] >= '0' && written[j] <= '7'; ++j)
                code = code * 8 + (written[j] - '0');
            out += static_cast<char>(code);
            // j is one past the last digit used, and the loop's own ++i then lands on it.
            i = j - 1;
        } else if (next == 'x' && i + 2 < written.size() && HexDigit(written[i + 2]) >= 0) {
            int code = HexDigit(written[i + 2]);
            size_t j = i + 3;
            if (j < written.size() && HexDigit(written[j]) >= 0)
                code = code * 16 + HexDigit(written[j++]);
            out += static_cast<char>(code);
            i = j - 1;
        } else {
            // Only the backslash is written; the next round copies the character after it, so \q
            // stays \q.
            out += c;
        }
    }
}

void AppendTextAsKept(std::string& out, SignalDatabase::Written kind, std::string_view written)
{
    if (kind == SignalDatabase::Written::Real)
        AppendRealText(out, written);
    else if (kind == SignalDatabase::Written::String)
        AppendUnescaped(out, written);
    else
        out += written;
}

}  // namespace vcd

int SignalDatabase::SetTextValued(int record)
{
    SignalRecord& r = records[record];
    // AppendText calls this for every change, so a record already converted must cost nothing.
    if (r.HasTextValues())
        return 0;
    try {
        TextColumn column;
        column.ends.reserve(static_cast<size_t>(r.transitionCount()));
        std::vector<uint8_t> scratch;
        for (int i = 0; i < r.transitionCount(); ++i) {
            vcd::AppendDigitsOf(column.bytes, r.ValueAt(static_cast<size_t>(i), scratch), r.width);
            // Ends are running offsets, so a text starts where the previous one ends: three
            // changes of width 4 give 4, 8, 12.
            column.ends.push_back(static_cast<uint32_t>(column.bytes.size()));
            column.widest = static_cast<uint32_t>(r.width);
        }
        texts.push_back(std::move(column));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // KeepTextIn alters the record only after its last possible failure, so dropping the new
    // column restores the earlier state.
    if (!r.KeepTextIn(static_cast<int>(texts.size()) - 1)) {
        texts.pop_back();
        return -1;
    }
    return 0;
}

int SignalDatabase::AppendText(int record, Written kind, std::string_view written)
{
    if (record < 0 || record >= static_cast<int>(records.size()))
        return -1;
    // A default growth has hint 2.0 and no budget, so tables roughly double and nothing is
    // counted.
    const TableGrowth growth;
    return ChangeAppender(*this, growth).AppendText(record, kind, written);
}

int ChangeAppender::AppendText(int record, SignalDatabase::Written kind, std::string_view written)
{
    if (!HasRoomFor(db_.records[record], 1))
        return -1;
    if (db_.SetTextValued(record) != 0) {
        failure_ = AppendFailure::Memory;
        return -1;
    }
    // Both references are taken after SetTextValued, which sets r.texts and may move the columns
    // when it adds one.
    SignalRecord& r = db_.records[record];
    TextColumn& column = db_.texts[r.texts];
    const size_t oldBytes = column.bytes.size();
    try {
        const int64_t time = TimeIndex();
        if (time < 0)
            return -1;
        vcd::AppendTextAsKept(column.bytes, kind, written);
        // Ends are stored in 32 bits, so a column that outgrows them is treated as out of memory
        // and rolled back below.
        if (column.bytes.size() > UINT32_MAX)
            throw std::bad_alloc();
        // Room is made in both tables before either gets its entry, keeping one end for each
        // change.
        growth_.MakeRoom(column.ends, 1);
        if (!growth_.MakeRoomForChanges(r, 1, static_cast<uint32_t>(time)))
            throw std::bad_alloc();
        column.ends.push_back(static_cast<uint32_t>(column.bytes.size()));
        // A record of text keeps no value bytes.
        const uint8_t noValue = 0;
        r.Append(static_cast<uint32_t>(time), &noValue);
        column.widest = std::max(column.widest, static_cast<uint32_t>(column.bytes.size() - oldBytes));
    } catch (const std::bad_alloc&) {
        // Undoes a partial append: the text goes, and ends is cut back to the number of changes
        // the record really holds.
        column.bytes.resize(oldBytes);
        column.ends.resize(static_cast<size_t>(r.transitionCount()));
        failure_ = AppendFailure::Memory;
        growth_.RanOut();
        return -1;
    }
    return 0;
}
