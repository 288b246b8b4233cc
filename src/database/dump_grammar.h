#pragma once
// The grammar of the dump section, for both readers: it takes the tokens
// after the definitions and tells a sink what they mean. The one-thread
// reader's sink appends to the database (dump_appender.h); the threaded
// reader's records a chunk for the merge (chunk_parser.h); tests record the
// events. A sink has:
//
//   void Time(int64_t time);                          a time stamp
//   bool Scalar(int record, int cell);                a one-character change
//   bool Vector(int record, std::string_view digits); a `b` (or port) change
//   bool Real(int record, std::string_view number);   an `r` change as written
//   bool String(int record, std::string_view text);   an `s` change as written
//   void Fail(const char* what, int64_t line);        the dump is malformed
//
// A change the sink cannot keep (false) fails the dump as a malformed one.
// Internal to the reader.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "database/signal_database.h"
#include "database/token_stream.h"
#include "database/value_digits.h"
#include "database/vcd_words.h"

namespace vcd {

// "what on line N", the form of every message the reader fails with.
inline std::string LineMessage(const char* what, int64_t line)
{
    std::string message = what;
    message += " on line ";
    message += std::to_string(line);
    return message;
}

// What a piece of the dump leaves open at its end for the next one.
struct Carry {
    // Restart: a construct that is not carried over; the reader parses the
    // piece itself.
    enum Kind { None, Comment, VectorCode, RealCode, StringCode, Restart };
    Kind kind = None;
    std::string text;          // the value waiting for its code
    int64_t originOffset = 0;  // where the open construct started
    int64_t originLine = 0;
};

// The 0/1/x/z digit of an extended-VCD port state character: the low,
// high, unknown and three-state states of input, output and unknown
// direction; the conflicts of two drivers count as unknown.
constexpr char PortDigit(unsigned char c)
{
    switch (c) {
    case '0': case 'D': case 'd': case 'L': case 'l': return '0';
    case '1': case 'U': case 'u': case 'H': case 'h': return '1';
    case 'Z': case 'z': case 'T': case 'F': case 'f': return 'z';
    default: return 'x';
    }
}

template <typename Sink>
class DumpGrammar {
public:
    // The input of `tokens` is a piece that ends before the file does when
    // `pieceEnds`: a construct cut at its end is left open (see carry())
    // instead of being read as the end of the file. With `opening` the first
    // token that is no time stamp is taken as the dump's opening keyword,
    // whatever word it is. The grammar holds its stream and its sink, so the
    // loop over the tokens reaches both without a pointer in between.
    DumpGrammar(const SignalDatabase& db, TokenStream tokens, Sink sink, bool pieceEnds, bool opening)
        : db_(db), tokens_(std::move(tokens)), sink_(std::move(sink)), pieceEnds_(pieceEnds), opening_(opening)
    {
    }

    // Takes one token and the tokens that belong to it. False when the dump
    // failed (the sink was told) or the piece ended inside a construct.
    [[gnu::always_inline]] bool Take(std::string_view token)
    {
        const int cell = kScalarCells[static_cast<unsigned char>(token[0])];
        if (cell >= 0) {
            opening_ = false;
            const int record = db_.FindCode(token.substr(1));
            return (record >= 0 && sink_.Scalar(record, cell)) || Fail("Can't load transition");
        }
        return TakeOther(token);
    }

    // Takes every token to the end of the input.
    bool Run()
    {
        std::string_view token;
        while (tokens_.Next(token)) {
            if (!Take(token))
                return false;
        }
        return true;
    }

    // Finishes what an earlier piece left open. False when this piece ends
    // (or fails) in it too.
    bool Resume(const Carry& open)
    {
        std::string_view code;
        switch (open.kind) {
        case Carry::None:
            return true;
        case Carry::Comment:
            return SkipComment() || LeaveOpen(open);
        case Carry::Restart:
            return LeaveOpen(open);
        case Carry::VectorCode:
        case Carry::RealCode:
        case Carry::StringCode:
            if (!tokens_.Next(code))
                return CutAtEnd() ? LeaveOpen(open) : Fail("Can't load transition", open.originLine);
            return TakeChange(open.kind, code, open.text, open.originLine);
        }
        return true;
    }

