// The dump grammar on its own: dump text in, the events a sink is told out,
// and what a piece of the dump leaves open at its end for the next piece.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "database/dump_grammar.h"
#include "database/signal_database.h"
#include "database/token_stream.h"

namespace {

// Writes every event as a word, so a case compares one line of text.
struct RecordingSink {
    std::string events;
    bool keep = true;  // what the sink answers to a change

    // The text, a space after the event before it.
    std::string& Next()
    {
        if (!events.empty())
            events += ' ';
        return events;
    }
    void Time(int64_t time) { Next().append("#").append(std::to_string(time)); }
    bool Scalar(int record, int cell)
    {
        Next().append("s").append(std::to_string(record)).append("=").append(1, "01xz"[cell]);
        return keep;
    }
    bool Vector(int record, std::string_view digits)
    {
        Next().append("v").append(std::to_string(record)).append("=").append(digits);
        return keep;
    }
    bool Real(int record, std::string_view number)
    {
        Next().append("r").append(std::to_string(record)).append("=").append(number);
        return keep;
    }
    bool String(int record, std::string_view text)
    {
        Next().append("t").append(std::to_string(record)).append("=").append(text);
        return keep;
    }
    void Fail(const char* what, int64_t line)
    {
        Next().append("fail(").append(what).append(" @").append(std::to_string(line)).append(")");
    }
};

struct Parsed {
    bool finished = false;
    std::string events;
    vcd::Carry carry;
};

// Record 0 has code "!", record 1 code "#".
Parsed Parse(std::string_view dump, bool pieceEnds, bool opening = false, const vcd::Carry& resume = {},
             bool keep = true)
{
    SignalDatabase db;
    db.RegisterCode("!", 1);
    db.RegisterCode("#", 8);
    const vcd::ByteSource source{-1, dump.data(), static_cast<int64_t>(dump.size())};
    RecordingSink sink;
    sink.keep = keep;
    vcd::DumpGrammar<RecordingSink> grammar(db, vcd::TokenStream(source, nullptr, nullptr), sink, pieceEnds, opening);
    Parsed parsed;
    parsed.finished = grammar.Resume(resume) && grammar.Run();
    parsed.events = grammar.sink().events;
    parsed.carry = grammar.carry();
    return parsed;
}

struct EventCase {
    const char* dump;
    bool opening;
    bool finished;
    const char* events;
};

TEST(DumpGrammar, TellsTheSinkWhatEachTokenMeans)
{
    const EventCase cases[] = {
        {"#5 1! 0! x! Z!\n", false, true, "#5 s0=1 s0=0 s0=x s0=z"},
        {"#0\nb1010 #\nB1 \n #\n", false, true, "#0 v1=1010 v1=1"},
        {"#-3 #+4 #12abc\n", false, true, "#-3 #4 #12"},
        {"$dumpvars 1! $end $dumpoff $dumpon $dumpall $end\n", false, true, "s0=1"},
        {"$comment 1! b1 # $end 0!\n", false, true, "s0=0"},
        {"r1.5 ! s_text # 1!\n", false, true, "r0=1.5 t1=_text s0=1"},
        {"R-2e3 !\nSa\\040b\n#\n", false, true, "r0=-2e3 t1=a\\040b"},
        // Extended VCD: the state characters, two strengths read past, the code.
        {"pDUNZ 6 0 #\npHLXT 0 6 !\np0 6 6\n", false, false,
         "v1=01xz v0=10xz fail(Can't load transition @3)"},
        {"1!\n#\n", false, false, "s0=1 fail(Can't read time @2)"},
        {"1?\n", false, false, "fail(Can't load transition @1)"},
        {"b1 ?\n", false, false, "fail(Can't load transition @1)"},
        {"hello 1!\n", false, false, "fail(Can't load transition @1)"},
        // A change without its code names its own line, also at the end of the file.
        {"\n\nb1\n", false, false, "fail(Can't load transition @3)"},
        {"r2.5\n1!\n", false, false, "fail(Can't load transition @1)"},
        {"s\n", false, false, "fail(Can't load transition @1)"},
        {"b1\n?\n", false, false, "fail(Can't load transition @1)"},
        // Only the dump's first word that is no time stamp may be any word.
        {"#0 $dumpports 1!\n#1 $dumpports\n", true, false, "#0 s0=1 #1 fail(Can't load transition @2)"},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.dump);
        const Parsed parsed = Parse(c.dump, false, c.opening);
        EXPECT_EQ(parsed.finished, c.finished);
        EXPECT_EQ(parsed.events, c.events);
        EXPECT_EQ(parsed.carry.kind, vcd::Carry::None);
    }
}

