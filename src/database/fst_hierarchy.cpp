/*
 * Turns the packed hierarchy block into calls on a visitor, in two steps that share only the
 * unpacked bytes. UnpackFstHierarchy reads the block, bounds the sizes it claims before allocating
 * for them, and decompresses into a buffer of exactly the claimed size. WalkFstHierarchy then goes
 * through the tagged entries, checking each read against the end of the bytes. Scope nesting is
 * left to the visitor. Names are passed as views into the unpacked bytes, so a visitor that keeps
 * one must copy it.
 */
#include "database/fst_hierarchy.h"

#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <new>

#include "database/fst_file.h"
#include "database/fst_format.h"
#include "lz4.h"

namespace {

// No hierarchy unpacks to more than this many times its packed size (LZ4's
// limit is 255, zlib's 1032), nor beyond 4 GiB.
constexpr uint64_t kMaxRatio = 1100;
constexpr uint64_t kMaxUnpacked = uint64_t{1} << 32;

// pread may return less than asked, so this goes on until `size` bytes are in. Reaching the file's
// end first is a failure.
bool ReadAll(int fd, int64_t offset, unsigned char* out, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, out, size, offset);
        if (got <= 0)
            return false;
        out += got;
        size -= static_cast<size_t>(got);
        offset += got;
    }
    return true;
}

// LEB128 as FST writes it: seven bits a byte, least significant first.
bool Varint(std::span<const unsigned char> bytes, size_t& at, uint64_t& value)
{
    value = 0;
    // The bytes 0xac 0x02 give 44 + (2 << 7) = 300. At most ten bytes are taken, and running out
    // of bytes before one with a clear top bit fails.
    for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
        const unsigned char b = bytes[at++];
        value |= static_cast<uint64_t>(b & 0x7f) << shift;
        if ((b & 0x80) == 0)
            return true;
    }
    return false;
}

// Takes a NUL-terminated string as a view into `bytes`, without copying, and moves `at` past the
// NUL. `at` must not exceed the size, or the length given to memchr would wrap around.
bool Text(std::span<const unsigned char> bytes, size_t& at, std::string_view& text)
{
    const auto* begin = bytes.data() + at;
    const void* end = std::memchr(begin, 0, bytes.size() - at);
    if (end == nullptr)
        return false;
    text = std::string_view(reinterpret_cast<const char*>(begin),
                            static_cast<const unsigned char*>(end) - begin);
    at += text.size() + 1;
    return true;
}

// `out` must already have its final size, as that is how much output is demanded.
bool Inflate(const std::vector<unsigned char>& packed, std::vector<unsigned char>& out)
{
    z_stream stream{};
    // 32 + 15: a gzip or zlib stream, whichever it is.
    if (inflateInit2(&stream, 32 + 15) != Z_OK)
        return false;
    stream.next_in = const_cast<unsigned char*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // Z_BUF_ERROR and Z_OK are accepted because the output may fill up before the stream's end is
    // seen. The full buffer is what decides; a stream that ends early leaves room and fails.
    const bool complete = (result == Z_STREAM_END || result == Z_BUF_ERROR || result == Z_OK) &&
                          stream.avail_out == 0;
    inflateEnd(&stream);
    return complete;
}

bool Lz4(const unsigned char* packed, size_t packedSize, unsigned char* out, size_t size)
{
    // The LZ4 interface takes int sizes; larger ones are refused rather than cut by the casts.
    if (packedSize > INT32_MAX || size > INT32_MAX)
        return false;
    if (size == 0)
        return true;
    // This LZ4 decoder reads a first byte even from empty input.
    if (packedSize == 0)
        return false;
    const int n = static_cast<int>(size);
    // Decoding stops once `n` bytes are out, so input left over is no error, but fewer bytes than
    // `n` are.
    return LZ4_decompress_safe_partial(reinterpret_cast<const char*>(packed), reinterpret_cast<char*>(out),
                                       static_cast<int>(packedSize), n, n) == n;
}

}  // namespace

