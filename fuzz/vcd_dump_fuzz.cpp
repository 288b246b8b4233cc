// LoadVcd with a fixed, valid header and a fuzzed dump section, so every input
// reaches the value-change decoding with codes that exist: scalars, short and
// long vectors, a real, and codes that share their first two characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "database/signal_database.h"
#include "database_invariants.h"
#include "fuzz_input_file.h"

namespace {

const char kHeader[] =
    "$timescale 1ns $end\n"
    "$scope module top $end\n"
    "$var wire 1 ! clk $end\n"
    "$var wire 1 !! en $end\n"
    "$var wire 1 !!! rst $end\n"
    "$var reg 4 # nib [3:0] $end\n"
    "$var reg 8 $ byte [7:0] $end\n"
    "$var reg 17 % odd [16:0] $end\n"
    "$var reg 64 & word [63:0] $end\n"
    "$var reg 130 ' wide [129:0] $end\n"
    "$var real 64 ( level $end\n"
    "$scope module sub $end\n"
    "$var wire 8 $ alias [7:0] $end\n"
    "$upscope $end\n"
    "$upscope $end\n"
    "$enddefinitions $end\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SignalDatabase db;
    std::string text(kHeader);
    text.append(reinterpret_cast<const char*>(data), size);

    const int result = db.LoadVcdBytes(text);
    FUZZ_CHECK(result == 0 || result == -1);
    FUZZ_CHECK(result == 0 || !db.message.empty());
    FUZZ_CHECK(db.records.size() == 9);
    CheckDatabase(db);
    return 0;
}
