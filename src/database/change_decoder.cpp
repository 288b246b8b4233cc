// Identifier codes and value changes: registering codes in the bucket table,
// decoding change text and appending changes outside a load.
#include <climits>
#include <new>

#include "database/change_appender.h"
#include "database/signal_database.h"
#include "database/table_growth.h"
#include "database/value_digits.h"

int SignalDatabase::RegisterCode(std::string_view code, int width)
{
    const int existing = FindCode(code);
    if (existing >= 0)
        return existing;
    // Records are numbered with an int.
    if (width > kMaxSignalWidth || records.size() >= static_cast<size_t>(INT_MAX))
        return -1;
    const int index = static_cast<int>(records.size());
    try {
        // A size that is not a positive number holds no value bits.
        records.emplace_back(width > 0 ? width : 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    SignalRecord& record = records.back();
    try {
        record.code = code;
    } catch (const std::bad_alloc&) {
        records.pop_back();
        return -1;
    }
    if (AddToBucket(index, code) != 0) {
        records.pop_back();
        return -1;
    }
    return index;
}

int SignalDatabase::AddToBucket(int record, std::string_view code)
{
    return idBuckets.Add(code, record) ? 0 : -1;
}

int SignalDatabase::DecodeChange(std::string_view valueText, std::string_view code)
{
    if (valueText.empty())
        return -1;
    const TableGrowth growth;
    switch (valueText[0]) {
    case 'b':
    case 'B': {
        const int record = FindCode(code);
        if (record >= 0 && records[record].HasTextValues())
            return AppendText(record, Written::Digits, valueText.substr(1));
        return record < 0 ? -1 : ChangeAppender(*this, growth).AppendDigits(record, valueText.substr(1));
    }
    case 'r':
    case 'R':
    case 's':
    case 'S': {
        const bool real = valueText[0] == 'r' || valueText[0] == 'R';
        return AppendText(FindCode(code), real ? Written::Real : Written::String, valueText.substr(1));
    }
    default:
        break;
    }
    const int cell = vcd::kScalarCells[static_cast<unsigned char>(valueText[0])];
    if (cell >= 0) {
        const int record = FindCode(valueText.substr(1));
        if (record >= 0 && records[record].HasTextValues())
            return AppendText(record, Written::Digits, valueText.substr(0, 1));
        if (record >= 0)
            return ChangeAppender(*this, growth).AppendCell(record, cell);
    }
    // Any other first character is not a value, even when the rest of the
    // text happens to be a registered code.
    return valueText == "$end" ? 0 : -1;
}

int SignalDatabase::AppendTransition(int record, const uint8_t* value)
{
    if (record < 0 || record >= static_cast<int>(records.size()) || records[record].HasTextValues())
        return -1;
    const TableGrowth growth;
    return ChangeAppender(*this, growth).AppendBytes(record, value);
}
