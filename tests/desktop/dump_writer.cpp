// Writes a synthetic VCD dump of about MEGABYTES for the desktop test:
//
//   dump_writer OUT.vcd MEGABYTES [SEED]
//
// Another seed gives another dump of the same hierarchy, as a simulation run
// again after a change would.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vcd_generator.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: dump_writer OUT.vcd MEGABYTES [SEED]\n");
        return 2;
    }
    VcdGeneratorOptions options;
    options.targetBytes = std::strtoull(argv[2], nullptr, 10) << 20;
    if (argc > 3)
        options.seed = std::strtoull(argv[3], nullptr, 10);
    VcdGeneratorResult result;
    if (!GenerateVcdFile(argv[1], options, result)) {
        std::fprintf(stderr, "dump_writer: can't write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s %llu bytes, last time %lld\n", argv[1], static_cast<unsigned long long>(result.bytes),
                static_cast<long long>(result.lastTime));
    return 0;
}
