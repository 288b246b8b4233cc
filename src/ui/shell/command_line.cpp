/*
 * Turns the argument list into a CommandLine in one pass from left to right. Options that need a
 * value take the next argument through the value lambda, which moves the loop index past it. The
 * first problem fills line.error and ends the loop, so the other fields then hold only what was
 * read before it.
 */
#include "ui/shell/command_line.h"

#include <QFile>
#include <QRegularExpression>

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    const auto text = [](const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        auto value = [&](std::string& into) {
            // An empty value counts as missing. One that starts with "-" does not: "--config
            // --size" takes "--size" as the file name.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                line.error = QStringLiteral("%1 needs a value").arg(text(arg));
                return;
            }
            into = arguments[++i];
        };
        if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--config") {
            value(line.configFile);
        } else if (arg == "--screenshot") {
            std::string shot;
            value(shot);
            line.screenshot = text(shot);
        } else if (arg == "--size") {
            std::string size;
            value(size);
            // Leaves now, because the size check below would replace the "needs a value" text with
            // its own.
            if (!line.error.isEmpty())
                break;
            static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
            const QRegularExpressionMatch match = pattern.match(text(size));
            const int w = match.hasMatch() ? match.captured(1).toInt() : 0;
            const int h = match.hasMatch() ? match.captured(2).toInt() : 0;
            // "1200x800" gives 1200 and 800; "0x800" matches the pattern but is refused here.
            if (w < 1 || h < 1) {
                line.error =
                    QStringLiteral("--size wants WIDTHxHEIGHT, for example 1200x800, not \"%1\"").arg(text(size));
                break;
            }
            line.size = QSize(w, h);
        } else if (arg.starts_with("-")) {
            line.error = QStringLiteral("unknown option %1").arg(text(arg));
        } else if (line.vcdFile.empty()) {
            line.vcdFile = arg;
        } else {
            line.error = QStringLiteral("only one VCD file can be opened, not also %1").arg(text(arg));
        }
        if (!line.error.isEmpty())
            break;
    }
    return line;
}
