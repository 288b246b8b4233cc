#pragma once
// The only place where values become text: one stored value in one of four
// radices, in label form (inside bus boxes, `compact` true) or panel form
// (the values column, `compact` false).
#include <cstdint>
#include <string>
#include <vector>

#include "database/packed_value.h"
#include "waveform/display_format.h"

class SignalDatabase;

// Text of `value`, a signal of `width` bits, written into `out` (replacing it).
void FormatPackedValue(PackedValue value, int width, DisplayFormat format, bool compact,
                       std::string& out);

// Text of transition `transitionIndex` (which must exist) of record
// `recordIndex`; for a record that keeps text (a real or a string), that text.
void FormatValue(const SignalDatabase& db, int recordIndex, int transitionIndex,
                 DisplayFormat format, bool compact, std::string& out);
// The same, with `scratch` for a value the record keeps in another form, for
// a caller that formats many.
void FormatValue(const SignalDatabase& db, int recordIndex, int transitionIndex,
                 DisplayFormat format, bool compact, std::string& out, std::vector<uint8_t>& scratch);
