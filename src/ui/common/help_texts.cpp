/*
 * Holds the wording of two help texts and of the command line usage. The functions take no input,
 * share no state and do not call each other, so each text can be edited alone. Menu items, keys
 * and options appear in them as plain words that nothing ties to the commands themselves: when an
 * item is renamed or a shortcut changes, the text has to be changed by hand.
 */
#include "ui/common/help_texts.h"

#include <QStringList>

// The layout is that of plain text: tabs push the title to the right and blank lines part the
// paragraphs. Read as rich text, the key names in angle brackets would be taken for tags and the
// tabs and line breaks would fold into single blanks.
QString GeneralHelpText()
{
    // The compiler joins the adjacent literals with nothing between them, so each piece that
    // breaks off inside a sentence ends in its own blank; without it two words would run together.
    // The bytes are read as Latin-1, so a character typed in as several UTF-8 bytes would come out
    // as several wrong ones.
    return QString::fromLatin1(
        "\t\t\tQuorlin"
        "\n\n"
        "The first step is to open a VCD file using \"File->Open VCD File...\" then add signals to "
        "the display using \"Edit->Insert Signals ...\".  This will bring up a signal browser that "
        "allows signals to be added to the display.  Comments can be inserted using "
        "\"Edit->Insert Comment ...\"."
        "\n\n"
        "Two cursors are provided for marking time.  The yellow cursor is named C1 and is moved by "
        "clicking the left mouse button in the wave display.  If the mouse button is held down while "
        "the mouse is moved, the cursor and value display will update as the mouse is moved.  The "
        "cyan cursor is named C2 and is moved just like C1 except that the right mouse button is "
        "used.  Both cursors will snap to the nearest edge of the trace that the mouse is over."
        "\n\n"
        "The range of the view can be modified using the View menu or the tool bar short cuts.  The "
        "\"Zoom Between Cursors\" menu pick is handy."
        "\n\n"
        "Traces can be cut, copied and pasted by first selecting the trace name with a left mouse "
        "click.  Multiple trace can be selected by holding down the <CTRL> key while clicking the "
        "mouse over the name of the trace.  A range of traces can be selected by first selecting one "
        "trace and then holding down the <SHIFT> key while clicking the name of the last trace in the "
        "range.  Selected trace names will change to purple.  Once one or more traces have been "
        "selected they can either be removed from the display with \"Edit->Cut\" or copied with "
        "\"Edit->Copy\". Click with the right mouse button between the names of two traces to set the "
        "insert point (the red line).  Then use \"Edit->Paste\" to paste the previously cut or copied "
        "traces into the display."
        "\n\n"
        "The format of the display can be changed by first selecting one or more traces as described "
        "above and then using the Format menu to select the desired format."
        "\n\n"
        "The mouse wheel scrolls the traces; with <SHIFT> held (or moving sideways on a touchpad) it "
        "scrolls in time, and with <CTRL> held it zooms in and out around the time under the mouse.  "
        "Keys: I or <CTRL>+ zoom in, O or <CTRL>- zoom out, F or <CTRL>0 zoom full, Z or <CTRL>B zoom "
        "between cursors, <TAB> or <CTRL><RIGHT> moves C1 to the next transition, <SHIFT><TAB> or "
        "<CTRL><LEFT> to the previous one, and C centres the view on C1.  \"File->Reload\" (F5 or "
        "<CTRL>R) reads the VCD file again after a new simulation run and keeps the traces.  A VCD or "
        ".do file dropped on the window is opened."
        "\n\n"
        "Send complaints or questions to:"
        "\n\n"
        "                   quorlin@ostrevane.org");
}

QString SelectorHelpText()
{
    // One entry is one paragraph, the title being the first. Line breaks in the source inside an
    // entry do not show in the text, so a new paragraph needs an entry of its own.
    const QStringList paragraphs{
        QStringLiteral("\t\t\tQuorlin Signal Selector"),
        QStringLiteral(
            "Signals can be selected by clicking on them.  A range of signals can be selected by "
            "holding the left mouse button down and dragging over a range of net names.  Use the "
            "left mouse button to click on module names to work down the hierarchy.  Click the "
            "right mouse button anywhere in the module name window to go up one level hierarchy."),
        QStringLiteral(
            "Use the module and net filters to limit the modules or nets displayed.  The * "
            "character matches multiple characters."),
        QStringLiteral(
            "The selected nets can be cut, copied or pasted using the Edit menu or by using the "
            "tool bar short cuts.  Multiple nets can be selected by holding down the <CTRL> key "
            "while clicking the mouse over the name of the trace.  A range of nets can be selected "
            "by first selecting one trace and then holding down the <SHIFT> key while clicking the "
            "name of the last net in the range.  Selected net names will change to purple.  Once "
            "one or more traces have been selected they can either be removed from the list with "
            "\"Edit->Cut\" or copied with \"Edit->Copy\". Click with the right mouse button "
            "between the names of two nets to set the insert point (the red line).  Then use "
            "\"Edit->Paste\" to paste the previously cut or copied traces into the list."),
        QStringLiteral(
            "All the nets that have been added to the list can be added to the wave display by "
            "using the \"Edit->Add to Wave\" menu pick or the tool bar short cut."),
    };
    // The separator goes between entries only: the 5 entries get 4 blank lines, and the text ends
    // without a line break.
    return paragraphs.join(QStringLiteral("\n\n"));
}

// Unlike the help texts, this one ends in a line break, so it can be written to a terminal as it
// is.
QString UsageText()
{
    // Each literal is one output line with its own line break. The descriptions start after 24
    // characters, which is two blanks past the longest entry, the one for --screenshot; a longer
    // option means moving the whole column. The default size is written out here as text and does
    // not follow a change made elsewhere.
    return QStringLiteral(
        "usage: quorlin [FILE.vcd] [--config FILE.do] [--screenshot OUT.png] [--size WxH]\n"
        "\n"
        "Shows the waveforms of a Value Change Dump file.\n"
        "\n"
        "  FILE.vcd              load this file at start\n"
        "  --config FILE.do      then show the traces listed in this configuration file\n"
        "  --screenshot OUT.png  lay out and paint the window, save it as PNG and exit\n"
        "  --size WxH            window size (default 1200x800)\n"
        "  --help                print this text\n");
}
