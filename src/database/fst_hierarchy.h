#pragma once
// FST's hierarchy block, unpacked and walked by the viewer itself: the
// reference reader trusts the block's contents and crashes or hangs on a
// damaged one, while its value pass stays sound on what this walk accepts.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct FstVariable {
    unsigned char type = 0;  // the format's variable type
    std::string_view name;   // with its bit range after a blank, as FST keeps it
    uint32_t length = 0;     // bits
    uint32_t handle = 0;     // 1 .. the header's largest handle; aliases repeat one
};

class FstHierarchyVisitor {
public:
    virtual ~FstHierarchyVisitor() = default;
    // Each returns empty text, or why the walk must stop.
    virtual std::string OpenScope(unsigned char type, std::string_view name) = 0;
    virtual std::string CloseScope() = 0;
    virtual std::string AddVariable(const FstVariable& variable) = 0;
};

// Unpacks the hierarchy block of type `blockType` into `out`: the block after
// its type byte (its length field and contents) is bytes [offset, offset +
// length) of the file `fd`. Empty text, or what is wrong with it.
std::string UnpackFstHierarchy(int fd, unsigned char blockType, int64_t offset, uint64_t length,
                               std::vector<unsigned char>& out);

// Walks the unpacked hierarchy; empty text, or what is wrong with it or what
// the visitor reported.
std::string WalkFstHierarchy(std::span<const unsigned char> bytes, uint64_t maxHandle,
                             FstHierarchyVisitor& visitor);