std::string UnpackFstHierarchy(int fd, unsigned char blockType, int64_t offset, uint64_t length,
                               std::vector<unsigned char>& out)
{
    const std::string damaged = "The FST hierarchy block is damaged";
    if (length < 16)
        return damaged;
    // The 16 bytes are the length field and the unpacked size: a length of 116 leaves 100 packed
    // bytes.
    const uint64_t packedSize = length - 16;
    if (packedSize > kMaxUnpacked)
        return damaged;
    try {
        std::vector<unsigned char> packed(static_cast<size_t>(packedSize) + 8);
        // `offset` is that of the length field, so the read starts 8 bytes on, at the unpacked
        // size.
        if (!ReadAll(fd, offset + 8, packed.data(), packed.size()))
            return "Can't read the FST hierarchy block";
        const uint64_t size = FstBigEndian64(packed.data());
        packed.erase(packed.begin(), packed.begin() + 8);
        // For 100 packed bytes up to 111,024 are accepted; the constant leaves room for tiny
        // blocks. With `packedSize` already bounded, the product cannot overflow.
        if (size > kMaxUnpacked || size > kMaxRatio * packedSize + 1024)
            return damaged;
        // Sized before decoding, since the decoders fill exactly this many bytes. After a failure
        // its contents are not to be used.
        out.assign(static_cast<size_t>(size), 0);
        switch (blockType) {
        case kFstHierarchyGzipBlock:
            return Inflate(packed, out) ? std::string() : damaged;
        case kFstHierarchyLz4Block:
            return Lz4(packed.data(), packed.size(), out.data(), out.size()) ? std::string() : damaged;
        case kFstHierarchyLz4TwiceBlock: {
            // The inner size as a varint, then LZ4 of LZ4.
            size_t at = 0;
            uint64_t innerSize = 0;
            // The inner size comes from the file too, so it gets the same bounds before it is
            // allocated.
            if (!Varint(packed, at, innerSize) || innerSize > kMaxUnpacked ||
                innerSize > kMaxRatio * packedSize + 1024)
                return damaged;
            std::vector<unsigned char> inner(static_cast<size_t>(innerSize));
            if (!Lz4(packed.data() + at, packed.size() - at, inner.data(), inner.size()) ||
                !Lz4(inner.data(), inner.size(), out.data(), out.size()))
                return damaged;
            return {};
        }
        default:
            return damaged;
        }
    } catch (const std::bad_alloc&) {
        // The sizes are bounded but can still reach gigabytes, so a failed allocation is reported
        // like any other problem.
        return "Not enough memory";
    }
}

std::string WalkFstHierarchy(std::span<const unsigned char> bytes, uint64_t maxHandle,
                             FstHierarchyVisitor& visitor)
{
    const std::string damaged = "The FST hierarchy block is damaged";
    size_t at = 0;
    // Handles given out so far. Only variables that are not aliases add to it.
    uint64_t handles = 0;
    while (at < bytes.size()) {
        const unsigned char tag = bytes[at++];
        std::string problem;
        std::string_view name;
        uint64_t number = 0;
        if (tag == kFstScope) {
            // Read only to step past it; the visitor gets the scope's name alone.
            std::string_view component;
            if (at >= bytes.size())
                return damaged;
            const unsigned char type = bytes[at++];
            if (!Text(bytes, at, name) || !Text(bytes, at, component))
                return damaged;
            problem = visitor.OpenScope(type, name);
        } else if (tag == kFstUpscope) {
            problem = visitor.CloseScope();
        } else if (tag == kFstAttributeBegin) {
            if (at + 2 > bytes.size())
                return damaged;
            at += 2;  // attribute type and subtype: nothing the viewer shows
            if (!Text(bytes, at, name) || !Varint(bytes, at, number))
                return damaged;
        } else if (tag == kFstAttributeEnd) {
        } else if (tag <= kFstLastVariableType) {
            FstVariable variable;
            variable.type = tag;
            uint64_t alias = 0;
            if (at >= bytes.size())
                return damaged;
            ++at;  // direction
            if (!Text(bytes, at, variable.name) || !Varint(bytes, at, number) || !Varint(bytes, at, alias))
                return damaged;
            // A port of 8 bits is stored as 26, and (26 - 2) / 3 gives 8 again. Values under 2
            // become 0, as the unsigned subtraction would wrap.
            if (tag == kFstPortVar)
                number = number >= 2 ? (number - 2) / 3 : 0;
            // Tested after the port conversion, so the limit applies to the bits, and before the
            // cast, which would cut the number.
            if (number > UINT32_MAX)
                return damaged;
            variable.length = static_cast<uint32_t>(number);
            // Aliases 0, 0 and 1 in a row give handles 1, 2 and 1: the third variable shares the
            // first one's changes.
            const uint64_t handle = alias == 0 ? ++handles : alias;
            // An alias may name only a handle already given out, so the visitor sees each handle
            // first on the variable that introduces it.
            if (handle > maxHandle || (alias != 0 && alias > handles))
                return damaged;
            // The count fits 32 bits: a variable takes at least five bytes, and UnpackFstHierarchy
            // yields no more than 4 GiB.
            variable.handle = static_cast<uint32_t>(handle);
            problem = visitor.AddVariable(variable);
        } else {
            return damaged;
        }
        // The visitor's text is returned unchanged, and what it built until then stays.
        if (!problem.empty())
            return problem;
    }
    // The bytes ended between two entries. Scopes still open here are accepted.
    return {};
}
