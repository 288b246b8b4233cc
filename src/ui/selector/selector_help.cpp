/*
 * Builds the selector's help text from a list of paragraphs, the first being the title, and
 * returns it as one string with bare line feeds, which the help dialog converts later.
 */
#include "ui/selector/selector_help.h"

#include <QStringList>

QString SelectorHelpText()
{
    // Each list entry is one paragraph. Adjacent literals inside an entry are joined with nothing
    // between them, so a line that continues needs its trailing space; a comma between entries
    // starts a new paragraph. The wording repeats behaviour set elsewhere, such as the Ctrl and
    // Shift rules in ApplyChosenClick and the purple and red of trace_colors.h, so a change there
    // needs one here.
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
    // The separator goes only between entries, giving one blank line between paragraphs and none
    // at the end.
    return paragraphs.join(QStringLiteral("\n\n"));
}