    TokenStream& tokens() { return tokens_; }
    Sink& sink() { return sink_; }
    // Still waiting for the opening keyword.
    bool opening() const { return opening_; }
    // What the piece left open at its end; kind None when nothing.
    Carry& carry() { return carry_; }

private:
    [[gnu::noinline]] bool TakeOther(std::string_view token)
    {
        const unsigned char first = static_cast<unsigned char>(token[0]);
        if (first == '#') {
            int64_t time = 0;
            if (!LeadingInteger(token.substr(1), time))
                return Fail("Can't read time");
            sink_.Time(time);
            return true;
        }
        const bool opening = opening_;
        opening_ = false;
        const int64_t line = tokens_.line();
        const int64_t offset = tokens_.OffsetOf(token.data());
        switch (first) {
        case 'b':
        case 'B': {
            // Written out here rather than through TakeValue: vectors are most of these changes.
            std::string_view code;
            if (!tokens_.NextKeeping(token, code)) {
                if (!CutAtEnd())
                    return Fail("Can't load transition", line);
                return LeaveOpen(Carry{Carry::VectorCode, std::string(token.substr(1)), offset, line});
            }
            const int record = db_.FindCode(code);
            return (record >= 0 && sink_.Vector(record, token.substr(1))) || Fail("Can't load transition", line);
        }
        case 'r':
        case 'R':
            return TakeValue(Carry::RealCode, token, offset, line);
        case 's':
        case 'S':
            return TakeValue(Carry::StringCode, token, offset, line);
        case 'p':
        case 'P':
            return TakePort(token, offset, line);
        case '$':
            if (IsDumpKeyword(token))
                return true;
            if (token == "$comment")
                return SkipComment() || !CutAtEnd() || LeaveOpen(Carry{Carry::Comment, {}, offset, line});
            break;
        default:
            break;
        }
        // An unknown word is an error, except as the opening keyword.
        return opening || Fail("Can't load transition");
    }

    // A value whose code is the next token: a real or a string.
    bool TakeValue(Carry::Kind kind, std::string_view token, int64_t offset, int64_t line)
    {
        std::string_view code;
        if (!tokens_.NextKeeping(token, code)) {
            if (!CutAtEnd())
                return Fail("Can't load transition", line);
            return LeaveOpen(Carry{kind, std::string(token.substr(1)), offset, line});
        }
        return TakeChange(kind, code, token.substr(1), line);
    }

    [[gnu::noinline]] bool TakeChange(Carry::Kind kind, std::string_view code, std::string_view value, int64_t line)
    {
        const int record = db_.FindCode(code);
        bool kept = false;
        if (record >= 0) {
            if (kind == Carry::VectorCode)
                kept = sink_.Vector(record, value);
            else if (kind == Carry::RealCode)
                kept = sink_.Real(record, value);
            else
                kept = sink_.String(record, value);
        }
        return kept || Fail("Can't load transition", line);
    }

    // An extended-VCD port change: p, the state characters, the two
    // strengths (read past) and the code, all on the change's line.
    bool TakePort(std::string_view token, int64_t offset, int64_t line)
    {
        portDigits_.assign(token.substr(1));
        for (char& c : portDigits_)
            c = PortDigit(static_cast<unsigned char>(c));
        std::string_view word;
        for (int strength = 0; strength < 2; ++strength) {
            if (!tokens_.Next(word))
                return CutAtEnd() ? LeaveOpen(Carry{Carry::Restart, {}, offset, line})
                                  : Fail("Can't load transition", line);
        }
        if (!tokens_.Next(word))
            return CutAtEnd() ? LeaveOpen(Carry{Carry::Restart, {}, offset, line}) : Fail("Can't load transition", line);
        return TakeChange(Carry::VectorCode, word, portDigits_, line);
    }

    // Up to and with the `$end` of a comment; false when the input ends first.
    bool SkipComment()
    {
        std::string_view word;
        while (tokens_.Next(word)) {
            if (word == "$end")
                return true;
        }
        return false;
    }

    // The input ends where the piece does, not where the file does.
    bool CutAtEnd() const { return pieceEnds_ && !tokens_.failed(); }

    bool LeaveOpen(Carry open)
    {
        carry_ = std::move(open);
        return false;
    }

    bool Fail(const char* what) { return Fail(what, tokens_.line()); }
    bool Fail(const char* what, int64_t line)
    {
        sink_.Fail(what, line);
        return false;
    }

    const SignalDatabase& db_;
    TokenStream tokens_;
    Sink sink_;
    bool pieceEnds_;
    bool opening_;
    Carry carry_;
    std::string portDigits_;
};

}  // namespace vcd