TEST(DumpGrammar, ChangesTheSinkCannotKeepFailTheDump)
{
    for (const char* dump : {"\n1!\n", "\nb1 #\n"}) {
        SCOPED_TRACE(dump);
        const Parsed parsed = Parse(dump, false, false, {}, false);
        EXPECT_FALSE(parsed.finished);
        EXPECT_NE(parsed.events.find("fail(Can't load transition @2)"), std::string::npos);
    }
}

struct CarryCase {
    const char* dump;
    vcd::Carry::Kind kind;
    int64_t originOffset;
    const char* text;
};

TEST(DumpGrammar, APieceCutInsideAConstructLeavesItOpen)
{
    const CarryCase cases[] = {
        {"1!\nb0110", vcd::Carry::VectorCode, 3, "0110"},
        {"1!\n r2.5\n", vcd::Carry::RealCode, 4, "2.5"},
        {"1!\nsIDLE", vcd::Carry::StringCode, 3, "IDLE"},
        {"1!\npDU 0", vcd::Carry::Restart, 3, ""},
        {"1! $comment never closed", vcd::Carry::Comment, 3, ""},
    };
    for (const CarryCase& c : cases) {
        SCOPED_TRACE(c.dump);
        const Parsed parsed = Parse(c.dump, true);
        EXPECT_FALSE(parsed.finished);
        EXPECT_EQ(parsed.events, "s0=1");
        EXPECT_EQ(parsed.carry.kind, c.kind);
        EXPECT_EQ(parsed.carry.originOffset, c.originOffset);
        EXPECT_EQ(parsed.carry.text, c.text);
    }
    // At the end of the file the same cuts are read as the end.
    EXPECT_EQ(Parse("1!\nb0110", false).events, "s0=1 fail(Can't load transition @2)");
    EXPECT_EQ(Parse("1!\n r2.5\n", false).events, "s0=1 fail(Can't load transition @2)");
    EXPECT_TRUE(Parse("1! $comment never closed", false).finished);
}

TEST(DumpGrammar, TheNextPieceFinishesWhatWasLeftOpen)
{
    vcd::Carry vector{vcd::Carry::VectorCode, "0110", 0, 1};
    EXPECT_EQ(Parse("\n#\n1!\n", true, false, vector).events, "v1=0110 s0=1");
    vcd::Carry real{vcd::Carry::RealCode, "2.5", 0, 1};
    EXPECT_EQ(Parse("#\n1!\n", true, false, real).events, "r1=2.5 s0=1");
    // At the end of the file a value still without its code names the line it started on.
    EXPECT_EQ(Parse("\n\n", false, false, real).events, "fail(Can't load transition @1)");
    vcd::Carry comment{vcd::Carry::Comment, "", 0, 1};
    EXPECT_EQ(Parse("1! $end 0!\n", true, false, comment).events, "s0=0");
    // A piece that ends inside it again passes it on unchanged.
    const Parsed still = Parse("words only", true, false, comment);
    EXPECT_FALSE(still.finished);
    EXPECT_EQ(still.carry.kind, vcd::Carry::Comment);
}

}  // namespace
